#pragma once

#include "network/im_socket_client.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWebSocket;

namespace kivo {

// The connection's state and socket, living on the connection thread. Every
// member function runs there; the client reaches it through queued calls.
class IMSocketWorker : public QObject {
    Q_OBJECT
public:
    IMSocketWorker(const IMSocketTimings& timings, std::shared_ptr<IMSocketClient::Shared> shared);

    void connectTo(const QString& host, int port, bool ssl);
    void disconnectSocket(bool reconnect);
    void sendStep(const IMOutgoingFrame& frame);
    // Closes everything without telling anyone: the client is going away.
    void shutdown();

Q_SIGNALS:
    void opened();
    void frameDecoded(const kivo::IMFrame& frame);
    void lost(const QString& error);
    void dropped(const kivo::IMOutgoingFrame& frame);

private:
    bool socketRunning() const;
    void setHandshakeDone(bool done);
    bool isHandshakeDone() const;
    void discardPending();
    void releaseSocket(QWebSocket* socket, bool closeFirst);
    void closeCurrentSocket(bool report);
    void onSocketLost(QWebSocket* socket, const QString& error);
    void handleText(const QString& message);
    void handleMessage(const QByteArray& bytes);
    void decodeAndDeliver(const QByteArray& bytes);
    void pingFired();
    void pongArrived(const QByteArray& payload);
    void declareDead();
    void afterLoss(const QString& error);
    void reportUnconfirmed();
    void flush();
    void heartbeatFired();
    void watchdogFired();
    void scheduleReconnect();

    IMSocketTimings m_timings;
    std::shared_ptr<IMSocketClient::Shared> m_shared;
    QPointer<QWebSocket> m_socket;
    QTimer m_heartbeat;
    QTimer m_watchdog;
    QTimer m_reconnect;
    bool m_shouldReconnect = false;
    QString m_host;
    int m_port = 0;
    bool m_useTLS = false;
    bool m_warnedClearText = false;
    QList<IMOutgoingFrame> m_pending;

    // Proof of life: a ping goes with every heartbeat, and the server's pong
    // says that it has read everything sent before that ping. Frames sent
    // since the last answered ping are kept, so that a socket found dead can
    // report them as not delivered.
    struct Ping {
        quint64 id = 0;
        qint64 sentAtMs = 0;
        quint64 framesBefore = 0; // m_framesSent when the ping went out
    };
    struct SentFrame {
        quint64 serial = 0;
        IMOutgoingFrame frame;
    };
    QElapsedTimer m_clock;
    QList<Ping> m_pings; // unanswered, oldest first
    QList<SentFrame> m_unconfirmed;
    quint64 m_nextPingId = 0;
    quint64 m_framesSent = 0;
};

} // namespace kivo
