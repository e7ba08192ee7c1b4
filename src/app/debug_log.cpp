#include "app/debug_log.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo::DebugLog {

QByteArray line(const QString& message, const QDateTime& when) {
    const QString date = when.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return (date + QStringLiteral(" +0000: ") + message + QLatin1Char('\n')).toUtf8();
}

bool append(const QString& message, const QString& path) {
    const QByteArray bytes = line(message, QDateTime::currentDateTimeUtc());
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW: a link planted under the name by another user must not
    // redirect our writes to a file of theirs or of ours.
    const int fd =
        ::open(native.constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    struct stat info {};
    const bool ours =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
    bool written = false;
    if (ours) {
        // A file we made earlier with a wider mode is narrowed again.
        if ((info.st_mode & 0777) != 0600) ::fchmod(fd, 0600);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += n;
        }
        written = done == bytes.size();
    }
    ::close(fd);
    return written;
}

} // namespace kivo::DebugLog
