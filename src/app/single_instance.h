#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace kivo {

// One Kivo per user and profile. The first launch listens on a local socket
// in the user's private runtime folder; a later launch finds it, asks it to
// show its window and ends. The socket's name is derived from the profile's
// configuration folder, so separate profiles run side by side.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // The socket path for this user and profile.
    static QString defaultServerName();

    // True when this process is now the one instance; false when another
    // instance answered (it has been asked to show its window) or the
    // socket could not be set up and another instance holds it.
    bool claim(const QString& serverName = defaultServerName());
    QString serverName() const { return m_serverName; }

    // Asks a running instance to show its window; false when none answers.
    static bool notifyRunning(const QString& serverName, int timeoutMs = 1000);

Q_SIGNALS:
    // A later launch asked this instance to show its window.
    void showRequested();

private:
    void onNewConnection();

    QLocalServer* m_server = nullptr;
    QString m_serverName;
};

} // namespace kivo
