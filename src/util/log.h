#pragma once

#include <QString>
#include <QStringView>

namespace kivo {

// The longest line logLine writes, in UTF-16 code units, escapes included.
inline constexpr qsizetype kMaxLogLineLength = 2000;

// Writes one diagnostic line ("[tag] text") to standard output and flushes.
// Callable from any thread; lines never interleave. Lines carry server and
// peer data, so each is passed through loggableLine first: one line in, one
// bounded line out.
void logLine(const QString& line);

// The line as it is written: control characters (C0, DEL, C1 and the Unicode
// line and paragraph separators) escaped as "\n", "\r", "\t" or "\u00XX", so
// that no text can start a line of its own, and cut to `maxLength` units
// with "…(N more)" saying how much was left out.
QString loggableLine(QStringView line, qsizetype maxLength = kMaxLogLineLength);

// Masks a secret for a log line: "***" for any non-empty value.
QString maskSecret(const QString& secret);

} // namespace kivo
