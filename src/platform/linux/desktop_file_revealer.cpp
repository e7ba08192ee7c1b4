/*
 * Shows a path in the file manager through a ShowItems call on the session bus. Where there is no
 * bus or the call fails, it opens the folder that holds the path with QDesktopServices instead.
 */
#include "platform/linux/desktop_file_revealer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace kivo {

namespace {

void openFolderOf(const QFileInfo& info) {
    // A real folder opens as itself. A file or a symlinked folder opens its parent, so
    // "/tmp/x/a.zip" opens "/tmp/x".
    const QString folder =
        info.isDir() && !info.isSymLink() ? info.absoluteFilePath() : info.absolutePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

void DesktopFileRevealer::reveal(const QString& path) {
    const QFileInfo info(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(info);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
    // The watcher is parented to the application rather than to this revealer, so the reply is
    // still handled after reveal has returned.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [info](QDBusPendingCallWatcher* finished) {
                         // An error reply, such as no program owning the file manager name, falls
                         // back to opening the folder. The watcher deletes itself either way.
                         if (finished->isError()) openFolderOf(info);
                         finished->deleteLater();
                     });
}

} // namespace kivo
