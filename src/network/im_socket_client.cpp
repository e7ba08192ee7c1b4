/*
 * Runs the IM WebSocket on a thread of its own. IMSocketClient forwards open, close and send as
 * queued calls to an IMSocketWorker moved onto that thread, and the worker's signals come back
 * queued and go on to a delegate. The worker builds the URL and headers from a credentials
 * callback and holds frames until the 600 handshake arrives. A timer sends a heartbeat and a
 * WebSocket ping, and each written frame stays unconfirmed until a later pong covers it. After a
 * loss, unconfirmed and queued frames are reported as dropped and a reconnect is scheduled.
 */
#include "network/im_socket_client.h"

#include "config/app_config.h"
#include "json/json_text.h"
#include "network/api_client.h"
#include "network/cookie_store.h"
#include "network/im_socket_worker_p.h"
#include "util/api_error.h"
#include "util/log.h"

#include <QMutexLocker>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>

namespace kivo {

namespace {
// The logged URL is cut to this many characters and then followed by an ellipsis.
constexpr qsizetype kLoggedUrlLength = 120;
// hexHead shows no more than this many leading bytes of a frame.
constexpr qsizetype kLoggedHeadBytes = 16;
// How long a closed socket may wait for the server's closing handshake
// before it is torn down regardless.
constexpr int kCloseLingerMs = 5000;
// Both logged and emitted through lost when a live socket is closed on request.
const QString kCancelledError = QStringLiteral("Operation canceled");

// Percent-encodes with QUrl's default rules, so "macOS PC" becomes "macOS%20PC".
QByteArray encodedQueryValue(const QString& value) {
    return QUrl::toPercentEncoding(value);
}

// The query in its fixed order, every value percent-encoded by us. `token`
// is what goes in place of the session token.
QByteArray socketQuery(const QString& cookieName, const QByteArray& token) {
    // The query is assembled as bytes that are already encoded, so QUrl receives it in StrictMode
    // without re-encoding anything.
    QByteArray query = "zx=1&cid=official&devicetype=1&deviceinfo=" +
                       encodedQueryValue(QStringLiteral("macOS PC"));
    // The token is appended as given: connectTo passes the encoded real token, and the log line
    // passes the literal "***".
    query += '&' + encodedQueryValue(cookieName) + '=' + token;
    return query;
}

// "<30303630 337b7d>": the bytes in hexadecimal, in groups of four.
QString hexHead(const QByteArray& bytes) {
    const QByteArray head = bytes.left(kLoggedHeadBytes);
    QString text = QStringLiteral("<");
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (i > 0 && i % 4 == 0) text += u' ';
        // Each byte becomes two hex digits, with a space after every fourth byte; "abcdef" gives
        // "<61626364 6566>".
        text += QString::fromLatin1(head.mid(i, 1).toHex());
    }
    return text + u'>';
}

// Call bodies carry session descriptions and ICE candidates, which reveal
// network addresses: their values are masked in the log.
QString loggedCallBody(const std::optional<QJsonObject>& body) {
    // A missing body is logged as "{}". Only top-level "sdp" and "candidate" members are masked.
    QJsonObject shown = body.value_or(QJsonObject{});
    for (const char* key : {"sdp", "candidate"}) {
        const QString name = QString::fromLatin1(key);
        if (shown.contains(name)) shown.insert(name, QStringLiteral("***"));
    }
    return writeJsonText(shown);
}

QString loggedKeys(const std::optional<QJsonObject>& body) {
    QStringList keys = body ? body->keys() : QStringList{};
    // Only key names reach the log, never values, e.g. ["c", "chatlinkid"]; with no body the
    // result is "[]".
    std::sort(keys.begin(), keys.end());
    QStringList quoted;
    for (const QString& key : keys)
        quoted << u'"' + key + u'"';
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}
} // namespace

// ---------------------------------------------------------------------------
// IMSocketWorker

IMSocketWorker::IMSocketWorker(const IMSocketTimings& timings,
                               std::shared_ptr<IMSocketClient::Shared> shared)
    : m_timings(timings)
    , m_shared(std::move(shared))
    , m_heartbeat(this)
    , m_watchdog(this)
    , m_reconnect(this) {
    m_heartbeat.setTimerType(Qt::PreciseTimer);
    m_watchdog.setSingleShot(true);
    m_reconnect.setSingleShot(true);
    // The time base for the send times of pings and for pongTimeout in pingFired.
    m_clock.start();
    QObject::connect(&m_heartbeat, &QTimer::timeout, this, &IMSocketWorker::heartbeatFired);
    QObject::connect(&m_watchdog, &QTimer::timeout, this, &IMSocketWorker::watchdogFired);
    QObject::connect(&m_reconnect, &QTimer::timeout, this, [this] {
        // An empty host means connectTo has never run, so there is nothing to retry.
        if (!m_host.isEmpty()) connectTo(m_host, m_port, m_useTLS);
    });
}

