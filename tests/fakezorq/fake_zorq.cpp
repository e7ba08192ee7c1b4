/*
 * Runs a small HTTP/1.1 server on localhost, plain or TLS, for tests. Bytes from each socket pile
 * up in a per-socket buffer. onReadyRead cuts complete requests from it, or feeds a streamed body
 * to a sink, and hands each one to dispatch. dispatch records the request, counts calls per path,
 * takes an answer from the route's handler, canned replies, the default reply or a 404, then
 * applies any fault set for that numbered call before writeReply sends it. Setting a route's
 * handler, reply list or streamed factory clears the other two, while its faults stay until
 * clearRoutes.
 */
#include "fakezorq/fake_zorq.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace fakezorq {

namespace {

// QByteArray::fromPercentEncoding decodes only %XX sequences, so a '+' stays a '+' rather than
// becoming a space.
QString percentDecode(const QByteArray& bytes) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
}

// A status missing from this list still goes out, with "Status" as its reason phrase.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Tries to cut one complete request off the front of the buffer.
// Returns nothing while the request is incomplete.
// Reads the head of the request that opens the buffer, ending at headEnd.
std::optional<RecordedRequest> parseHead(const QByteArray& buffer, qsizetype headEnd,
                                         bool& malformed) {
    // Lines are split on '\n' and trimmed, which also drops the '\r'. A start line with fewer than
    // two words marks the request malformed.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    if (start.size() < 2) {
        malformed = true;
        return {};
    }
    request.method = start[0];
    request.target = start[1];
    // The target splits at its first '?', and the query keeps any further '?' characters.
    const qsizetype q = request.target.indexOf('?');
    request.path = q < 0 ? request.target : request.target.left(q);
    request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or one starting with a colon, is skipped. Repeated headers are all
        // kept in order.
        if (colon <= 0) continue;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return request;
}

// Returns nothing, and leaves the buffer as it is, until the head and the whole body have arrived.
// On success it removes exactly one request, so a pipelined request behind it stays for the next
// call.
std::optional<RecordedRequest> takeRequest(QByteArray& buffer, bool& malformed) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return {};
    std::optional<RecordedRequest> head = parseHead(buffer, headEnd, malformed);
    if (!head) return {};
    RecordedRequest& request = *head;
    qsizetype bodyStart = headEnd + 4;
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        QByteArray body;
        qsizetype pos = bodyStart;
        while (true) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
            if (lineEnd < 0) return {};
            bool ok = false;
            const qsizetype size =
                buffer.mid(pos, lineEnd - pos).split(';')[0].trimmed().toLongLong(&ok, 16);
            if (!ok) {
                malformed = true;
                return {};
            }
            pos = lineEnd + 2;
            if (size == 0) {
                // After the zero-size chunk, everything up to the next CRLF is consumed as the
                // final line.
                const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
                if (trailerEnd < 0) return {};
                pos = trailerEnd + 2;
                break;
            }
            // The chunk's data and its closing CRLF must both be present before any of it is
            // taken.
            if (buffer.size() < pos + size + 2) return {};
            body += buffer.mid(pos, size);
            pos += size + 2;
        }
        request.body = body;
        buffer.remove(0, pos);
        return request;
    }
    // With no Content-Length the length reads as 0, so the body is empty.
    const qsizetype length = request.header("Content-Length").toLongLong();
    if (buffer.size() < bodyStart + length) return {};
    request.body = buffer.mid(bodyStart, length);
    buffer.remove(0, bodyStart + length);
    return request;
}

} // namespace

// Returns the first match, compared case-insensitively. An absent header and an empty value both
// give an empty array, which is why hasHeader exists.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Empty input gives no items. A part without '=' gives an empty value, so "a" gives ("a", "").
// Only the first '=' splits, so "a=b=c" gives ("a", "b=c").
QList<QPair<QString, QString>> decodeForm(const QByteArray& encoded) {
    QList<QPair<QString, QString>> items;
    if (encoded.isEmpty()) return items;
    for (const QByteArray& part : encoded.split('&')) {
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            items.append({percentDecode(part), QString()});
        else
            items.append({percentDecode(part.left(eq)), percentDecode(part.mid(eq + 1))});
    }
    return items;
}

QList<QPair<QString, QString>> RecordedRequest::queryItems() const {
    return decodeForm(query);
}

QList<QPair<QString, QString>> RecordedRequest::formItems() const {
    // A body counts as a form only when Content-Type starts with the URL-encoded type. JSON and
    // multipart bodies give no items.
    if (!header("Content-Type").startsWith("application/x-www-form-urlencoded")) return {};
    return decodeForm(body);
}

