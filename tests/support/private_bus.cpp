/*
 * Runs a private dbus-daemon for a test. start writes a bus configuration into the temporary
 * folder, launches the daemon with it in the foreground and reads the bus address it prints as its
 * first output line. A failure at any step stores the reason in m_error and returns false, and
 * m_address is set only on success. The destructor stops the process if it still runs.
 */
#include "support/private_bus.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace kivo::test {

PrivateBus::PrivateBus() = default;

PrivateBus::~PrivateBus() {
    // terminate comes first, with up to 5 seconds to exit, and kill only after that, so a daemon
    // that ignores the request is still stopped.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) m_daemon.kill();
    }
}

bool PrivateBus::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    // The config file lives in m_dir, which is also the listen directory, so both go away with the
    // QTemporaryDir.
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // The bus listens on a socket in the temporary folder, and the policy lets any client send,
    // eavesdrop and own any name, so fake services can claim whatever names they need.
    file.write(
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                       "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                       "busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>session</type>\n"
                       "  <listen>unix:dir=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "</busconfig>\n")
            .arg(m_dir.path())
            .toUtf8());
    file.close();

    // --nofork keeps the daemon as this QProcess, so the destructor can stop it. --print-address=1
    // writes the address to standard output.
    m_daemon.start(program, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = m_daemon.errorString();
        return false;
    }
    QByteArray line;
    // Output is gathered across polls because the address may arrive in pieces. The wait ends on
    // the first newline or when the daemon stops. A timeout, or an exit before any newline, fails
    // with the daemon's stderr as the reason.
    if (!QTest::qWaitFor(
            [&] {
                line += m_daemon.readAllStandardOutput();
                return line.contains('\n') || m_daemon.state() != QProcess::Running;
            },
            10000) ||
        !line.contains('\n')) {
        m_error = QStringLiteral("dbus-daemon gave no address: ") +
                  QString::fromLocal8Bit(m_daemon.readAllStandardError());
        return false;
    }
    // Only the text up to the first newline, trimmed, is kept as the address.
    m_address = QString::fromUtf8(line.left(line.indexOf('\n')).trimmed());
    return true;
}

} // namespace kivo::test