bool IMSocketWorker::socketRunning() const {
    if (!m_socket) return false;
    const auto state = m_socket->state();
    // Connecting and connected both count as running; a missing, unconnected or closing socket
    // makes sendStep drop the frame.
    return state != QAbstractSocket::UnconnectedState && state != QAbstractSocket::ClosingState;
}

void IMSocketWorker::setHandshakeDone(bool done) {
    // The flag is also read on the caller's thread through IMSocketClient::handshakeDone, hence
    // the lock.
    QMutexLocker lock(&m_shared->stateLock);
    m_shared->handshakeDone = done;
}

bool IMSocketWorker::isHandshakeDone() const {
    QMutexLocker lock(&m_shared->stateLock);
    return m_shared->handshakeDone;
}

void IMSocketWorker::discardPending() {
    // Every queued frame is reported as dropped, and the queue ends empty.
    const QList<IMOutgoingFrame> pending = std::exchange(m_pending, {});
    for (const IMOutgoingFrame& frame : pending)
        emit dropped(frame);
}

void IMSocketWorker::connectTo(const QString& host, int port, bool ssl) {
    // The old socket goes first, without a scheduled reconnect. If one existed, this emits lost
    // with "Operation canceled".
    disconnectSocket(false);
    m_host = host;
    m_port = port;
    m_useTLS = ssl;
    // Set after disconnectSocket(false) has cleared it; from here on, any loss schedules a new
    // connect.
    m_shouldReconnect = true;
    setHandshakeDone(false);
    discardPending();

    IMSocketClient::CredentialsSource source;
    {
        QMutexLocker lock(&m_shared->sourceLock);
        // The callback is copied under the lock and called outside it, so setCredentialsSource
        // waits only for the copy.
        source = m_shared->credentials;
    }
    const IMCredentials credentials = source ? source() : IMCredentials{};
    // No socket is made and no timer is started, so nothing retries until the next open.
    if (credentials.token.isEmpty()) {
        logLine(QStringLiteral("[IM] connect aborted: no token"));
        return;
    }

    QUrl url;
    url.setScheme(ssl ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(host, QUrl::StrictMode);
    // An out-of-range port is left unset here and rejected by the check below.
    if (port >= 0 && port <= 65535) url.setPort(port);
    url.setQuery(QString::fromLatin1(
                     socketQuery(credentials.cookieName, encodedQueryValue(credentials.token))),
                 QUrl::StrictMode);
    // A rejected URL also ends the attempt with only a log line and no retry.
    if (!url.isValid() || url.host().isEmpty() || port < 0 || port > 65535) {
        logLine(QStringLiteral("[IM] bad ws url"));
        return;
    }

    // The token never reaches the log: the line shows the URL with "***" in
    // its place, cut after the mask so that no part of the token shows.
    QUrl shown = url;
    // The same query, with "***" where the encoded token would be.
    shown.setQuery(QString::fromLatin1(socketQuery(credentials.cookieName, "***")),
                   QUrl::StrictMode);
    logLine(QStringLiteral("[IM] connecting ") +
            shown.toString(QUrl::FullyEncoded).left(kLoggedUrlLength) + QStringLiteral("…"));
    // Warned once per worker, however many plain connections follow.
    if (!ssl && !m_warnedClearText) {
        m_warnedClearText = true;
        logLine(QStringLiteral(
            "[IM] warning: TLS is off (ws://), the session token travels in the clear"));
    }

    // An empty path goes out as "/": the request line needs one, and the
    // WebSocket class would otherwise send the query alone.
    QUrl wireUrl = url;
    wireUrl.setPath(QStringLiteral("/"));
    QNetworkRequest request(wireUrl);
    // openTimeout, in milliseconds, also bounds the HTTP upgrade request.
    request.setTransferTimeout(static_cast<int>(m_timings.openTimeout.count()));
    // An empty header means the request carries no Cookie line at all.
    if (!credentials.cookieHeader.isEmpty()) {
        request.setRawHeader("Cookie", credentials.cookieHeader.toUtf8());
    }
    request.setRawHeader("zorq-deviceinfo", QSysInfo::prettyProductName().toUtf8());
    request.setRawHeader("zorq-imei", APIClient::deviceId().toUtf8());
    request.setRawHeader("zorq-appversion", AppConfig::appVersion().toUtf8());
    request.setRawHeader("zorq-cid", "60");

    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // m_socket marks the current socket. Every handler below compares against it, so a replaced
    // socket's late signals do nothing.
    m_socket = socket;
    // Qt's own limits are gigabytes; past these the socket closes with 1009
    // and the connection starts over.
    socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(kMaxFrameBytes));
    // 16 MiB, the same cap that gunzipped gets from decodeWSFrame.
    socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(kMaxFrameBytes));
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                     [this, socket](const QByteArray& message) {
                         if (socket == m_socket) handleMessage(message);
                     });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, socket](const QString& message) {
                         if (socket == m_socket) handleText(message);
                     });
    QObject::connect(socket, &QWebSocket::pong, this,
                     [this, socket](quint64, const QByteArray& payload) {
                         if (socket == m_socket) pongArrived(payload);
                     });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket] { onSocketLost(socket, socket->errorString()); });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        QString error = socket->errorString();
        // No transport error was recorded, so the loss is described by the server's close code
        // instead.
        if (socket->error() == QAbstractSocket::UnknownSocketError) {
            error = QStringLiteral("closed by server (code %1)").arg(socket->closeCode());
        }
        onSocketLost(socket, error);
    });
    // The opening request's time-out: a socket still not open is abandoned.
    QTimer::singleShot(m_timings.openTimeout, socket, [socket] {
        // The timer is tied to the socket, so it cannot fire after the socket is deleted.
        if (socket->state() != QAbstractSocket::ConnectedState) socket->abort();
    });
    socket->open(request);

    // Emitted as soon as opening starts, not when the socket connects. Heartbeats do nothing until
    // it is connected, while the watchdog already counts toward handshakeTimeout.
    emit opened();
    m_heartbeat.start(m_timings.heartbeat);
    m_watchdog.start(m_timings.handshakeTimeout);
}