// The query is searched before the form body, and the first occurrence wins. With "?a=1" and body
// "a=2", param("a") is "1". Absent and empty values both come back empty.
QString RecordedRequest::param(const QString& name) const {
    for (const auto& [key, value] : queryItems())
        if (key == name) return value;
    for (const auto& [key, value] : formItems())
        if (key == name) return value;
    return {};
}

QList<MultipartPart> RecordedRequest::multipartParts() const {
    const QByteArray type = header("Content-Type");
    const QByteArray marker = "boundary=";
    const qsizetype at = type.indexOf(marker);
    if (!type.startsWith("multipart/form-data") || at < 0) return {};
    // The delimiter is "--" plus everything after "boundary=", trimmed.
    const QByteArray delimiter = "--" + type.mid(at + marker.size()).trimmed();
    QList<MultipartPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    // Each part runs from the CRLF after a delimiter, through its headers up to the blank line, to
    // the data before the next CRLF plus delimiter. A "--" right after a delimiter ends the list,
    // and any incomplete part makes the whole result empty.
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--") break;
        pos += 2; // CRLF after the delimiter
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0) return {};
        const qsizetype next = body.indexOf("\r\n" + delimiter, headEnd + 4);
        if (next < 0) return {};
        MultipartPart part;
        for (const QByteArray& line : body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const QByteArray lower = trimmed.toLower();
            // 13 is the length of "content-type:", so the value starts right after the colon.
            if (lower.startsWith("content-type:")) part.contentType = trimmed.mid(13).trimmed();
            if (!lower.startsWith("content-disposition:")) continue;
            auto quoted = [&](const QByteArray& key) -> std::optional<QString> {
                const qsizetype k = trimmed.indexOf(key + "=\"");
                if (k < 0) return std::nullopt;
                const qsizetype begin = k + key.size() + 2;
                const qsizetype end = trimmed.indexOf('"', begin);
                if (end < 0) return std::nullopt;
                return QString::fromUtf8(trimmed.mid(begin, end - begin));
            };
            // The leading space or semicolon keeps "name" from matching inside "filename". For
            // example, `form-data; name="lat"` gives "lat".
            part.name = quoted(" name").value_or(quoted(";name").value_or(QString()));
            // A part with a filename counts as a file; multipartFields skips such parts.
            part.fileName = quoted("filename");
        }
        part.data = body.mid(headEnd + 4, next - headEnd - 4);
        parts.append(part);
        // Stepping past the CRLF leaves pos on the next delimiter, which the loop then skips.
        pos = next + 2;
    }
    return parts;
}

// Only non-file parts become fields. A repeated name keeps its last value, because QMap::insert
// replaces.
QMap<QString, QString> RecordedRequest::multipartFields() const {
    QMap<QString, QString> fields;
    for (const MultipartPart& part : multipartParts())
        if (!part.fileName) fields.insert(part.name, QString::fromUtf8(part.data));
    return fields;
}

// Each absent optional leaves its field out. Data is left out only when it is undefined, so a null
// value is still sent.
Reply Reply::envelope(std::optional<bool> ok, std::optional<qint64> code,
                      std::optional<QString> msg, const QJsonValue& data) {
    QJsonObject object;
    if (ok) object.insert(QStringLiteral("ok"), *ok);
    if (code) object.insert(QStringLiteral("code"), *code);
    if (msg) object.insert(QStringLiteral("msg"), *msg);
    if (!data.isUndefined()) object.insert(QStringLiteral("data"), data);
    return json(object);
}

Reply Reply::success(const QJsonValue& data) {
    // Success always sends ok true, code 0 and an empty msg alongside any data.
    return envelope(true, 0, QString(), data);
}

Reply Reply::failure(const QString& msg, qint64 code) {
    return envelope(false, code, msg);
}

// Objects and arrays are written compactly. Any other JSON value leaves the body empty.
Reply Reply::json(const QJsonValue& value, int status) {
    Reply reply;
    reply.status = status;
    if (value.isObject())
        reply.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        reply.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return reply;
}

Reply Reply::raw(int status, const QByteArray& body, const QByteArray& contentType) {
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

// Returns the reply itself so calls can be chained. The same header name can be added more than
// once.
Reply& Reply::withHeader(const QByteArray& name, const QByteArray& value) {
    headers.append({name, value});
    return *this;
}

Reply& Reply::withCookie(const QByteArray& name, const QByteArray& value,
                         const QByteArray& attributes) {
    QByteArray cookie = name + '=' + value;
    if (!attributes.isEmpty()) cookie += "; " + attributes;
    return withHeader("Set-Cookie", cookie);
}

FakeZorq::FakeZorq(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &FakeZorq::onNewConnection);
}

