#include "network/api_client.h"

#include "config/app_config.h"
#include "network/cookie_store.h"
#include "network/server_headers.h"
#include "settings/user_defaults.h"
#include "util/byte_append.h"
#include "json/json_readers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>

#include <QCoroTimer>
#include <QUuid>

#include <qcoro/qcoronetworkreply.h>

#include <array>
#include <chrono>

namespace kivo {

namespace {

constexpr int kTimeoutMs = 60000;
constexpr int kMaxRedirects = 10;
// How much of an answer a reply may hold unread. Without a bound the network
// thread keeps reading whatever the server sends while this thread is busy,
// and the body grows far past its cap before the next readyRead is handled.
constexpr qint64 kReadBufferBytes = 256 * 1024;
// How much of an answer one turn of the event loop moves into its body; the
// rest waits for the next turn, so that a long answer never holds the
// window up for longer than a short copy. It is read in pieces small enough
// for the allocator to reuse the same memory for each, instead of mapping
// fresh pages for every piece.
constexpr qint64 kDrainPerTurnBytes = 128 * 1024;
constexpr qint64 kDrainPieceBytes = 64 * 1024;
const QString kDeviceIdKey = QStringLiteral("kivo.device.imei");

// Characters that a query may carry as they stand, besides the unreserved
// ones. "&", "=", "+" and "#" are not among them: each would change how the
// server splits or decodes the pairs.
const QByteArray kQueryKeep = "!$'()*,/:;?@";

QByteArray encodeComponent(const QString& text) {
    return text.toUtf8().toPercentEncoding(kQueryKeep);
}

// Multipart names and file names sit inside double quotes: escape what would
// end the quote or the header line, as browsers do.
QByteArray quotedName(const QString& name) {
    QByteArray bytes = name.toUtf8();
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

using ServerHeaders::isRedirectStatus;
using ServerHeaders::sameOrigin;

QNetworkRequest networkRequest(const QUrl& url, const QByteArray& contentType) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    // Redirects are followed here, so that each hop gets the headers of its
    // own origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    if (!contentType.isEmpty()) request.setRawHeader("Content-Type", contentType);
    ServerHeaders::apply(request, ServerHeaders::CookieScope::serverOrigins);
    return request;
}

QHttpMultiPart* multipartBody(const MultipartBody& body) {
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multipart->setBoundary(body.boundary);
    for (auto it = body.fields.cbegin(); it != body.fields.cend(); ++it) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=" + quotedName(it.key()));
        part.setBody(it.value().toUtf8());
        multipart->append(part);
    }
    QHttpPart filePart;
    filePart.setRawHeader("Content-Disposition", "form-data; name=" + quotedName(body.fileField) +
                                                     "; filename=" + quotedName(body.fileName));
    filePart.setRawHeader("Content-Type", body.mimeType.toUtf8());
    if (body.file.isFile()) {
        auto* file = new QFile(body.file.filePath(), multipart);
        if (!file->open(QIODevice::ReadOnly)) {
            const QString error = file->errorString();
            delete multipart;
            throw APIError::network(error);
        }
        filePart.setBodyDevice(file);
    } else {
        filePart.setBody(body.file.bytes());
    }
    multipart->append(filePart);
    return multipart;
}

constexpr std::array kAnswerKinds{AnswerKind::apiAnswer, AnswerKind::upload, AnswerKind::image,
                                  AnswerKind::media, AnswerKind::package};

// The reading of one answer: what arrived so far and why it was cut short.
// Shared with the reply's signal handlers, which may outlive the coroutine.
struct Reading {
    qint64 maxBytes = 0;
    QIODevice* sink = nullptr; // the final answer's body goes here when set
    QByteArray body;
    qint64 received = 0;
    bool tooLarge = false;
    bool timedOut = false;
    bool drainScheduled = false;
    QString sinkError;
};

bool isRedirectReply(const QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && isRedirectStatus(status.toInt());
}

// Moves what the reply holds into the reading, up to one turn's share, and
// stops the reply once the answer passes its cap or cannot be stored. True
// when more is waiting.
bool drain(QNetworkReply* reply, Reading& reading) {
    if (reading.tooLarge || !reading.sinkError.isEmpty()) return false;
    // A redirect's own body is counted but never kept.
    const bool keep = !isRedirectReply(reply);
    qint64 moved = 0;
    while (reply->bytesAvailable() > 0) {
        if (moved >= kDrainPerTurnBytes) return true;
        const QByteArray chunk =
            reply->read(std::min<qint64>(reply->bytesAvailable(), kDrainPieceBytes));
        moved += chunk.size();
        reading.received += chunk.size();
        if (reading.received > reading.maxBytes) {
            reading.tooLarge = true;
            reply->abort();
            return false;
        }
        if (!keep) continue;
        if (!reading.sink) {
            appendGrowing(reading.body, chunk);
        } else if (reading.sink->write(chunk) != chunk.size()) {
            reading.sinkError = reading.sink->errorString();
            reply->abort();
            return false;
        }
    }
    return false;
}

// Drains on this turn and, while more is waiting, on the next ones.
void drainInTurns(QNetworkReply* reply, const std::shared_ptr<Reading>& reading) {
    if (reading->drainScheduled || !drain(reply, *reading)) return;
    reading->drainScheduled = true;
    QTimer::singleShot(0, reply, [reply, reading] {
        reading->drainScheduled = false;
        drainInTurns(reply, reading);
    });
}

// An announced length past the cap fails before any byte is read.
void checkAnnouncedLength(QNetworkReply* reply, Reading& reading) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > reading.maxBytes && !isRedirectReply(reply)) {
        reading.tooLarge = true;
        reply->abort();
        return;
    }
    // A long answer is kept in one block of its announced size: growing it
    // step by step would copy what arrived so far each time.
    if (length.isValid() && !reading.sink && reading.body.isEmpty() && !isRedirectReply(reply))
        reading.body.reserve(qsizetype(length.toLongLong()));
}

