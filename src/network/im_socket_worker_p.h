#pragma once

#include "network/im_socket_client.h"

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
    void handleMessage(const QByteArray& bytes);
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
};

} // namespace kivo