FakeZorq::~FakeZorq() = default;

// Listens on localhost only. Port 0 lets the system pick one, which httpPort then reports.
bool FakeZorq::start(quint16 httpPort) {
    return m_server->listen(QHostAddress(QHostAddress::LocalHost), httpPort);
}

// Refuses once listening. Deleting the plain server also drops its newConnection connection, so
// only the TLS server's signal drives onNewConnection.
bool FakeZorq::startTls(const QSslConfiguration& configuration, quint16 httpsPort) {
    if (m_server->isListening()) return false;
    delete m_server;
    auto* server = new QSslServer(this);
    server->setSslConfiguration(configuration);
    m_server = server;
    m_tls = true;
    // A TLS connection is pending only once its handshake is done; the
    // sockets it hands over read and write plain text.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeZorq::onNewConnection);
    return m_server->listen(QHostAddress(QHostAddress::LocalHost), httpsPort);
}

quint16 FakeZorq::httpPort() const {
    return m_server->serverPort();
}

QUrl FakeZorq::baseUrl() const {
    const QString scheme = m_tls ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(scheme, QString::number(httpPort())));
}

void FakeZorq::setReply(const QString& path, const Reply& reply) {
    setReplies(path, {reply});
}

// One route holds a single kind of answer, so each setter clears the other two. Faults set on the
// path are kept.
void FakeZorq::setReplies(const QString& path, const QList<Reply>& replies) {
    Route& route = m_routes[path];
    route.replies = replies;
    route.handler = nullptr;
    route.streamed = nullptr;
}

void FakeZorq::setHandler(const QString& path, Handler handler) {
    Route& route = m_routes[path];
    route.handler = std::move(handler);
    route.replies.clear();
    route.streamed = nullptr;
}

void FakeZorq::setStreamedHandler(const QString& path, BodySinkFactory factory) {
    Route& route = m_routes[path];
    route.streamed = std::move(factory);
    route.handler = nullptr;
    route.replies.clear();
}

void FakeZorq::setDefaultReply(const Reply& reply) {
    m_defaultReply = reply;
}

// Faults are stored in the routes, so they go as well. Recorded requests and call counts stay.
void FakeZorq::clearRoutes() {
    m_routes.clear();
    m_defaultReply.reset();
    m_globalHeaders.clear();
}

// Each Nth call counts from 1 per path since the last clearRequests. failNth(path, 2, ...) hits
// the second call only, and a later fault set for the same call replaces an earlier one.
void FakeZorq::failNth(const QString& path, int n, int status, const QByteArray& body) {
    Fault fault;
    fault.kind = Fault::Fail;
    fault.status = status;
    fault.body = body;
    m_routes[path].faults.insert(n, fault);
}

void FakeZorq::resetNth(const QString& path, int n) {
    Fault fault;
    fault.kind = Fault::Reset;
    m_routes[path].faults.insert(n, fault);
}

void FakeZorq::delayNth(const QString& path, int n, int milliseconds) {
    Fault fault;
    fault.kind = Fault::Delay;
    fault.delayMs = milliseconds;
    m_routes[path].faults.insert(n, fault);
}

void FakeZorq::replyNth(const QString& path, int n, const Reply& reply) {
    Fault fault;
    fault.kind = Fault::Replace;
    fault.reply = reply;
    m_routes[path].faults.insert(n, fault);
}

void FakeZorq::endlessNth(const QString& path, int n) {
    Fault fault;
    fault.kind = Fault::Endless;
    m_routes[path].faults.insert(n, fault);
}

void FakeZorq::trickleNth(const QString& path, int n, int intervalMs) {
    Fault fault;
    fault.kind = Fault::Trickle;
    fault.delayMs = intervalMs;
    m_routes[path].faults.insert(n, fault);
}

// The cookie goes on every reply that writeReply sends, ahead of the reply's own headers, until
// clearRoutes.
void FakeZorq::addCookieToAll(const QByteArray& name, const QByteArray& value,
                              const QByteArray& attributes) {
    QByteArray cookie = name + '=' + value;
    if (!attributes.isEmpty()) cookie += "; " + attributes;
    m_globalHeaders.append({"Set-Cookie", cookie});
}

QList<RecordedRequest> FakeZorq::requests() const {
    return m_requests;
}

