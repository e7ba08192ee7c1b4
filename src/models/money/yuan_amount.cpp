/*
 * Turns typed text into amounts. read checks the shape, then parses in the C locale; toFen rounds
 * and checks the range; payableFen chains the two and demands at least 1 fen. The sanitize
 * functions filter what the forms keep as the user types, and countValue reads the share count
 * with 1 as its floor.
 */
#include "models/money/yuan_amount.h"

#include "util/text_util.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace kivo::YuanAmount {

namespace {

// 2^63: the first value past the signed 64-bit range.
constexpr double kFenLimit = 9223372036854775808.0;

} // namespace

std::optional<double> read(QStringView text) {
    // The shape first: QLocale would also take "inf", "nan" and digits of
    // other scripts, which are no amounts here.
    static const QRegularExpression shape(
        QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    // Example: "1." and "-.5e3" pass; ".", " 1", "1,5" and "0x10" fail.
    if (!shape.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    // Either check refuses a value too large for a double, such as "1e400".
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<qint64> toFen(double yuan) {
    // Example: 12.34 yuan gives 1234 fen.
    const double fen = std::round(yuan * 100.0);
    // -2^63 is exactly the lowest qint64 and is allowed; 2^63 itself is one past the highest and
    // is refused.
    if (!std::isfinite(fen) || fen >= kFenLimit || fen < -kFenLimit) return std::nullopt;
    return static_cast<qint64>(fen);
}

std::optional<qint64> payableFen(QStringView text) {
    const std::optional<double> yuan = read(text);
    // Zero and negative amounts are refused before any rounding.
    if (!yuan || !(*yuan > 0)) return std::nullopt;
    const std::optional<qint64> fen = toFen(*yuan);
    // A positive amount under half a fen rounds to 0 and is refused; for example, 0.004 yuan gives
    // 0 fen.
    if (!fen || *fen < 1) return std::nullopt;
    return fen;
}

QString yuanText(double yuan) {
    return formatFixed(yuan, 2);
}

QString fenText(qint64 fen) {
    return formatYuan(fen);
}

QString sanitizeDecimal(QStringView text) {
    QString kept;
    bool seenPoint = false;
    int afterPoint = 0;
    // Works on code points, so a character outside the Basic Multilingual Plane is kept or dropped
    // whole.
    for (const char32_t codePoint : text.toUcs4()) {
        if (codePoint == U'.') {
            // A second point is dropped, and the digits after it still count against the first
            // point's limit. Example: "1.2.34" becomes "1.23".
            if (seenPoint) continue;
            seenPoint = true;
        } else if (!isNumericCodePoint(codePoint)) {
            continue;
        } else if (seenPoint) {
            if (afterPoint == 2) continue;
            ++afterPoint;
        }
        kept += QString::fromUcs4(&codePoint, 1);
    }
    return kept;
}

QString sanitizeDigits(QStringView text) {
    QString kept;
    for (const char32_t codePoint : text.toUcs4())
        if (isNumericCodePoint(codePoint)) kept += QString::fromUcs4(&codePoint, 1);
    return kept;
}

qint64 countValue(QStringView text) {
    // An empty text, any character but an ASCII digit, "0" or a number too large for qint64 all
    // give 1.
    if (text.isEmpty()) return 1;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return 1;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= 1 ? value : 1;
}

} // namespace kivo::YuanAmount
