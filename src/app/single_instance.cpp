/*
 * Keeps one running process per user and configuration folder through a local socket. claim first
 * tries to reach an existing server with a show request. If none answers, it removes any leftover
 * socket file and listens, limited to the user. Each incoming connection is read once, up to 64
 * bytes. A request starting with "show" emits showRequested, and the connection is then closed.
 */
#include "app/single_instance.h"

#include "util/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <unistd.h>

namespace kivo {

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
constexpr qint64 kMaxRequest = 64; // a peer may send anything: read little
} // namespace

SingleInstance::SingleInstance(QObject* parent)
    : QObject(parent) {
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    const QString profile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The first 16 hex digits of a SHA-256 of the configuration path keep the name short while
    // differing between profiles. The uid separates users that share the fallback folder.
    const QByteArray key =
        QCryptographicHash::hash(QFile::encodeName(profile), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    return folder + QStringLiteral("/kivo-") + QString::number(::getuid()) + QLatin1Char('-') +
           QString::fromLatin1(key) + QStringLiteral(".sock");
}

bool SingleInstance::notifyRunning(const QString& serverName, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName, QIODevice::ReadWrite);
    // No socket, or no connection within the timeout, means no instance is answering.
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kShowRequest);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}

bool SingleInstance::claim(const QString& serverName) {
    m_serverName = serverName;
    // When an existing instance accepts the request, this process is not the instance and should
    // end.
    if (notifyRunning(serverName)) return false;
    // Nobody answered: a socket file left there is from a crashed run.
    QLocalServer::removeServer(serverName);
    m_server = new QLocalServer(this);
    // Only the owning user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(serverName)) {
        logLine(QStringLiteral("[app] single instance: cannot listen: ") + m_server->errorString());
        delete m_server;
        m_server = nullptr;
        // Running without the socket beats refusing to start.
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself once the peer disconnects.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray request = socket->read(kMaxRequest);
            // The request is compared without its newline, so "show" with or without it matches.
            if (request.startsWith(kShowRequest.trimmed())) Q_EMIT showRequested();
            // One request per connection: the socket is closed after the first read.
            socket->disconnectFromServer();
        });
    }
}

} // namespace kivo
