/*
 * Reports why a chosen file cannot be read, or an empty string when it can, by checking that it
 * exists, is a regular file and yields a one-byte read. checkFileReadable runs the same check off
 * the calling thread.
 */
#include "util/file_read_check.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

namespace kivo {

QString fileReadProblem(const QString& path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.exists()) return QStringLiteral("无法读取文件“%1”：文件不存在").arg(name);
    // A pipe or device could block the read forever or never end.
    if (!info.isFile()) return QStringLiteral("无法读取文件“%1”：不是普通文件").arg(name);
    QFile file(path);
    char byte = 0;
    // Reading one byte catches files that open but fail on read; a read of 0 at the end of an
    // empty file still counts as readable.
    if (!file.open(QIODevice::ReadOnly) || file.read(&byte, 1) < 0)
        return QStringLiteral("无法读取文件“%1”：%2").arg(name, file.errorString());
    return {};
}

QFuture<QString> checkFileReadable(const QString& path) {
    return QtConcurrent::run(&fileReadProblem, path);
}

} // namespace kivo