// Matches the path without its query, so "/a?x=1" counts as "/a".
QList<RecordedRequest> FakeZorq::requests(const QString& path) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_requests)
        if (QString::fromUtf8(request.path) == path) matching.append(request);
    return matching;
}

int FakeZorq::callCount(const QString& path) const {
    return m_counts.value(path);
}

// Resets the counts as well, so Nth faults count from the first call again.
void FakeZorq::clearRequests() {
    m_requests.clear();
    m_counts.clear();
}

void FakeZorq::onNewConnection() {
    // Takes every pending connection. The disconnect handler drops the socket's buffer and any
    // half-received streamed body before deleting the socket.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_incoming.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeZorq::onReadyRead(QTcpSocket* socket) {
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) return;
    it.value() += socket->readAll();
    while (true) {
        if (m_incoming.contains(socket)) {
            // A streamed body being received takes the bytes first. The loop goes on only once
            // that body is complete and answered.
            if (!feedStreamed(socket, it.value())) return;
            it = m_buffers.find(socket);
            if (it == m_buffers.end()) return;
            continue;
        }
        // A streamed route takes over the request as soon as its head is in; otherwise the request
        // is read whole.
        if (startStreamed(socket, it.value())) continue;
        bool malformed = false;
        auto request = takeRequest(it.value(), malformed);
        // A malformed request gets 400 and the connection closes. The buffer is not cleared, but
        // reading stops for this call.
        if (malformed) {
            writeReply(socket, Reply::raw(400, "bad request"), false);
            return;
        }
        if (!request) return;
        dispatch(socket, *request);
        // The lookup is repeated because dispatch can remove this socket's buffer, for example in
        // the Reset, Endless and Trickle faults. A missing buffer stops reading from the socket.
        it = m_buffers.find(socket);
        if (it == m_buffers.end()) return;
    }
}

// Applies only to a streamed route with a valid, non-negative Content-Length and no chunked
// encoding. A factory that returns no sink sends the request down the ordinary path. Only the head
// is removed from the buffer.
bool FakeZorq::startStreamed(QTcpSocket* socket, QByteArray& buffer) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return false;
    bool malformed = false;
    std::optional<RecordedRequest> head = parseHead(buffer, headEnd, malformed);
    if (!head) return false;
    const auto route = m_routes.constFind(QString::fromUtf8(head->path));
    if (route == m_routes.constEnd() || !route->streamed) return false;
    if (head->header("Transfer-Encoding").toLower().contains("chunked")) return false;
    bool ok = false;
    const qint64 length = head->header("Content-Length").toLongLong(&ok);
    if (!ok || length < 0) return false;
    auto incoming = std::make_shared<Incoming>();
    incoming->sink = route->streamed(*head);
    if (!incoming->sink) return false;
    incoming->head = *head;
    incoming->remaining = length;
    buffer.remove(0, headEnd + 4);
    m_incoming.insert(socket, incoming);
    return true;
}

bool FakeZorq::feedStreamed(QTcpSocket* socket, QByteArray& buffer) {
    const std::shared_ptr<Incoming> incoming = m_incoming.value(socket);
    // Takes at most what the body still needs. With 10 bytes remaining and 25 buffered, 10 go to
    // the sink and 15 stay for the next request.
    const qint64 take = std::min<qint64>(incoming->remaining, buffer.size());
    if (take > 0) {
        incoming->sink->consume(QByteArrayView(buffer).first(take));
        buffer.remove(0, take);
        incoming->remaining -= take;
    }
    if (incoming->remaining > 0) return false;
    m_incoming.remove(socket);
    // The recorded request has the head only, and the sink's finished reply stands in for the
    // route's answer.
    dispatch(socket, incoming->head, incoming->sink->finish(incoming->head));
    return true;
}

Reply FakeZorq::unroutedReply(const RecordedRequest& request) {
    Q_EMIT unrouted(request);
    return Reply::raw(404, "no route for " + request.path);
}

