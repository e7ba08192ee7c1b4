#include "util/plain_name.h"

namespace kivo {

namespace {

bool breaksTheLine(char32_t c) {
    return QChar::category(c) == QChar::Other_Control || c == 0x2028 || c == 0x2029;
}

QString cleaned(QStringView text, bool oneLine) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // A pair stays a pair; the characters checked here are all single
        // units.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.append(unit).append(text.at(++i));
            continue;
        }
        const char32_t c = unit.unicode();
        if (isBidiControl(c)) continue;
        out.append(oneLine && breaksTheLine(c) ? QChar(u' ') : unit);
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
