#pragma once

#include <QDateTime>
#include <QString>

namespace kivo {

// The start-up debug file "/tmp/kivo-debug.log": one line per entry, the UTC
// date ("2025-01-31 08:05:09 +0000"), ": ", the message and a line feed.
// The file lives in the shared /tmp, so it is opened without following a
// link, created readable by its owner only, and written only when it is a
// regular file of ours; anything else is left alone. Failures are ignored.
namespace DebugLog {

inline constexpr const char* kPath = "/tmp/kivo-debug.log";

// The line for a message at a time, with its line feed.
QByteArray line(const QString& message, const QDateTime& when);

// Appends one line; false when the file was refused or could not be written.
bool append(const QString& message, const QString& path = QString::fromLatin1(kPath));

} // namespace DebugLog

} // namespace kivo