void IMSocketWorker::releaseSocket(QWebSocket* socket, bool closeFirst) {
    // Nothing of a released socket may act on the connection again.
    QObject::disconnect(socket, nullptr, this, nullptr);
    // A socket that is already unconnected, or a failing one (closeFirst false), is only scheduled
    // for deletion.
    if (!closeFirst || socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // Let the close frame reach the server before the socket goes.
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // If the server never completes the close, the socket is aborted and deleted after 5000 ms.
    QTimer::singleShot(kCloseLingerMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->close(QWebSocketProtocol::CloseCodeGoingAway);
}

void IMSocketWorker::closeCurrentSocket(bool report) {
    QWebSocket* socket = m_socket;
    if (!socket) return;
    m_socket = nullptr;
    releaseSocket(socket, true);
    // Only a caller that asks gets lost; unconfirmed frames are reported as dropped either way.
    if (report) {
        logLine(QStringLiteral("[IM] receive error: ") + kCancelledError);
        emit lost(kCancelledError);
    }
    reportUnconfirmed();
}

void IMSocketWorker::disconnectSocket(bool reconnect) {
    m_shouldReconnect = reconnect;
    // The timers stop before the socket closes, so none fires during teardown.
    m_heartbeat.stop();
    m_watchdog.stop();
    m_reconnect.stop();
    const bool hadSocket = m_socket != nullptr;
    closeCurrentSocket(true);
    setHandshakeDone(false);
    discardPending();
    // A reconnect is scheduled only when a socket existed and reconnect was asked for, since
    // scheduleReconnect reads m_shouldReconnect.
    if (hadSocket) scheduleReconnect();
}

void IMSocketWorker::shutdown() {
    m_shouldReconnect = false;
    m_heartbeat.stop();
    m_watchdog.stop();
    m_reconnect.stop();
    // The socket is deleted at once instead of through deleteLater, and nothing is emitted: queued
    // and unconfirmed frames are cleared without dropped signals.
    if (QWebSocket* socket = m_socket) {
        m_socket = nullptr;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        delete socket;
    }
    m_pending.clear();
    m_pings.clear();
    m_unconfirmed.clear();
}

void IMSocketWorker::onSocketLost(QWebSocket* socket, const QString& error) {
    // Signals from a socket that is no longer current are ignored.
    if (socket != m_socket) return;
    m_socket = nullptr;
    // A failing socket is not closed from inside its own signal; it goes on
    // the next turn of the loop.
    releaseSocket(socket, false);
    afterLoss(error);
}

void IMSocketWorker::afterLoss(const QString& error) {
    // Order: the flag resets, the error is logged, lost is emitted, dropped is emitted for each
    // unconfirmed frame, and the reconnect is scheduled last.
    setHandshakeDone(false);
    logLine(QStringLiteral("[IM] receive error: ") + error);
    emit lost(error);
    reportUnconfirmed();
    scheduleReconnect();
}

void IMSocketWorker::reportUnconfirmed() {
    // The outstanding pings belong to the lost socket, so they are forgotten along with it.
    m_pings.clear();
    const QList<SentFrame> unconfirmed = std::exchange(m_unconfirmed, {});
    for (const SentFrame& sent : unconfirmed)
        emit dropped(sent.frame);
}

// A server that stopped without closing (paused, or cut off by a dead link)
// never ends the socket by itself: TCP would keep writing into the void.
void IMSocketWorker::declareDead() {
    // Only pingFired calls this, and heartbeatFired has already checked that m_socket is
    // connected.
    QWebSocket* socket = m_socket;
    m_socket = nullptr;
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
    logLine(
        QStringLiteral("[IM] no pong for %1 ms → reconnect").arg(m_timings.pongTimeout.count()));
    afterLoss(QStringLiteral("no answer to ping"));
}

void IMSocketWorker::pingFired() {
    const qint64 now = m_clock.elapsed();
    // The first ping is the oldest unanswered one. With a 5000 ms heartbeat and a 12000 ms
    // pongTimeout, a ping left unanswered since 0 ms is found stale at the 15000 ms heartbeat.
    if (!m_pings.isEmpty() && now - m_pings.first().sentAtMs >= m_timings.pongTimeout.count()) {
        declareDead();
        return;
    }
    // framesBefore holds the serial of the last frame written, which a pong for this ping will
    // confirm.
    const Ping ping{++m_nextPingId, now, m_framesSent};
    m_pings.append(ping);
    m_socket->ping(QByteArray::number(ping.id));
}

// Pongs come back in the order of their pings; one answers every ping before
// it and confirms every frame written before it.
void IMSocketWorker::pongArrived(const QByteArray& payload) {
    bool ok = false;
    const quint64 id = payload.toULongLong(&ok);
    // A payload that is not a number is ignored, and so is an id no longer in the list.
    if (!ok) return;
    const auto answered = std::find_if(m_pings.cbegin(), m_pings.cend(),
                                       [id](const Ping& ping) { return ping.id == id; });
    if (answered == m_pings.cend()) return;
    const quint64 confirmed = answered->framesBefore;
    // Pings older than the answered one are erased too, since pongs keep the order of their pings.
    m_pings.erase(m_pings.cbegin(), answered + 1);
    // Serials only grow, so the loop stops at the first frame written after the ping.
    while (!m_unconfirmed.isEmpty() && m_unconfirmed.first().serial <= confirmed)
        m_unconfirmed.removeFirst();
}

void IMSocketWorker::scheduleReconnect() {
    // Does nothing after a deliberate close without reconnect, or after shutdown.
    if (!m_shouldReconnect) return;
    setHandshakeDone(false);
    m_watchdog.stop();
    m_reconnect.start(m_timings.reconnectDelay);
}

void IMSocketWorker::heartbeatFired() {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) return;
    // The heartbeat skips the handshake queue and is not counted among unconfirmed frames.
    m_socket->sendBinaryMessage(encodeTextFrame(IMCommand::heartbeatReq));
    pingFired();
}

void IMSocketWorker::watchdogFired() {
    // A handshake that has not arrived in time schedules a reconnect, and that reconnect's
    // connectTo replaces the socket.
    if (!m_shouldReconnect || isHandshakeDone()) return;
    logLine(QStringLiteral("[IM] handshake timeout → reconnect"));
    scheduleReconnect();
}

void IMSocketWorker::sendStep(const IMOutgoingFrame& frame) {
    const int code = rawValue(frame.command);
    // A frame is dropped when no socket is running, queued when the handshake is still pending,
    // and otherwise written and tracked.
    if (!socketRunning()) {
        logLine(QStringLiteral("[IM] send dropped (not ready) cmd=%1").arg(code));
        emit dropped(frame);
        return;
    }
    // Only the heartbeat may go out before the 600 handshake.
    if (!isHandshakeDone() && frame.command != IMCommand::heartbeatReq) {
        m_pending.append(frame);
        logLine(QStringLiteral("[IM] queued cmd=%1 (waiting handshake) n=%2")
                    .arg(code)
                    .arg(m_pending.size()));
        return;
    }
    QByteArray bytes;
    try {
        bytes = encodeTextFrame(frame.command, frame.body);
    } catch (const APIError& error) {
        // An encoding failure is only logged; the frame emits no dropped signal.
        logLine(QStringLiteral("[IM] encode error: ") + error.text());
        return;
    }
    logLine(QStringLiteral("[IM] → cmd=%1 bytes=%2").arg(code).arg(bytes.size()));
    // A short write counts as failed, and the frame is reported as dropped.
    if (m_socket->sendBinaryMessage(bytes) != bytes.size()) {
        logLine(QStringLiteral("[IM] send error: ") + m_socket->errorString());
        emit dropped(frame);
        return;
    }
    // Pre-incremented, so the first frame written has serial 1, the number a later ping's
    // framesBefore is compared against.
    m_unconfirmed.append({++m_framesSent, frame});
}

void IMSocketWorker::flush() {
    // The queue is swapped out before sending, so a frame that sendStep queues again lands in the
    // new list.
    const QList<IMOutgoingFrame> pending = std::exchange(m_pending, {});
    for (const IMOutgoingFrame& frame : pending)
        sendStep(frame);
    if (!pending.isEmpty()) {
        logLine(QStringLiteral("[IM] flushed %1 queued packets").arg(pending.size()));
    }
}

void IMSocketWorker::handleText(const QString& message) {
    QByteArray bytes;
    try {
        bytes = message.toUtf8();
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[IM] decode error: %1 chars=%2")
                    .arg(QString::fromLocal8Bit(error.what()), QString::number(message.size())));
        return;
    }
    // A text message goes through the same decoder as a binary one, as its UTF-8 bytes.
    handleMessage(bytes);
}

