#pragma once

#include "fakezorq/fake_zorq.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace fakezorq {

// One WebSocket message as it arrived or went out.
struct WsFrame {
    enum Kind { Binary, Text };
    qint64 atMs = 0; // since the server started
    Kind kind = Binary;
    QByteArray bytes;

    // The five-digit code at the front, or -1 when there is none.
    int code() const;
};

// One socket opened by a client: its opening request exactly as sent (the
// request line with its query in the sent order, every header) and every
// frame the client sent on it.
struct WsConnection {
    int id = 0;
    QByteArray rawOpening;
    RecordedRequest opening;
    QList<WsFrame> frames;
    qint64 openedAtMs = 0;
    std::optional<qint64> closedAtMs;
    int closeCode = -1; // the client's close code, -1 without a closing handshake
    bool isOpen() const { return !closedAtMs.has_value(); }
};

// The IM side of the local Zorq test server: a WebSocket server on
// 127.0.0.1 that speaks numbered command frames. Tests choose how it hands
// shakes, push any frame at the client, and drop or refuse connections.
class FakeZorqIM : public QObject {
    Q_OBJECT
public:
    enum class Handshake {
        AtOnce, // the 600 right after the socket opens
        Late,   // the 600 after handshakeDelayMs
        Never,
        Twice, // two 600s at once
    };

    explicit FakeZorqIM(QObject* parent = nullptr);
    ~FakeZorqIM() override;

    bool start(quint16 port = 0);
    quint16 port() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }

    // Applies to sockets opened from now on.
    void setHandshake(Handshake mode, int delayMs = 0);
    // The bytes of the 600 frame ("00600" by default).
    void setHandshakeFrame(const QByteArray& frame);
    // Sends the 600 now on every open socket (after Handshake::Never, so
    // that a test decides when the handshake completes).
    void sendHandshakes();
    // Whether 602/606 are answered with the server's 603/607 copy (on by
    // default): the same body plus "mid" and "t".
    void setEchoChats(bool on);

    // Pushes onto the newest open socket; false when there is none.
    bool push(int code, const std::optional<QJsonObject>& body = {},
              WsFrame::Kind kind = WsFrame::Binary);
    bool pushRaw(const QByteArray& bytes, WsFrame::Kind kind = WsFrame::Binary);
    // The marker (two bytes holding "x"), then the gzip of the frame.
    bool pushGzip(const QByteArray& frame, const QByteArray& marker = "x0");
    // Pushes onto one socket; false when it is not open.
    bool pushTo(int connectionId, int code, const std::optional<QJsonObject>& body = {});

    // Cuts every open socket without a closing handshake.
    void dropConnections();
    // Behaves like a stopped server process while on: nothing is read from
    // any socket (so pings go unanswered and frames pile up unread), nothing
    // is pushed, and new connections wait unanswered. Turning it off reads
    // what waited and answers the waiting connections.
    void setPaused(bool on);
    bool isPaused() const { return m_paused; }
    // Closes every socket that opens from now on, before its handshake.
    void setRefusing(bool on);
    void refuseFor(int milliseconds);

    QList<WsConnection> connections() const { return m_connections; }
    int connectionCount() const { return static_cast<int>(m_connections.size()); }
    int openConnectionCount() const;
    // Frames the client sent on a socket (the newest when id is -1).
    QList<WsFrame> frames(int connectionId = -1) const;
    int refusedCount() const { return m_refused; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

    // A gzip stream (RFC 1952) of the bytes.
    static QByteArray gzip(const QByteArray& bytes);

Q_SIGNALS:
    void connectionOpened(int id);
    void connectionClosed(int id);
    void frameReceived(int id, const fakezorq::WsFrame& frame);
    void connectionRefused();

private:
    void onTcpConnection();
    void acceptTcp(QTcpSocket* socket);
    void onUpgradeBytes(QTcpSocket* socket);
    void onWebSocket();
    void onMessage(int id, const QByteArray& bytes, WsFrame::Kind kind);
    void sendHandshake(QWebSocket* socket);
    bool refusing() const;
    WsConnection* find(int id);

    QTcpServer* m_tcp = nullptr;
    QWebSocketServer* m_ws = nullptr;
    QElapsedTimer m_clock;
    Handshake m_mode = Handshake::AtOnce;
    int m_handshakeDelayMs = 0;
    QByteArray m_handshakeFrame = "00600";
    bool m_echo = true;
    bool m_refusing = false;
    qint64 m_refuseUntilMs = -1;
    int m_refused = 0;
    qint64 m_nextMid = 1000;
    // Openings recorded from the raw bytes, waiting for their WebSocket,
    // keyed by the client's port.
    QHash<quint16, QByteArray> m_openings;
    QList<WsConnection> m_connections;
    QHash<int, QPointer<QWebSocket>> m_sockets;
    // The TCP socket under each WebSocket, by connection id, so that a pause
    // can stop reading it; and those of openings held by a pause.
    QHash<quint16, QPointer<QTcpSocket>> m_openingTcp;
    QHash<int, QPointer<QTcpSocket>> m_tcpSockets;
    QList<QPointer<QTcpSocket>> m_held;
    bool m_paused = false;
};

} // namespace fakezorq

Q_DECLARE_METATYPE(fakezorq::WsFrame)
