/*
 * Runs a local WebSocket server that accepts each TCP connection itself, peeks the HTTP upgrade
 * request to record it, and only then hands the socket to QWebSocketServer. The peeked opening and
 * the TCP socket wait in hashes keyed by the client's port until onWebSocket pairs them with the
 * new WebSocket. Each upgraded socket becomes a WsConnection whose id is its 1-based position in
 * m_connections; records are never removed, so ids stay valid for find() and frames(). Refusing,
 * pausing and dropping all act on the TCP layer: refused sockets are aborted, paused ones have
 * their signals blocked or wait in m_held until setPaused(false). Received 602/606 frames can be
 * echoed back as code+1, and pushes go to the newest open connection or to a chosen id.
 */
#include "fakezorq/fake_zorq_ws.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <zlib.h>

namespace fakezorq {

namespace {
// Bound on the peeked opening request: if this many bytes arrive with no blank line ending the
// headers, the socket is aborted.
constexpr qsizetype kMaxOpeningBytes = 64 * 1024;

// Splits on '\n' and trims each line, so '\r' endings go too. "GET /im?a=1 HTTP/1.1" gives method
// GET, target /im?a=1, path /im and query a=1; a target without '?' keeps an empty query.
RecordedRequest parseOpening(const QByteArray& raw) {
    RecordedRequest request;
    const QList<QByteArray> lines = raw.split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.target = start.value(1);
    const qsizetype q = request.target.indexOf('?');
    request.path = q < 0 ? request.target : request.target.left(q);
    request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips lines with no colon or an empty name, which includes the blank line ending the
        // headers; repeated headers are each appended in order.
        if (colon <= 0) continue;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return request;
}

// Left-pads to five digits, e.g. 603 becomes "00603"; a number longer than five digits is kept
// whole.
QByteArray codeText(int code) {
    return QByteArray::number(code).rightJustified(5, '0');
}
} // namespace

// Parses the first five bytes as an integer, so "00602{...}" gives 602; frames shorter than five
// bytes, or with non-digits there, give -1.
int WsFrame::code() const {
    if (bytes.size() < 5) return -1;
    bool ok = false;
    const int value = bytes.left(5).toInt(&ok);
    return ok ? value : -1;
}

// Only the TCP server listens; the WebSocket server never opens a port and gets its sockets
// through handleConnection in onUpgradeBytes.
FakeZorqIM::FakeZorqIM(QObject* parent)
    : QObject(parent)
    , m_tcp(new QTcpServer(this))
    , m_ws(
          new QWebSocketServer(QStringLiteral("fakezorq"), QWebSocketServer::NonSecureMode, this)) {
    connect(m_tcp, &QTcpServer::newConnection, this, &FakeZorqIM::onTcpConnection);
    connect(m_ws, &QWebSocketServer::newConnection, this, &FakeZorqIM::onWebSocket);
}

FakeZorqIM::~FakeZorqIM() {
    // QPointer entries become null once their socket is deleted, so only sockets still alive are
    // aborted.
    for (const QPointer<QWebSocket>& socket : std::as_const(m_sockets)) {
        if (socket) socket->abort();
    }
}

bool FakeZorqIM::start(quint16 port) {
    // The clock starts here, so every atMs, openedAtMs and closedAtMs counts from start(). Port 0
    // lets the system pick one, which port() then reports.
    m_clock.start();
    return m_tcp->listen(QHostAddress::LocalHost, port);
}

quint16 FakeZorqIM::port() const {
    return m_tcp->serverPort();
}

void FakeZorqIM::setHandshake(Handshake mode, int delayMs) {
    m_mode = mode;
    m_handshakeDelayMs = delayMs;
}

void FakeZorqIM::setHandshakeFrame(const QByteArray& frame) {
    m_handshakeFrame = frame;
}

void FakeZorqIM::setEchoChats(bool on) {
    m_echo = on;
}

void FakeZorqIM::setRefusing(bool on) {
    m_refusing = on;
    // Clearing the deadline means setRefusing(false) also ends any window started by refuseFor.
    m_refuseUntilMs = -1;
}

void FakeZorqIM::refuseFor(int milliseconds) {
    // Measured on m_clock: refuseFor(500) at elapsed 1200 refuses until elapsed 1700.
    m_refuseUntilMs = m_clock.elapsed() + milliseconds;
}

bool FakeZorqIM::refusing() const {
    return m_refusing || (m_refuseUntilMs >= 0 && m_clock.elapsed() < m_refuseUntilMs);
}

void FakeZorqIM::onTcpConnection() {
    // One newConnection signal can stand for several sockets, so the queue is drained.
    while (QTcpSocket* socket = m_tcp->nextPendingConnection()) {
        // A refused socket is aborted before any byte is read, so the client sees no upgrade
        // response.
        if (refusing()) {
            ++m_refused;
            socket->abort();
            socket->deleteLater();
            emit connectionRefused();
            continue;
        }
        if (m_paused) {
            // Blocked signals keep readyRead from reaching onUpgradeBytes; the socket stays in
            // m_held until setPaused(false) accepts it.
            socket->blockSignals(true);
            m_held.append(socket);
            continue;
        }
        acceptTcp(socket);
    }
}

void FakeZorqIM::acceptTcp(QTcpSocket* socket) {
    // The opening request is read with peek, so that the WebSocket server
    // still finds it whole; it is kept as the client sent it.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onUpgradeBytes(socket); });
    // Until the upgrade, a peer that leaves deletes its socket; onUpgradeBytes removes this
    // connection when the WebSocket server takes over.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes can already be buffered, e.g. on a socket held during a pause, and readyRead would not
    // fire again for them.
    if (socket->bytesAvailable() > 0) onUpgradeBytes(socket);
}

void FakeZorqIM::setPaused(bool on) {
    // Returning on no change keeps signals from being blocked or unblocked twice.
    if (on == m_paused) return;
    m_paused = on;
    for (auto it = m_tcpSockets.cbegin(); it != m_tcpSockets.cend(); ++it) {
        QTcpSocket* tcp = it.value();
        WsConnection* connection = find(it.key());
        // Sockets already deleted, unknown ids and closed connections are left alone.
        if (!tcp || !connection || !connection->isOpen()) continue;
        tcp->blockSignals(on);
        if (on) continue;
        // What happened while the signals were blocked is told now: a peer
        // that went away, or bytes that waited to be read.
        if (tcp->state() == QAbstractSocket::UnconnectedState) {
            // The WebSocket's disconnected signal was blocked, so the close is recorded here;
            // closeCode stays -1, and the later disconnected handler sees closedAtMs set and emits
            // nothing more.
            connection->closedAtMs = m_clock.elapsed();
            emit connectionClosed(connection->id);
        } else if (tcp->bytesAvailable() > 0) {
            // Re-emitting readyRead makes the WebSocket parse the bytes that piled up during the
            // pause.
            emit tcp->readyRead();
        }
    }
    if (on) return;
    // The list is emptied before the loop, so each held socket is accepted once, in arrival order.
    const QList<QPointer<QTcpSocket>> held = std::exchange(m_held, {});
    for (const QPointer<QTcpSocket>& socket : held) {
        if (!socket) continue;
        socket->blockSignals(false);
        acceptTcp(socket);
    }
}

void FakeZorqIM::onUpgradeBytes(QTcpSocket* socket) {
    // Called on every readyRead until the whole header block, ending in "\r\n\r\n", is present.
    const QByteArray seen = socket->peek(kMaxOpeningBytes);
    const qsizetype end = seen.indexOf("\r\n\r\n");
    if (end < 0) {
        // Below the bound the socket just waits for more bytes.
        if (seen.size() >= kMaxOpeningBytes) socket->abort();
        return;
    }
    // Both connections go before the handover, so later bytes reach only the WebSocket and a TCP
    // disconnect no longer deletes the socket from here.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    disconnect(socket, &QTcpSocket::disconnected, socket, nullptr);
    // The client's port identifies the same peer on the TCP and WebSocket sides. The stored
    // opening keeps the terminator: a blank line found at offset 120 keeps 124 bytes.
    m_openings.insert(socket->peerPort(), seen.left(end + 4));
    m_openingTcp.insert(socket->peerPort(), socket);
    m_ws->handleConnection(socket);
}

void FakeZorqIM::onWebSocket() {
    while (QWebSocket* socket = m_ws->nextPendingConnection()) {
        socket->setParent(this);
        WsConnection connection;
        // Ids start at 1 and equal index+1 in m_connections, which find() relies on.
        connection.id = static_cast<int>(m_connections.size()) + 1;
        // take removes the pending entry; a port with nothing recorded gives an empty opening.
        connection.rawOpening = m_openings.take(socket->peerPort());
        connection.opening = parseOpening(connection.rawOpening);
        connection.openedAtMs = m_clock.elapsed();
        const int id = connection.id;
        m_connections.append(connection);
        m_sockets.insert(id, socket);
        // Kept by id so setPaused can block the TCP socket under this WebSocket.
        m_tcpSockets.insert(id, m_openingTcp.take(socket->peerPort()));

        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, id](const QByteArray& message) { onMessage(id, message, WsFrame::Binary); });
        connect(socket, &QWebSocket::textMessageReceived, this, [this, id](const QString& message) {
            onMessage(id, message.toUtf8(), WsFrame::Text);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, id, socket] {
            if (WsConnection* c = find(id)) {
                // The check keeps a close recorded by setPaused from being recorded and signalled
                // again; the record itself stays in m_connections.
                if (!c->closedAtMs) {
                    c->closedAtMs = m_clock.elapsed();
                    c->closeCode = socket->closeCode();
                    emit connectionClosed(id);
                }
            }
            socket->deleteLater();
        });
        emit connectionOpened(id);