// Nothing a frame does may end the connection thread: an exception that
// escaped here would end the whole program.
void IMSocketWorker::handleMessage(const QByteArray& bytes) {
    try {
        // Both catch clauses only log; the frame is lost, but the connection stays.
        decodeAndDeliver(bytes);
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[IM] decode error: %1 bytes=%2 head=%3")
                    .arg(QString::fromLocal8Bit(error.what()), QString::number(bytes.size()),
                         hexHead(bytes)));
    } catch (...) {
        logLine(QStringLiteral("[IM] decode error: unknown bytes=%1 head=%2")
                    .arg(QString::number(bytes.size()), hexHead(bytes)));
    }
}

void IMSocketWorker::decodeAndDeliver(const QByteArray& bytes) {
    IMFrame frame;
    QString refusal;
    try {
        // Pages of history are read with their messages on the thread pool.
        frame = decodeWSFrame(bytes, HistoryBodies::asText, &refusal);
    } catch (const APIError& error) {
        // The detailed refusal is logged in preference to the protocol's fixed text when
        // decodeWSFrame supplied one.
        logLine(QStringLiteral("[IM] decode error: %1 bytes=%2 head=%3")
                    .arg(refusal.isEmpty() ? error.text() : refusal, QString::number(bytes.size()),
                         hexHead(bytes)));
        return;
    }
    if (frame.rawCode == rawValue(IMCommand::handshakeResp)) {
        // The raw code is compared, so the check works whatever the command table holds.
        setHandshakeDone(true);
        m_watchdog.stop();
        // A late 600 still counts: the reconnect the watchdog scheduled would
        // only close a socket that is now ready.
        m_reconnect.stop();
        logLine(QStringLiteral("[IM] ← handshake OK (600)"));
        // Frames queued during the wait now go out in their original order.
        flush();
    } else if (frame.rawCode >= 800 && frame.rawCode <= 899) {
        logLine(QStringLiteral("[IM] ← cmd=%1 callBody=%2")
                    .arg(QString::number(frame.rawCode), loggedCallBody(frame.body)));
    } else if (!frame.pageText.isNull()) {
        // Page frames are logged by size, since their text stays undecoded.
        logLine(QStringLiteral("[IM] ← cmd=%1 page bytes=%2")
                    .arg(QString::number(frame.rawCode), QString::number(frame.pageText.size())));
    } else {
        logLine(QStringLiteral("[IM] ← cmd=%1 bodyKeys=%2")
                    .arg(QString::number(frame.rawCode), loggedKeys(frame.body)));
    }
    // Every decoded frame is emitted, the handshake answer included.
    emit frameDecoded(frame);
}

