#include "util/plain_name.h"

namespace kivo {

namespace {

// Drawn as a box or a replacement character, or (a line break) as nothing at
// all, which runs the words on either side together.
bool showsAsNoCharacter(char32_t c) {
    const bool noncharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    return QChar::category(c) == QChar::Other_Control || c == 0x2028 || c == 0x2029 || noncharacter;
}

QString cleaned(QStringView text, bool oneLine) {
    QString out;
    out.reserve(text.size());
    // Inside a run of characters shown as one space: the rest of the run
    // adds nothing. Bidirectional controls are dropped without ending it.
    bool inRun = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        const bool pair =
            unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(unit, text.at(i + 1)) : unit.unicode();
        if (isBidiControl(c)) continue;
        if (oneLine && (showsAsNoCharacter(c) || (!pair && unit.isSurrogate()))) {
            if (!inRun) out.append(QChar(u' '));
            inRun = true;
            i += pair ? 1 : 0;
            continue;
        }
        inRun = false;
        out.append(unit);
        if (pair) out.append(text.at(++i));
    }
    return out;
}

} // namespace

bool isBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString withoutBidiControls(QStringView text) {
    return cleaned(text, false);
}

QString oneLineName(QStringView name) {
    return cleaned(name, true);
}

} // namespace kivo
