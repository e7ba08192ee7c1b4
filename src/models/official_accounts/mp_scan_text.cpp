/*
 * Pulls identifiers out of scanned follow-code text: query values by key, an account id from
 * profile links, and a ticket. queryValue does the splitting and percent decoding that both
 * parsers share. parseMpProfileId reads its value as a signed 64-bit decimal, and parseTicket
 * falls back to the whole trimmed text when that looks like no URL.
 */
#include "models/official_accounts/mp_scan_text.h"

#include "util/text_util.h"

#include <limits>

namespace kivo::MpScanText {

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// The value with its percent escapes decoded as UTF-8; nothing when an
// escape is malformed or the bytes are no UTF-8.
std::optional<QString> percentDecoded(const QString& value) {
    if (!value.contains(u'%')) return value;
    QByteArray bytes;
    bytes.reserve(value.size());
    qsizetype plain = 0; // start of the run of characters since the last escape
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != u'%') continue;
        // An escape needs two characters after the %, so a trailing "%4" fails rather than being
        // kept as it is.
        if (i + 2 >= value.size()) return std::nullopt;
        const int high = hexDigit(value.at(i + 1));
        const int low = hexDigit(value.at(i + 2));
        if (high < 0 || low < 0) return std::nullopt;
        // Plain runs are converted to UTF-8 whole, while each escape adds one raw byte. A
        // multi-byte character spread over several escapes is therefore checked only once, by the
        // final UTF-8 test.
        bytes += QStringView(value).sliced(plain, i - plain).toUtf8();
        bytes += char(high * 16 + low);
        i += 2;
        plain = i + 1;
    }
    bytes += QStringView(value).sliced(plain).toUtf8();
    if (!isValidUtf8(bytes)) return std::nullopt;
    return QString::fromUtf8(bytes);
}

std::optional<qint64> signedDecimal(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i >= text.size()) return std::nullopt;
    // Accumulate towards the negative side, which holds one more value.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < u'0' || u > u'9') return std::nullopt;
        const int digit = u - u'0';
        // The bound is checked before multiplying, so overflow gives nothing instead of wrapping.
        // Because the negative side reaches -9223372036854775808, "-9223372036854775808" parses,
        // but the same digits without a sign fail.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    if (value == std::numeric_limits<qint64>::min()) return std::nullopt;
    return -value;
}

} // namespace

std::optional<QString> queryValue(const QString& text, const QStringList& keys) {
    const qsizetype mark = text.indexOf(u'?');
    const QString query = mark >= 0 ? text.mid(mark + 1) : text;
    for (const QString& piece : query.split(u'&', Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        // Leading "=" signs are skipped, so "==k=v" reads as key k with value v.
        while (start < piece.size() && piece.at(start) == u'=')
            ++start;
        const qsizetype equals = piece.indexOf(u'=', start);
        if (equals < 0) continue;
        const QString key = piece.mid(start, equals - start);
        const QString value = piece.mid(equals + 1);
        // Pairs with an empty key or an empty value are skipped. Keys match in any case, and the
        // first matching pair in text order wins.
        if (key.isEmpty() || value.isEmpty()) continue;
        for (const QString& wanted : keys) {
            if (key.compare(wanted, Qt::CaseInsensitive) != 0) continue;
            // A value whose decoding fails is returned as written.
            return percentDecoded(value).value_or(value);
        }
    }
    return std::nullopt;
}

std::optional<qint64> parseMpProfileId(const QString& text) {
    const QString lower = text.toLower();
    // Only texts that mention a detail page or an mpid parameter are read, so a stray "id=" in
    // other links gives nothing.
    if (!lower.contains(u"mp/detail") && !lower.contains(u"mpaction=detail") &&
        !lower.contains(u"mpid="))
        return std::nullopt;
    const std::optional<QString> value =
        queryValue(text, {QStringLiteral("mpid"), QStringLiteral("mpId"), QStringLiteral("id")});
    if (!value || value->isEmpty()) return std::nullopt;
    return signedDecimal(*value);
}

std::optional<QString> parseTicket(const QString& text) {
    if (const auto ticket = queryValue(text, {QStringLiteral("ticket")});
        ticket && graphemeCount(*ticket) > kTicketMinExclusive)
        return ticket;
    const QString trimmed = text.trimmed();
    // With no usable ticket parameter, the trimmed text is taken whole when it holds neither "://"
    // nor "?", under the same length bound.
    if (!trimmed.contains(u"://") && !trimmed.contains(u'?') &&
        graphemeCount(trimmed) > kTicketMinExclusive)
        return trimmed;
    return std::nullopt;
}

} // namespace kivo::MpScanText
