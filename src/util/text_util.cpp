#include "util/text_util.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace kivo {

qsizetype graphemeCount(QStringView text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(QStringView text, qsizetype count) {
    if (count <= 0) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) break;
        position = next;
        ++seen;
    }
    return text.left(position).toString();
}

bool isNumericCodePoint(char32_t codePoint) {
    return u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isAllNumeric(QStringView text) {
    if (text.isEmpty()) return false;
    // Segmenting prepares the whole text before the first step, so settle
    // the common cases without it: the first code point opens the first
    // cluster, and in a run of ASCII digits each digit is a cluster.
    char32_t head = text.front().unicode();
    if (text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        head = QChar::surrogateToUcs4(text[0], text[1]);
    if (!isNumericCodePoint(head)) return false;
    if (std::all_of(text.begin(), text.end(),
                    [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }))
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    while (true) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) break;
        const QStringView cluster = text.mid(start, next - start);
        char32_t first = cluster[0].unicode();
        if (cluster.size() > 1 && cluster[0].isHighSurrogate() && cluster[1].isLowSurrogate())
            first = QChar::surrogateToUcs4(cluster[0], cluster[1]);
        if (!isNumericCodePoint(first)) return false;
        start = next;
    }
    return true;
}

QString formatFixed(double value, int decimals) {
    // std::to_chars prints the exact binary value like printf in the C
    // locale, so an exact half goes to the even digit (2.5 -> "2"), where
    // QString::number would round it away from zero.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, std::max(decimals, 0));
    if (result.ec != std::errc()) return QString::number(value, 'f', decimals);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

QString formatYuan(qint64 fen) {
    // Exact integer arithmetic: the same text as "%.2f" of fen / 100 for every
    // real amount, without a double's rounding for very large ones.
    const bool negative = fen < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(fen) : static_cast<quint64>(fen);
    QString text = QString::number(magnitude / 100) + u'.' +
                   QString::number(magnitude % 100).rightJustified(2, u'0');
    return negative ? u'-' + text : text;
}

QString joinIds(const QList<qint64>& ids) {
    QString text;
    for (const qint64 id : ids) {
        if (!text.isEmpty()) text += u',';
        text += QString::number(id);
    }
    return text;
}

bool isValidUtf8(QByteArrayView bytes) {
    return firstInvalidUtf8Byte(bytes) < 0;
}

qsizetype firstInvalidUtf8Byte(QByteArrayView bytes) {
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* p = begin;
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return p - begin;
        }
        if (end - p <= extra) return p - begin;
        if (p[1] < low || p[1] > high) return p - begin;
        for (int i = 2; i <= extra; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) return p - begin;
        }
        p += extra + 1;
    }
    return -1;
}

} // namespace kivo