        // The mode is read when the socket opens, so setHandshake changes only later sockets.
        switch (m_mode) {
        case Handshake::AtOnce:
            sendHandshake(socket);
            break;
        case Handshake::Twice:
            sendHandshake(socket);
            sendHandshake(socket);
            break;
        case Handshake::Late:
            // The socket is the timer's context, so a socket deleted before the delay ends gets no
            // handshake.
            QTimer::singleShot(m_handshakeDelayMs, socket,
                               [this, socket] { sendHandshake(socket); });
            break;
        case Handshake::Never:
            break;
        }
    }
}

void FakeZorqIM::sendHandshakes() {
    // Covers every socket still alive, whatever mode it opened under.
    for (const QPointer<QWebSocket>& socket : std::as_const(m_sockets))
        if (socket) sendHandshake(socket);
}

void FakeZorqIM::sendHandshake(QWebSocket* socket) {
    // A handshake asked for during a pause is dropped, not queued.
    if (m_paused) return;
    socket->sendBinaryMessage(m_handshakeFrame);
}

void FakeZorqIM::onMessage(int id, const QByteArray& bytes, WsFrame::Kind kind) {
    WsConnection* connection = find(id);
    if (!connection) return;
    const WsFrame frame{m_clock.elapsed(), kind, bytes};
    // Every frame is recorded and signalled before any echo is decided.
    connection->frames.append(frame);
    emit frameReceived(id, frame);

    const int code = frame.code();
    // With echo on, "00602{"c":"hi"}" is answered with "00603" and the same object plus "mid"
    // (1001 for the first echo, since m_nextMid starts at 1000) and "t". A body that is not a JSON
    // object echoes as an empty object.
    if (!m_echo || (code != 602 && code != 606)) return;
    QJsonObject copy = QJsonDocument::fromJson(bytes.mid(5)).object();
    copy.insert(QStringLiteral("mid"), ++m_nextMid);
    copy.insert(QStringLiteral("t"),
                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const QByteArray reply =
        codeText(code + 1) + QJsonDocument(copy).toJson(QJsonDocument::Compact);
    // The reply goes back only on the connection that sent the chat, if its socket still exists.
    if (QWebSocket* socket = m_sockets.value(id)) socket->sendBinaryMessage(reply);
}

WsConnection* FakeZorqIM::find(int id) {
    // The pointer indexes into m_connections, so it does not outlive the next append.
    if (id < 1 || id > m_connections.size()) return nullptr;
    return &m_connections[id - 1];
}

int FakeZorqIM::openConnectionCount() const {
    int open = 0;
    for (const WsConnection& connection : m_connections)
        open += connection.isOpen() ? 1 : 0;
    return open;
}

QList<WsFrame> FakeZorqIM::frames(int connectionId) const {
    if (m_connections.isEmpty()) return {};
    // Any negative id picks the newest connection; ids out of range give an empty list.
    const int id = connectionId < 0 ? static_cast<int>(m_connections.size()) : connectionId;
    if (id < 1 || id > m_connections.size()) return {};
    return m_connections[id - 1].frames;
}

bool FakeZorqIM::pushRaw(const QByteArray& bytes, WsFrame::Kind kind) {
    if (m_paused) return false;
    // Scans from the newest record; the first open connection with a live socket gets the frame,
    // and only that one.
    for (qsizetype i = m_connections.size() - 1; i >= 0; --i) {
        if (!m_connections[i].isOpen()) continue;
        QWebSocket* socket = m_sockets.value(m_connections[i].id);
        if (!socket) continue;
        if (kind == WsFrame::Text) {
            // Text frames carry the bytes decoded as UTF-8.
            socket->sendTextMessage(QString::fromUtf8(bytes));
        } else {
            socket->sendBinaryMessage(bytes);
        }
        return true;
    }
    return false;
}

bool FakeZorqIM::push(int code, const std::optional<QJsonObject>& body, WsFrame::Kind kind) {
    QByteArray frame = codeText(code);
    // The compact JSON follows the code with no separator; without a body the frame is just the
    // five digits, e.g. "00801".
    if (body) frame += QJsonDocument(*body).toJson(QJsonDocument::Compact);
    return pushRaw(frame, kind);
}

bool FakeZorqIM::pushTo(int connectionId, int code, const std::optional<QJsonObject>& body) {
    const WsConnection* connection = find(connectionId);
    QWebSocket* socket = m_sockets.value(connectionId);
    if (!connection || !connection->isOpen() || !socket) return false;
    QByteArray frame = codeText(code);
    if (body) frame += QJsonDocument(*body).toJson(QJsonDocument::Compact);
    // Always a binary frame, whatever the default kind of push.
    socket->sendBinaryMessage(frame);
    return true;
}

bool FakeZorqIM::pushGzip(const QByteArray& frame, const QByteArray& marker) {
    // The marker goes in front uncompressed, and the whole frame goes out as binary.
    return pushRaw(marker + gzip(frame));
}

void FakeZorqIM::dropConnections() {
    for (const WsConnection& connection : std::as_const(m_connections)) {
        if (!connection.isOpen()) continue;
        // abort sends no close frame; the disconnected handler then records the close and the
        // socket's close code.
        if (QWebSocket* socket = m_sockets.value(connection.id)) socket->abort();
    }
}

QByteArray FakeZorqIM::gzip(const QByteArray& bytes) {
    z_stream stream{};
    // Window bits 31 are 15 plus 16, which makes zlib write a gzip header and trailer instead of a
    // zlib wrapper.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(
        static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace fakezorq
