#pragma once

#include <QString>

namespace kivo {

// Writes one diagnostic line ("[tag] text") to standard output and flushes.
// Callable from any thread; lines never interleave.
void logLine(const QString& line);

// Masks a secret for a log line: "***" for any non-empty value.
QString maskSecret(const QString& secret);

} // namespace kivo