void FakeZorq::dispatch(QTcpSocket* socket, const RecordedRequest& request,
                        std::optional<Reply> answered) {
    // Every request is recorded and counted before routing, so unrouted requests and faulted calls
    // appear in requests() and callCount() too.
    m_requests.append(request);
    const QString path = QString::fromUtf8(request.path);
    const int n = ++m_counts[path];
    Q_EMIT requestReceived(request);

    // The connection stays open unless the client sends "Connection: close".
    const bool keepAlive = request.header("Connection").toLower() != "close";
    const auto routeIt = m_routes.constFind(path);

    Reply reply;
    std::optional<Fault> fault;
    if (routeIt != m_routes.constEnd()) {
        const Route& route = routeIt.value();
        // A path with only faults set still has a route. With no answer of its own, it falls
        // through to the default reply or a 404.
        if (route.faults.contains(n)) fault = route.faults.value(n);
        if (answered)
            reply = *answered;
        else if (route.handler)
            reply = route.handler(request);
        else if (!route.replies.isEmpty())
            reply = route.replies.value(std::min<qsizetype>(n - 1, route.replies.size() - 1));
        else if (m_defaultReply)
            reply = *m_defaultReply;
        else
            reply = unroutedReply(request);
    } else if (m_defaultReply) {
        reply = *m_defaultReply;
    } else {
        reply = unroutedReply(request);
    }

    // The handler has already run, so its effects on state remain even when a fault replaces or
    // drops its answer.
    if (fault) {
        switch (fault->kind) {
        case Fault::Reset:
            // Cut the answer short after its head: the client has seen bytes
            // of the answer, so it reports the failure instead of resending.
            m_buffers.remove(socket);
            // The head promises 1000 bytes but only one is sent before the disconnect.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n{");
            socket->disconnectFromHost();
            return;
        case Fault::Fail:
            reply = Reply::raw(fault->status, fault->body);
            break;
        case Fault::Replace:
            reply = *fault->reply;
            break;
        case Fault::Endless:
            m_buffers.remove(socket);
            writeEndless(socket, request.path);
            return;
        case Fault::Trickle:
            m_buffers.remove(socket);
            writeTrickle(socket, fault->delayMs);
            return;
        case Fault::Delay: {
            // The reply is held by value and written only if the socket is still connected when
            // the timer fires. Reading goes on meanwhile, so a later pipelined request can be
            // answered first.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(fault->delayMs, this, [this, guard, reply, keepAlive] {
                if (guard && guard->state() == QAbstractSocket::ConnectedState)
                    writeReply(guard, reply, keepAlive);
            });
            return;
        }
        }
    }
    writeReply(socket, reply, keepAlive);
}

void FakeZorq::writeReply(QTcpSocket* socket, const Reply& reply, bool keepAlive) {
    // Content-Length always comes from the body's size. Global headers go before the reply's own,
    // and a non-keep-alive reply closes the connection after writing.
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty()) out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : m_globalHeaders)
        out += name + ": " + value + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    out += reply.body;
    socket->write(out);
    if (!keepAlive) socket->disconnectFromHost();
}

void FakeZorq::writeEndless(QTcpSocket* socket, const QString& path) {
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json;charset=UTF-8\r\n"
                            "Transfer-Encoding: chunked\r\n\r\n";
    socket->write(head);
    // The body opens a JSON string that is never closed, then follows it with 64 KiB chunks of 'x'
    // for as long as the client reads.
    const QByteArray opening = "{\"ok\":true,\"data\":\"";
    socket->write(QByteArray::number(opening.size(), 16) + "\r\n" + opening + "\r\n");
    constexpr int kChunkBytes = 64 * 1024;
    const QByteArray chunk =
        QByteArray::number(kChunkBytes, 16) + "\r\n" + QByteArray(kChunkBytes, 'x') + "\r\n";
    // Only a few chunks wait in the socket at a time: the body is endless,
    // the server's memory is not.
    const auto feed = [socket, chunk] {
        // The feeder tops up to four chunks pending in the socket. It runs again on every
        // bytesWritten.
        while (socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < 4 * chunk.size())
            socket->write(chunk);
    };
    // What left for the client, head included: a test weighs it against
    // what the client should have read before it gave up.
    const auto handed = std::make_shared<qint64>(-qint64(head.size()));
    // The counter starts at minus the head's size, so once the head has gone out it counts only
    // later bytes. The report clamps it at 0.
    connect(socket, &QTcpSocket::bytesWritten, socket,
            [handed](qint64 bytes) { *handed += bytes; });
    connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    connect(socket, &QTcpSocket::disconnected, this, [this, path, handed] {
        Q_EMIT endlessAnswerEnded(path, std::max<qint64>(*handed, 0));
    });
    feed();
}

void FakeZorq::writeTrickle(QTcpSocket* socket, int intervalMs) {
    // The head promises 1,000,000 bytes but sends only "{".
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json;charset=UTF-8\r\n"
                  "Content-Length: 1000000\r\n\r\n{");
    // The timer is a child of the socket, so it is deleted with the socket. Its single space per
    // interval never completes the promised length.
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket] {
        if (socket->state() == QAbstractSocket::ConnectedState) socket->write(" ");
    });
    timer->start(intervalMs);
}

} // namespace fakezorq