QString sizeText(qint64 bytes) {
    constexpr qint64 kMiB = 1024 * 1024;
    return bytes % kMiB == 0 ? QString::number(bytes / kMiB) + QStringLiteral(" MiB")
                             : QString::number(bytes) + QStringLiteral(" 字节");
}

// The transport failures this client words itself; the user reads them
// after what failed ("会话列表加载失败：…").
const QString kRequestTimedOutText = QStringLiteral("请求超时");
const QString kRequestCanceledText = QStringLiteral("请求已取消");
QString tooLargeText(qint64 maxBytes) {
    return QStringLiteral("服务器返回的内容超过 %1").arg(sizeText(maxBytes));
}

// Whether following a redirect would hand the request to a place it must not
// go: a body re-sent to another origin, or anything from https to plain http.
QString refusedRedirect(const APIRequest& request, const QUrl& target, bool keepsBody) {
    if (request.url.scheme().toLower() == u"https" && target.scheme().toLower() == u"http")
        return QStringLiteral("已拒绝从 https 转到 http 的重定向");
    if (keepsBody && !sameOrigin(request.url, target))
        return QStringLiteral("已拒绝会把请求内容转发到其他站点的重定向");
    return {};
}

} // namespace

struct APIClient::Private {
    std::unique_ptr<QNetworkAccessManager> manager;
    std::array<ReadLimit, kAnswerKinds.size()> limits{};
};

UploadSource UploadSource::fromFile(const QString& path) {
    UploadSource source;
    source.m_path = path;
    return source;
}

APIClient& APIClient::shared() {
    // Never destroyed: coroutines may still hold it while the process ends.
    static APIClient* instance = new APIClient;
    return *instance;
}

APIClient::APIClient()
    : d(std::make_unique<Private>()) {
    d->manager = std::make_unique<QNetworkAccessManager>();
    d->manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    for (const AnswerKind kind : kAnswerKinds)
        d->limits[static_cast<size_t>(kind)] = defaultReadLimit(kind);
    SharedCookieJar* jar = CookieStore::shared().cookieStorage();
    QObject* owner = jar->parent();
    d->manager->setCookieJar(jar);
    jar->setParent(owner); // shared by every client: not the manager's to delete
}

APIClient::~APIClient() = default;

QNetworkAccessManager* APIClient::networkManager() const {
    return d->manager.get();
}

ReadLimit APIClient::readLimit(AnswerKind kind) const {
    return d->limits[static_cast<size_t>(kind)];
}

void APIClient::setReadLimit(AnswerKind kind, ReadLimit limit) {
    d->limits[static_cast<size_t>(kind)] = limit;
}

QString APIClient::deviceId() {
    // One lock around read-or-create, so that requests starting together
    // never make two ids.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QString id = UserDefaults::stringValue(kDeviceIdKey);
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().remove(u'-');
        UserDefaults::setValue(kDeviceIdKey, id);
    }
    return id;
}

QString APIClient::plainText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
        bool plainDigits = !text.isEmpty();
        for (const QChar c : text)
            if (!c.isDigit() && c != u'-') plainDigits = false;
        if (plainDigits) text += QStringLiteral(".0");
        return text;
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::QJsonValue: {
        const QJsonValue json = value.toJsonValue();
        if (json.isBool() || json.isString()) return plainText(json.toVariant());
        if (json.isDouble())
            return isIntegral(json) ? QString::number(json.toInteger())
                                    : plainText(json.toDouble());
        return {};
    }
    default:
        return value.toString();
    }
}