// ---------------------------------------------------------------------------
// IMSocketClient

IMSocketClient::IMSocketClient(const IMSocketTimings& timings, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>()) {
    // The token lives only in the cookie store. Touch it here so that it is
    // made on this (the main) thread before the connection thread asks it.
    CookieStore& cookies = CookieStore::shared();
    // The default source reads the cookie store on the connection thread at each connectTo, so a
    // token saved later is used by the next connect.
    m_shared->credentials = [&cookies] {
        IMCredentials credentials;
        credentials.token = cookies.token().value_or(QString());
        credentials.cookieName = cookies.cookieName();
        credentials.cookieHeader = cookies.cookieHeader().value_or(QString());
        return credentials;
    };
    m_thread.setObjectName(QStringLiteral("kivo.im"));
    // Created without a parent so it can be moved to the thread; the thread's finished signal
    // deletes it.
    m_worker = new IMSocketWorker(timings, m_shared);
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    QObject::connect(m_worker, &IMSocketWorker::opened, this, &IMSocketClient::didConnect,
                     Qt::QueuedConnection);
    QObject::connect(m_worker, &IMSocketWorker::frameDecoded, this, &IMSocketClient::didReceive,
                     Qt::QueuedConnection);
    QObject::connect(m_worker, &IMSocketWorker::lost, this, &IMSocketClient::didDisconnect,
                     Qt::QueuedConnection);
    QObject::connect(m_worker, &IMSocketWorker::dropped, this, &IMSocketClient::didDropFrame,
                     Qt::QueuedConnection);
    // Started only after every connection is in place, so no early signal is lost.
    m_thread.start();
}

