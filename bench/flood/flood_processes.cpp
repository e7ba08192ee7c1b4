/*
 * Helpers shared by the flood benchmark's processes: finding the executable, giving a process its
 * own profile directories and environment, preparing the window process with a private session
 * bus, signing in to the local server, and reading back a finished window process's results.
 * prepareWindowProcess must run before QApplication is constructed, because Qt reads the
 * environment variables and the shared-context attribute it sets at start-up. PrivateBus owns a
 * dbus-daemon child process and the temporary directory that holds its socket and config.
 */
#include "flood/flood_processes.h"

#include "fakezorq/demo_world.h"
#include "network/cookie_store.h"
#include "platform/linux/media_backend.h"
#include "settings/user_defaults.h"

#include <QApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QStandardPaths>

#include <cstdio>

#include <unistd.h>

namespace kivo::flood {

// Resolves the running executable through the Linux /proc link, so the child processes started
// from it run the same binary.
QString selfPath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// Creates the four subdirectories and points the XDG variables at them, so data, caches, settings
// and runtime files all stay inside the profile. The runtime directory is limited to its owner, as
// the XDG rules require. An offscreen platform is only the default; a QT_QPA_PLATFORM that is
// already set is kept.
void prepareProfile(const QString& profile) {
    for (const char* sub : {"data", "cache", "config", "runtime"})
        QDir(profile).mkpath(QLatin1StringView(sub));
    qputenv("XDG_DATA_HOME", QFile::encodeName(profile + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(profile + QStringLiteral("/cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(profile + QStringLiteral("/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(profile + QStringLiteral("/runtime")));
    QFile::setPermissions(profile + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The call page's browser refuses to start as root inside its sandbox,
    // which is how benchmark machines often run.
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Fails if the bus does not start. The exported address makes the window process's D-Bus
// connections use the private bus.
bool prepareWindowProcess(const QString& profile, PrivateBus& bus) {
    prepareProfile(profile);
    if (!bus.start()) return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
    MediaBackend::prepare();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}

void setUpApplication() {
    QApplication::setApplicationName(QStringLiteral("Kivo"));
    // Closing windows during a case must not end the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
}

// Blocks until the window process ends. A failed wait or a nonzero exit code prints the code and
// the log location and gives nullopt. Each key=value line becomes a double, lines without '=' are
// skipped, and a value that does not parse becomes 0.
std::optional<QHash<QByteArray, double>> runForResults(QProcess& window, const QString& what,
                                                       const QString& profile,
                                                       const QString& resultPath) {
    if (!window.waitForFinished(-1) || window.exitCode() != 0) {
        std::fprintf(stderr, "%s: window process ended with %d (log: %s/window.log)\n",
                     qPrintable(what), window.exitCode(), qPrintable(profile));
        return std::nullopt;
    }
    QFile file(resultPath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QHash<QByteArray, double> values;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) values.insert(line.left(eq), line.mid(eq + 1).toDouble());
    }
    return values;
}

// Points the app at the base URL, stores the demo user's session cookie for that URL, and saves
// the cookie store so the app finds it when it starts.
void signIn(const QUrl& base) {
    UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), base.toString());
    QNetworkCookie cookie(fakezorq::DemoWorld::kCookieName,
                          fakezorq::DemoWorld::demo().token.toUtf8());
    cookie.setPath(QStringLiteral("/"));
    CookieStore::shared().cookieStorage()->setCookiesFromUrl({cookie}, base);
    CookieStore::shared().saveFromHTTPCookieStorage(base);
}

// Asks the daemon to terminate, and kills it if it has not ended within three seconds.
PrivateBus::~PrivateBus() {
    if (m_daemon.state() == QProcess::NotRunning) return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000)) m_daemon.kill();
}

// Writes a config that listens on a unix socket in the temporary directory, runs the daemon in the
// foreground with its address printed to stdout, and reads until a full line arrives. The result
// is false if the daemon is not installed, the directory or config file fails, or a read gets
// nothing within five seconds.
bool PrivateBus::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty() || !m_dir.isValid()) return false;
    const QString config = m_dir.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A session bus with no activatable services: only what the server
    // process registers answers on it.
    file.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:dir=" +
        QFile::encodeName(m_dir.path()) +
        "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
        "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
        "<allow own=\"*\"/></policy></busconfig>\n");
    file.close();
    m_daemon.start(program, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                             QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000)) return false;
    while (!m_address.contains('\n')) {
        if (!m_daemon.waitForReadyRead(5000)) return false;
        m_address += m_daemon.readAllStandardOutput();
    }
    m_address = m_address.trimmed();
    return !m_address.isEmpty();
}

} // namespace kivo::flood