QByteArray APIClient::formURLEncodedBody(const APIParams& params) {
    QByteArray body;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        if (!body.isEmpty()) body += '&';
        body += encodeComponent(it.key()) + '=' + encodeComponent(plainText(it.value()));
    }
    return body;
}

APIRequest APIClient::getRequest(const QString& path, const APIParams& query, PathSuffix suffix) {
    const QUrl base = AppConfig::apiURL(path, suffix);
    if (!base.isValid()) throw APIError::invalidURL();
    APIRequest request;
    request.url = base;
    if (!query.isEmpty()) {
        // Built from our own encoding: QUrlQuery would leave "+" raw.
        QUrl url = base;
        url.setQuery(QString::fromLatin1(formURLEncodedBody(query)), QUrl::StrictMode);
        if (!url.isValid()) throw APIError::invalidURL();
        request.url = url;
    }
    return request;
}

APIRequest APIClient::formRequest(const QString& path, const APIParams& body, PathSuffix suffix) {
    APIRequest request;
    request.method = "POST";
    request.url = AppConfig::apiURL(path, suffix);
    request.contentType = "application/x-www-form-urlencoded; charset=UTF-8";
    request.body = formURLEncodedBody(body);
    return request;
}

APIRequest APIClient::multipartRequest(const QString& path, const APIFields& fields,
                                       const QString& fileField, const QString& fileName,
                                       const QString& mimeType, const UploadSource& fileData,
                                       PathSuffix suffix) {
    auto body = std::make_shared<MultipartBody>();
    body->boundary =
        "Boundary-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    body->fields = fields;
    body->fileField = fileField;
    body->fileName = fileName;
    body->mimeType = mimeType;
    body->file = fileData;
    APIRequest request;
    request.method = "POST";
    request.url = AppConfig::apiURL(path, suffix);
    request.contentType = "multipart/form-data; boundary=" + body->boundary;
    request.multipart = std::move(body);
    request.kind = AnswerKind::upload;
    return request;
}

QCoro::Task<APIClient::Answer> APIClient::send(APIRequest request, bool checkStatus) {
    co_return co_await exchange(std::move(request), checkStatus, nullptr);
}

QCoro::Task<APIClient::Answer> APIClient::exchange(APIRequest request, bool checkStatus,
                                                   QIODevice* sink) {
    ReadLimit limit = readLimit(request.kind);
    if (request.maxBytes > 0) limit.maxBytes = std::min(limit.maxBytes, request.maxBytes);
    const QDeadlineTimer deadline(limit.deadline);
    for (int hop = 0;; ++hop) {
        if (deadline.hasExpired()) throw APIError::network(kRequestTimedOutText);
        const QNetworkRequest networkRequest =
            kivo::networkRequest(request.url, request.contentType);
        QNetworkReply* sent = nullptr;
        if (request.multipart) {
            QHttpMultiPart* multipart = multipartBody(*request.multipart);
            sent = d->manager->post(networkRequest, multipart);
            multipart->setParent(sent);
        } else if (request.method == "GET") {
            sent = d->manager->get(networkRequest);
        } else {
            sent = d->manager->sendCustomRequest(networkRequest, request.method, request.body);
        }
        sent->setReadBufferSize(kReadBufferBytes);
        auto reading = std::make_shared<Reading>();
        reading->maxBytes = limit.maxBytes;
        reading->sink = sink;
        QObject::connect(sent, &QNetworkReply::metaDataChanged, sent,
                         [sent, reading] { checkAnnouncedLength(sent, *reading); });
        QObject::connect(sent, &QNetworkReply::readyRead, sent,
                         [sent, reading] { drainInTurns(sent, reading); });
        auto* timer = new QTimer(sent);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, sent, [sent, reading] {
            reading->timedOut = true;
            sent->abort();
        });
        timer->start(std::chrono::milliseconds(deadline.remainingTime()));

        QPointer<QNetworkReply> reply(sent);
        co_await qCoro(sent).waitForFinished();
        if (!reply) throw APIError::network(kRequestCanceledText);
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
            reply.data(), [](QNetworkReply* r) { r->deleteLater(); });
        timer->stop();
        // What is left is read a turn's share at a time.
        while (drain(reply, *reading)) {
            QCoro::Task<> nextTurn = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await std::move(nextTurn);
            if (!reply) {
                owner.release(); // gone with its manager
                throw APIError::network(kRequestCanceledText);
            }
        }
        if (reading->tooLarge) throw APIError::network(tooLargeText(limit.maxBytes));
        if (reading->timedOut) throw APIError::network(kRequestTimedOutText);
        if (!reading->sinkError.isEmpty()) throw APIError::network(reading->sinkError);

        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        // Errors below 200 are the transport's (connection, time-out, TLS,
        // proxy); the others are HTTP statuses, which are judged here.
        if (error != QNetworkReply::NoError && (!statusAttribute.isValid() || error < 200))
            throw APIError::network(reply->errorString());

        Answer answer;
        answer.isHTTP = statusAttribute.isValid();
        answer.status = statusAttribute.toInt();
        const QByteArray location = reply->rawHeader("Location");
        if (answer.isHTTP && isRedirectStatus(answer.status) && !location.isEmpty()) {
            if (hop >= kMaxRedirects) throw APIError::network(QStringLiteral("重定向次数过多"));
            const QUrl target = request.url.resolved(QUrl::fromEncoded(location));
            const QString scheme = target.scheme().toLower();
            if (!target.isValid() || (scheme != u"http" && scheme != u"https"))
                throw APIError::network(QStringLiteral("无效的重定向地址"));
            const bool toGet =
                answer.status == 303 ||
                ((answer.status == 301 || answer.status == 302) && request.method == "POST");
            const bool keepsBody = !toGet && request.method != "GET" && request.method != "HEAD";
            if (const QString refusal = refusedRedirect(request, target, keepsBody);
                !refusal.isEmpty())
                throw APIError::network(refusal);
            request.url = target;
            if (toGet) {
                request.method = "GET";
                request.body.clear();
                request.contentType.clear();
                request.multipart.reset();
            }
            continue;
        }

        answer.mimeType = reply->header(QNetworkRequest::ContentTypeHeader)
                              .toString()
                              .section(u';', 0, 0)
                              .trimmed()
                              .toLower()
                              .toLatin1();
        answer.body = std::move(reading->body);
        if (answer.isHTTP) {
            // Before the status: an error answer may carry a renewed session.
            CookieStore::shared().saveFromHTTPCookieStorage(AppConfig::apiBaseURL());
            if (checkStatus && (answer.status < 200 || answer.status > 299))
                throw APIError::httpStatus(answer.status);
        }
        co_return answer;
    }
}

