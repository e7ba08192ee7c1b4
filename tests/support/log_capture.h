#pragma once

#include <QStringList>
#include <QTemporaryFile>

namespace kivo::test {

// Catches everything written to standard output (the diagnostic lines among
// it) while it lives, so that a test can look for a line. What it caught is
// written to the real standard output when it goes, so nothing is lost from
// the test's own output.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // Lines that begin with the prefix.
    QStringList linesStartingWith(const QString& prefix) const;
    bool contains(const QString& line) const { return lines().contains(line); }
    bool anyStartsWith(const QString& prefix) const { return !linesStartingWith(prefix).isEmpty(); }
    // Forgets what was caught so far.
    void clear();

private:
    QTemporaryFile m_file;
    int m_savedStdout = -1;
    qint64 m_offset = 0;
};

} // namespace kivo::test
