/*
 * Writes and removes an XDG autostart desktop entry for this program. The entry text names the
 * executable in an Exec line built by quoteExecArgument. registerItem creates the autostart folder
 * and writes the file atomically through AppCache; unregisterItem deletes it and treats an absent
 * entry as success. Failures come back as text for the user.
 */
#include "platform/linux/xdg_autostart_entry.h"

#include "storage/app_cache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace kivo {

XdgAutostartEntry::XdgAutostartEntry(QString executable, QString entryName)
    : m_executable(std::move(executable))
    , m_entryName(std::move(entryName)) {
}

QString XdgAutostartEntry::autostartDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

QString XdgAutostartEntry::entryPath() const {
    // With the default name, this is autostartDir() followed by "/kivo.desktop".
    return autostartDir() + u'/' + m_entryName + QStringLiteral(".desktop");
}

QString XdgAutostartEntry::quoteExecArgument(const QString& argument) {
    QString quoted;
    quoted.reserve(argument.size() + 8);
    quoted += u'"';
    // Example: /opt/a$b%1 becomes "/opt/a\$b%%1" here, and the second pass then doubles the
    // backslash to give "/opt/a\\$b%%1".
    for (const QChar c : argument) {
        // Inside double quotes these four are escaped with a backslash.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        // A lone % would begin a field code in an Exec line, so it is doubled: "%1" becomes "%%1".
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    quoted += u'"';

    // The value is also a desktop-entry string, whose own escapes are undone
    // before the quoting is read: backslashes double and control characters
    // become escapes.
    QString value;
    // Reserves room for the worst case, where every character becomes a two-character escape.
    value.reserve(quoted.size() * 2);
    for (const QChar c : quoted) {
        if (c == u'\\')
            value += QStringLiteral("\\\\");
        else if (c == u'\n')
            value += QStringLiteral("\\n");
        else if (c == u'\t')
            value += QStringLiteral("\\t");
        else if (c == u'\r')
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QString XdgAutostartEntry::entryText() const {
    // Without a configured executable, the running program's path at the time the text is built is
    // used.
    const QString executable =
        m_executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_executable;
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Kivo\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quoteExecArgument(executable));
}

std::optional<QString> XdgAutostartEntry::registerItem() {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(autostartDir()))
        return QStringLiteral("无法创建文件夹 %1").arg(autostartDir());
    QString error;
    if (!AppCache::writeAtomically(entryPath(), entryText().toUtf8(), &error)) return error;
    return std::nullopt;
}

std::optional<QString> XdgAutostartEntry::unregisterItem() {
    QFile entry(entryPath());
    // exists() follows links, so a dangling link reads as absent; the symlink check still removes
    // such a link instead of reporting success.
    if (!entry.exists() && !QFileInfo(entryPath()).isSymLink()) return std::nullopt;
    // The file's error text is returned as the message shown to the user.
    if (!entry.remove()) return entry.errorString();
    return std::nullopt;
}

} // namespace kivo
