#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QSslConfiguration;
class QTcpServer;
class QTcpSocket;

namespace fakezorq {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body.
struct MultipartPart {
    QString name;
    std::optional<QString> fileName; // set for a file part
    QByteArray contentType;          // empty when the part names none
    QByteArray data;
};

// One HTTP request exactly as it arrived.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // raw request target: path and query as sent
    QByteArray path;   // target before "?", still percent-encoded
    QByteArray query;  // target after "?", raw
    HeaderList headers;
    QByteArray body;

    // First header of that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The query or a form body as decoded pairs, in order.
    QList<QPair<QString, QString>> queryItems() const;
    QList<QPair<QString, QString>> formItems() const;
    // The value of the first pair of that name in the query or the form body.
    QString param(const QString& name) const;
    // The parts of a multipart/form-data body in order; empty for any other
    // body or a malformed one.
    QList<MultipartPart> multipartParts() const;
    // A multipart body's text fields by name (file parts left out).
    QMap<QString, QString> multipartFields() const;
};

// Decodes "a=1&b=%20x" into pairs ("+" stays "+": the client sends %2B).
QList<QPair<QString, QString>> decodeForm(const QByteArray& encoded);

// An answer to one request.
struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json;charset=UTF-8";
    HeaderList headers; // extra headers, Set-Cookie among them

    // {ok, code, msg, data}; a field given as nullopt is left out.
    static Reply envelope(std::optional<bool> ok, std::optional<qint64> code,
                          std::optional<QString> msg,
                          const QJsonValue& data = QJsonValue::Undefined);
    static Reply success(const QJsonValue& data = QJsonValue::Null);
    static Reply failure(const QString& msg, qint64 code = 0);
    static Reply json(const QJsonValue& value, int status = 200);
    static Reply raw(int status, const QByteArray& body,
                     const QByteArray& contentType = "text/plain");

    Reply& withHeader(const QByteArray& name, const QByteArray& value);
    Reply& withCookie(const QByteArray& name, const QByteArray& value,
                      const QByteArray& attributes = "Path=/");
};

using Handler = std::function<Reply(const RecordedRequest&)>;

// Takes a request body piece by piece as it arrives, for routes that must not
// hold a body whole (uploads of hundreds of megabytes).
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual void consume(QByteArrayView bytes) = 0;
    // The body is complete; `request` is its head, with an empty body.
    virtual Reply finish(const RecordedRequest& request) = 0;
};
using BodySinkFactory = std::function<std::unique_ptr<BodySink>(const RecordedRequest& head)>;

// The local Zorq test server: an in-memory HTTP API on 127.0.0.1, over plain
// HTTP or over TLS. Every path is caught and recorded; tests register answers
// per path and can delay, fail or reset the Nth call of a path.
class FakeZorq : public QObject {
    Q_OBJECT
public:
    explicit FakeZorq(QObject* parent = nullptr);
    ~FakeZorq() override;

    // Listens on 127.0.0.1 at the given port (0: any free port).
    bool start(quint16 httpPort = 0);
    // Listens the same way but speaks HTTPS, presenting the configuration's
    // certificate and key (a test fixture: clients must be told to trust
    // it). Only before the server listens.
    bool startTls(const QSslConfiguration& configuration, quint16 httpsPort = 0);
    // The port listened on, whether plain or TLS.
    quint16 httpPort() const;
    // "http://127.0.0.1:<port>", or "https://…" when started with TLS.
    QUrl baseUrl() const;

    // Answers for a path (the path as sent, without query). A list answers
    // the calls in turn and then repeats its last entry.
    void setReply(const QString& path, const Reply& reply);
    void setReplies(const QString& path, const QList<Reply>& replies);
    void setHandler(const QString& path, Handler handler);
    void setDefaultReply(const Reply& reply);
    // Streams the bodies of a path (sent with a Content-Length) into a sink
    // made per request instead of buffering them; the recorded request keeps
    // an empty body. Faults apply to the sink's answer as to any other.
    void setStreamedHandler(const QString& path, BodySinkFactory factory);
    void clearRoutes();

    // Faults on the Nth call (1-based) of a path.
    void failNth(const QString& path, int n, int status, const QByteArray& body = {});
    // Ends the connection in the middle of the Nth answer.
    void resetNth(const QString& path, int n);
    void delayNth(const QString& path, int n, int milliseconds);
    // Answers the Nth call of a path with this reply (its cookies, status and
    // body), whatever the route would have said.
    void replyNth(const QString& path, int n, const Reply& reply);
    // Answers the Nth call with a chunked body that never ends: a JSON text
    // opened and never closed, written as fast as the client reads.
    void endlessNth(const QString& path, int n);
    // Answers the Nth call with a head that promises a long body, then one
    // byte of it every intervalMs.
    void trickleNth(const QString& path, int n, int intervalMs);

    // A Set-Cookie header added to every answer from now on.
    void addCookieToAll(const QByteArray& name, const QByteArray& value,
                        const QByteArray& attributes = "Path=/");

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QString& path) const;
    int callCount(const QString& path) const;
    void clearRequests();

Q_SIGNALS:
    void requestReceived(const fakezorq::RecordedRequest& request);
    // A request that no route and no default reply answered: it got a 404.
    void unrouted(const fakezorq::RecordedRequest& request);
    // The client closed the connection of an endless answer (endlessNth)
    // after the server had handed this many bytes of its body to the socket.
    void endlessAnswerEnded(const QString& path, qint64 bodyBytes);

private:
    Reply unroutedReply(const RecordedRequest& request);
    struct Fault {
        enum Kind { Fail, Reset, Delay, Replace, Endless, Trickle } kind = Fail;
        int status = 500;
        QByteArray body;
        std::optional<Reply> reply;
        int delayMs = 0;
    };
    struct Route {
        QList<Reply> replies;
        Handler handler;
        BodySinkFactory streamed;
        QHash<int, Fault> faults;
    };
    // A streamed body still arriving on a connection.
    struct Incoming {
        RecordedRequest head;
        std::unique_ptr<BodySink> sink;
        qint64 remaining = 0;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    // Starts streaming the body of the request whose head opens the buffer,
    // when its route streams; false when it does not.
    bool startStreamed(QTcpSocket* socket, QByteArray& buffer);
    // Feeds buffered bytes to the socket's sink; true when its body ended
    // and was answered.
    bool feedStreamed(QTcpSocket* socket, QByteArray& buffer);
    void dispatch(QTcpSocket* socket, const RecordedRequest& request,
                  std::optional<Reply> answered = std::nullopt);
    void writeReply(QTcpSocket* socket, const Reply& reply, bool keepAlive);
    void writeEndless(QTcpSocket* socket, const QString& path);
    static void writeTrickle(QTcpSocket* socket, int intervalMs);

    QTcpServer* m_server = nullptr;
    bool m_tls = false;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QTcpSocket*, std::shared_ptr<Incoming>> m_incoming;
    QHash<QString, Route> m_routes;
    QHash<QString, int> m_counts;
    std::optional<Reply> m_defaultReply;
    HeaderList m_globalHeaders;
    QList<RecordedRequest> m_requests;
};

} // namespace fakezorq
