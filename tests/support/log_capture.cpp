/*
 * The constructor points the process's standard output descriptor at a temporary file, keeping a
 * duplicate of the old descriptor, and the destructor restores it and copies the whole file out.
 * lines() and clear() reopen the file by name; clear() moves a start offset so later reads skip
 * earlier output.
 */
#include "support/log_capture.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace kivo::test {

LogCapture::LogCapture() {
    if (!m_file.open()) return;
    // Buffered C output is flushed first so it reaches the real output, not the file.
    std::fflush(stdout);
    m_savedStdout = ::dup(STDOUT_FILENO);
    ::dup2(m_file.handle(), STDOUT_FILENO);
}

LogCapture::~LogCapture() {
    // -1 means the constructor never redirected, so there is nothing to restore.
    if (m_savedStdout < 0) return;
    std::fflush(stdout);
    ::dup2(m_savedStdout, STDOUT_FILENO);
    ::close(m_savedStdout);
    QFile all(m_file.fileName());
    if (all.open(QIODevice::ReadOnly)) {
        const QByteArray caught = all.readAll();
        std::fwrite(caught.constData(), 1, static_cast<size_t>(caught.size()), stdout);
        std::fflush(stdout);
    }
}

QStringList LogCapture::lines() const {
    std::fflush(stdout);
    QFile file(m_file.fileName());
    if (!file.open(QIODevice::ReadOnly)) return {};
    file.seek(m_offset);
    QStringList result = QString::fromUtf8(file.readAll()).split(u'\n');
    // A final newline leaves an empty last piece, which is dropped.
    if (!result.isEmpty() && result.last().isEmpty()) result.removeLast();
    return result;
}

QStringList LogCapture::linesStartingWith(const QString& prefix) const {
    QStringList matching;
    for (const QString& line : lines()) {
        if (line.startsWith(prefix)) matching << line;
    }
    return matching;
}

void LogCapture::clear() {
    std::fflush(stdout);
    QFile file(m_file.fileName());
    m_offset = file.size();
}

} // namespace kivo::test
