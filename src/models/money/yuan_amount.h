#pragma once

// Typed money: what the payment forms accept as an amount of yuan, how yuan
// become fen, and how amounts are written. Everything here ignores the
// user's locale: the decimal separator is always a point.

#include <QString>
#include <QStringView>

#include <optional>

namespace kivo::YuanAmount {

// The whole text as a C-locale decimal number ("12.5", ".5", "1e2", "+3"),
// finite. Surrounding white space, a comma, "inf", "nan", non-ASCII digits
// and an empty text read as nothing.
std::optional<double> read(QStringView text);

// Yuan times 100 rounded to the nearest fen, halves away from zero; nothing
// when the result is not finite or does not fit a signed 64-bit integer.
std::optional<qint64> toFen(double yuan);

// The fen of a typed amount that can be paid: it reads as a number and
// gives at least 1 fen. Anything else (0.004, "inf", 1e30) is nothing.
std::optional<qint64> payableFen(QStringView text);

// "%.2f" of a yuan value, with a point.
QString yuanText(double yuan);
// A fen amount as yuan with two decimals, computed with integers ("0.01",
// "-2.50").
QString fenText(qint64 fen);

// The red-packet amount filter: characters Unicode counts as numeric, the
// first point, and at most two characters after it.
QString sanitizeDecimal(QStringView text);
// The share-count filter: characters Unicode counts as numeric.
QString sanitizeDigits(QStringView text);
// The typed share count: an ASCII decimal integer of at least 1, else 1.
qint64 countValue(QStringView text);

} // namespace kivo::YuanAmount
