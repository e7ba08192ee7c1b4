#pragma once

#include <QFuture>
#include <QString>

namespace kivo {

// Checks that a file the user chose can be read: an empty text when it can,
// else the message the user is shown. Touches the disk, so it belongs on a
// worker thread.
QString fileReadProblem(const QString& path);

// Runs fileReadProblem on the global thread pool.
QFuture<QString> checkFileReadable(const QString& path);

} // namespace kivo
