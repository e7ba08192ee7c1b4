#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// Text measures shared by the records: lengths count user-perceived
// characters (extended grapheme clusters), numbers print in the C locale.
namespace kivo {

// Number of grapheme clusters in the text.
qsizetype graphemeCount(QStringView text);

// The first `count` grapheme clusters of the text (all of it when shorter).
QString graphemePrefix(QStringView text, qsizetype count);

// True when the code point has a Unicode numeric type (digits of every
// script, Roman and CJK numerals, fractions...).
bool isNumericCodePoint(char32_t codePoint);

// True when the text is non-empty and the first code point of every
// grapheme cluster is numeric.
bool isAllNumeric(QStringView text);

// "%.<decimals>f" in the C locale, whatever the user's locale.
QString formatFixed(double value, int decimals);

// Amount in fen as yuan with two decimals ("12.34").
QString formatYuan(qint64 fen);

// Ids as the server takes a list of them in one field: "1,2,3", in order.
QString joinIds(const QList<qint64>& ids);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes);
// Where the first byte that is no part of strict UTF-8 sits; -1 when every
// byte is.
qsizetype firstInvalidUtf8Byte(QByteArrayView bytes);

} // namespace kivo
