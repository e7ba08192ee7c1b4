#pragma once

#include "network/im_command.h"
#include "network/im_frame.h"

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>

namespace kivo {

class IMSocketClient;
class IMSocketWorker;

// The intervals of the connection. Tests shorten them; the defaults are the
// product's.
struct IMSocketTimings {
    std::chrono::milliseconds heartbeat{2500};
    std::chrono::milliseconds handshakeTimeout{8000};
    std::chrono::milliseconds reconnectDelay{2500};
    std::chrono::milliseconds openTimeout{60000};
    // A socket whose oldest unanswered ping is this old counts as dead: three
    // heartbeats without an answer.
    std::chrono::milliseconds pongTimeout{7500};
};

// What the cookie store knows when a socket is opened: the session token, the
// session cookie's name and the "Cookie" header value (empty: no header).
struct IMCredentials {
    QString token;
    QString cookieName;
    QString cookieHeader;
};

// The store's side of the connection. Every notice arrives on the thread of
// the delegate's context object (the main thread), in the order the events
// happened on the connection.
class IMSocketClientDelegate {
public:
    virtual ~IMSocketClientDelegate() = default;
    // A socket has been opened; says nothing about the handshake.
    virtual void imSocketDidConnect(IMSocketClient* client) = 0;
    // One decoded frame, the server's 600 included.
    virtual void imSocket(IMSocketClient* client, std::optional<IMCommand> command, int rawCmd,
                          const std::optional<QJsonObject>& body) = 0;
    // A page of history (605, 621) as its body's JSON text (see
    // IMFrame::pageText). By default the text is parsed here and handed on
    // as any other frame.
    virtual void imSocketPage(IMSocketClient* client, std::optional<IMCommand> command, int rawCmd,
                              const QByteArray& bodyText) {
        imSocket(client, command, rawCmd, parseFrameBody(rawCmd, bodyText));
    }
    // The socket is gone: lost, refused, or closed by this client.
    virtual void imSocketDidDisconnect(IMSocketClient* client, const QString& error) = 0;
    // A frame that never went out: sent while no socket was open, held back
    // for a handshake that never came on that socket, or written to a socket
    // that was lost before the server confirmed having read it.
    virtual void imSocketDidDropFrame(IMSocketClient* client, IMCommand command,
                                      const std::optional<QJsonObject>& body) = 0;
};

// The one WebSocket connection to the IM server. Socket work, frame decoding
// and JSON parsing run on the connection's own thread; the signals (and the
// delegate) are delivered on the thread this object lives on. `send` may be
// called from any thread. After a loss, after a handshake that does not come
// in time, and when WebSocket pings go unanswered (a server that stopped
// without closing), it reconnects after a fixed delay, without limit, until
// close(false). Incoming messages are bounded by kMaxFrameBytes.
class IMSocketClient : public QObject {
    Q_OBJECT
public:
    using CredentialsSource = std::function<IMCredentials()>;

    explicit IMSocketClient(const IMSocketTimings& timings = {}, QObject* parent = nullptr);
    ~IMSocketClient() override;

    // Asked on the connection thread at every connect, so it must be safe to
    // call from any thread. By default the cookie store answers; without a
    // source there is no token.
    void setCredentialsSource(CredentialsSource source);

    // Notices go to the delegate for as long as `context` lives.
    void setDelegate(IMSocketClientDelegate* delegate, QObject* context);
    template <class D>
    requires std::derived_from<D, QObject> && std::derived_from<D, IMSocketClientDelegate>
    void setDelegate(D* delegate) {
        setDelegate(static_cast<IMSocketClientDelegate*>(delegate),
                    static_cast<QObject*>(delegate));
    }

    // Drops any current socket and opens a new one (ws, or wss with `ssl`).
    void open(const QString& host, int port, bool ssl);
    // Closes the socket, stops the timers and forgets held-back frames.
    void close(bool reconnect);
    // Sends, holds back until the handshake, or drops the frame, later on
    // the connection thread.
    void send(IMCommand command, const std::optional<QJsonObject>& body = {});

    // Whether the server's 600 has arrived on the current socket.
    bool handshakeDone() const;

Q_SIGNALS:
    void didConnect();
    void didReceive(const kivo::IMFrame& frame);
    void didDisconnect(const QString& error);
    void didDropFrame(const kivo::IMOutgoingFrame& frame);

private:
    friend class IMSocketWorker;
    struct Shared {
        mutable QMutex stateLock; // guards handshakeDone only
        bool handshakeDone = false;
        mutable QMutex sourceLock;
        CredentialsSource credentials;
    };

    std::shared_ptr<Shared> m_shared;
    QThread m_thread;
    IMSocketWorker* m_worker = nullptr;
    QList<QMetaObject::Connection> m_delegateConnections;
};

} // namespace kivo