IMSocketClient::~IMSocketClient() {
    // Blocks until shutdown has run on the connection thread, so it must not be called from that
    // thread; quit and wait follow only after that.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker] { worker->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void IMSocketClient::setCredentialsSource(CredentialsSource source) {
    QMutexLocker lock(&m_shared->sourceLock);
    m_shared->credentials = std::move(source);
}

void IMSocketClient::setDelegate(IMSocketClientDelegate* delegate, QObject* context) {
    // Any previous delegate's connections are cut first, so at most one delegate is attached.
    for (const QMetaObject::Connection& connection : std::as_const(m_delegateConnections)) {
        QObject::disconnect(connection);
    }
    m_delegateConnections.clear();
    // A null delegate or context just detaches. The context decides which thread runs the
    // delegate, and its destruction ends the connections.
    if (!delegate || !context) return;
    m_delegateConnections = {
        QObject::connect(this, &IMSocketClient::didConnect, context,
                         [this, delegate] { delegate->imSocketDidConnect(this); }),
        QObject::connect(this, &IMSocketClient::didReceive, context,
                         [this, delegate](const IMFrame& frame) {
                             // A page keeps its text in pageText and goes to imSocketPage; any
                             // other frame goes to imSocket with its parsed body.
                             if (frame.pageText.isNull())
                                 delegate->imSocket(this, frame.command, frame.rawCode, frame.body);
                             else
                                 delegate->imSocketPage(this, frame.command, frame.rawCode,
                                                        frame.pageText);
                         }),
        QObject::connect(this, &IMSocketClient::didDisconnect, context,
                         [this, delegate](const QString& error) {
                             delegate->imSocketDidDisconnect(this, error);
                         }),
        QObject::connect(this, &IMSocketClient::didDropFrame, context,
                         [this, delegate](const IMOutgoingFrame& frame) {
                             delegate->imSocketDidDropFrame(this, frame.command, frame.body);
                         }),
    };
}

void IMSocketClient::open(const QString& host, int port, bool ssl) {
    // Returns at once; open, close and send run later on the connection thread, in the order they
    // were called.
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, host, port, ssl] { worker->connectTo(host, port, ssl); },
        Qt::QueuedConnection);
}

void IMSocketClient::close(bool reconnect) {
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, reconnect] { worker->disconnectSocket(reconnect); },
        Qt::QueuedConnection);
}

void IMSocketClient::send(IMCommand command, const std::optional<QJsonObject>& body) {
    // The command and body are copied into the frame when send is called.
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, frame = IMOutgoingFrame{command, body}] { worker->sendStep(frame); },
        Qt::QueuedConnection);
}

bool IMSocketClient::handshakeDone() const {
    // The flag is set on the connection thread, so the answer may already be out of date when the
    // caller reads it.
    QMutexLocker lock(&m_shared->stateLock);
    return m_shared->handshakeDone;
}

} // namespace kivo