void APIClient::runAuthExpired() {
    if (!onAuthExpired) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        onAuthExpired();
    else
        QMetaObject::invokeMethod(app, onAuthExpired, Qt::BlockingQueuedConnection);
}

namespace {

QJsonObject rawObject(const QByteArray& body) {
    const detail::ParsedBody parsed = detail::parseJsonBody(body);
    if (!parsed.error.isEmpty()) throw JSONReadError(parsed.error);
    if (!parsed.value.isObject()) throw APIError::server(QStringLiteral("响应不是 JSON 对象"));
    return parsed.value.toObject();
}

} // namespace

QCoro::Task<QJsonObject> APIClient::getDictionary(QString path, APIParams query,
                                                  PathSuffix suffix) {
    const Answer answer = co_await send(getRequest(path, query, suffix));
    if (answer.body.size() < detail::kOffThreadBytes) co_return rawObject(answer.body);
    auto parsing = detail::offThread([body = answer.body] { return rawObject(body); });
    co_return co_await std::move(parsing);
}

QCoro::Task<QJsonObject> APIClient::postJSONDictionary(QString path, APIParams body,
                                                       PathSuffix suffix) {
    const Answer answer = co_await send(formRequest(path, body, suffix));
    if (answer.body.size() < detail::kOffThreadBytes) co_return rawObject(answer.body);
    auto parsing = detail::offThread([body = answer.body] { return rawObject(body); });
    co_return co_await std::move(parsing);
}

namespace detail {

ParsedBody parseJsonBody(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject()) return {document.object(), {}};
        if (document.isArray()) return {document.array(), {}};
    }
    // A lone scalar ("42", "\"text\"", "null") is JSON too.
    QJsonParseError wrappedError{};
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + body + ']', &wrappedError);
    if (wrappedError.error == QJsonParseError::NoError && wrapped.isArray() &&
        wrapped.array().size() == 1)
        return {wrapped.array().first(), {}};
    const QString reason = error.error == QJsonParseError::NoError ? QStringLiteral("empty answer")
                                                                   : error.errorString();
    return {QJsonValue(), reason + QStringLiteral(" (offset %1)").arg(error.offset)};
}

QString envelopeFailure(const QJsonObject& object) {
    const auto present = [&](const char* key) {
        const QJsonValue v = object.value(QLatin1StringView(key));
        return !v.isUndefined() && !v.isNull();
    };
    if (present("ok") && !object.value(QLatin1StringView("ok")).isBool())
        return QStringLiteral("\"ok\" is not a Boolean");
    if (present("code") && !isIntegral(object.value(QLatin1StringView("code"))))
        return QStringLiteral("\"code\" is not an integer");
    if (present("msg") && !object.value(QLatin1StringView("msg")).isString())
        return QStringLiteral("\"msg\" is not a string");
    return QStringLiteral("\"data\" does not have the expected form");
}

bool okIsTrue(const QJsonValue& ok) {
    return booleanValue(ok).value_or(false);
}

} // namespace detail

} // namespace kivo
