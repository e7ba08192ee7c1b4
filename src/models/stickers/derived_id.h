#pragma once

#include <QString>

namespace kivo {

// A non-negative 64-bit id derived from a text, for sticker rows the server
// sends without one. Stable for the same text within one run.
qint64 derivedId(const QString& text);

} // namespace kivo
