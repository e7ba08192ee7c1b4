/*
 * Translates text through a remote service using two kinds of request: a token request that
 * carries the client credentials in its query, and a JSON POST that carries the text with that
 * token as access_token. accessToken() caches the token with its expiry, and translate() caches
 * each result under cacheKey. Both build their URLs through endpointURL, which refuses any base
 * that is neither https nor loopback http. receive() turns a finished reply into a status and a
 * body, and translationFrom() pulls the translated string out of that body.
 */
#include "services/translation/translate_service.h"

#include "json/json_readers.h"
#include "network/api_client.h"
#include "services/http/reply_size_limit.h"
#include "settings/translate_credentials.h"
#include "util/api_error.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrlQuery>

#include <memory>

namespace kivo {

namespace {

// isHTTP says whether the reply carried an HTTP status; without one, status stays 0.
struct Answer {
    bool isHTTP = false;
    int status = 0;
    QByteArray body;
};

bool isLoopbackHost(const QString& host) {
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Waits for the reply and takes its body; a transport failure (not an HTTP
// status) is thrown as it came.
QCoro::Task<Answer> receive(QNetworkReply* sent) {
    // The reply is deleted later on every way out of this function, including the throws below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        sent, [](QNetworkReply* r) { r->deleteLater(); });
    const auto body = limitReplySize(sent, TranslateService::kMaxAnswerBytes);
    co_await qCoro(sent).waitForFinished();
    // This is checked first, so an answer cut off at kMaxAnswerBytes is never parsed.
    if (body->exceeded) throw APIError::network(QStringLiteral("响应过大"));
    const QVariant status = sent->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = sent->error();
    // Qt's error codes below 200 are connection and proxy failures. A higher code that comes with
    // an HTTP status, as for a 404 or 500 answer, is returned as an answer so that the caller can
    // judge the status.
    if (error != QNetworkReply::NoError && (!status.isValid() || error < 200))
        throw APIError::network(sent->errorString());
    co_return Answer{status.isValid(), status.toInt(), body->bytes};
}

QJsonValue parsedOrThrow(const QByteArray& body) {
    const detail::ParsedBody parsed = detail::parseJsonBody(body);
    if (!parsed.error.isEmpty()) throw JSONReadError(parsed.error);
    return parsed.value;
}

// "dst" of the first element of "trans_result" in the object, when all of
// it is there with the right types.
std::optional<QString> firstDestination(const QJsonObject& holder) {
    const QJsonValue results = field(holder, "trans_result");
    if (!results.isArray() || results.toArray().isEmpty()) return {};
    const QJsonValue first = results.toArray().first();
    if (!first.isObject()) return {};
    const QJsonValue dst = field(first.toObject(), "dst");
    if (!dst.isString()) return {};
    return dst.toString();
}

// Looks in three places, in this order: a non-empty "error_msg" is thrown as the server's text,
// then result.trans_result[0].dst is tried, then trans_result[0].dst at the top level. For
// {"result":{"trans_result":[{"dst":"Hello"}]}} the result is "Hello"; an object with none of
// these throws.
QString translationFrom(const QByteArray& body) {
    const QJsonValue parsed = parsedOrThrow(body);
    if (!parsed.isObject()) throw APIError::server(QStringLiteral("翻译结果解析失败"));
    const QJsonObject object = parsed.toObject();
    const QJsonValue errorMessage = field(object, "error_msg");
    if (errorMessage.isString() && !errorMessage.toString().isEmpty())
        throw APIError::server(errorMessage.toString());
    const QJsonValue result = field(object, "result");
    if (result.isObject()) {
        if (auto text = firstDestination(result.toObject())) return *text;
    }
    if (auto text = firstDestination(object)) return *text;
    throw APIError::server(QStringLiteral("无翻译结果"));
}

} // namespace

// Made with no fixed endpoint, so every request reads the endpoint setting as it stands at that
// moment.
TranslateService& TranslateService::shared() {
    static TranslateService* const instance =
        new TranslateService(std::nullopt, {}, QCoreApplication::instance());
    return *instance;
}

TranslateService::TranslateService(std::optional<QUrl> endpoint, Clock clock, QObject* parent)
    : QObject(parent)
    , m_endpoint(std::move(endpoint))
    , m_clock(std::move(clock))
    , m_tokenExpireAt(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)) {
}

TranslateService::~TranslateService() = default;

QString TranslateService::cacheKey(const QString& text, const QString& from, const QString& to) {
    return text + u'|' + from + u'|' + to;
}

QDateTime TranslateService::now() const {
    // Uses the injected clock when one was given, else the current UTC time; token expiry is
    // measured against this value.
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

QNetworkAccessManager* TranslateService::network() {
    // Made on the first request and owned by the service.
    if (!m_network) m_network = new QNetworkAccessManager(this);
    return m_network;
}

// The endpoint with the path, or an invalid URL when the base may not be
// used: only https, or http to a loopback host for a local test server.
QUrl TranslateService::endpointURL(const char* path) const {
    const QUrl endpoint = m_endpoint.value_or(QUrl(TranslateCredentials::endpoint()));
    const QString scheme = endpoint.scheme().toLower();
    const bool allowed =
        scheme == u"https" || (scheme == u"http" && isLoopbackHost(endpoint.host()));
    if (!endpoint.isValid() || endpoint.host().isEmpty() || !allowed) return {};
    QUrl url = endpoint;
    url.setPath(QString::fromLatin1(path));
    return url;
}

QCoro::Task<QString> TranslateService::translate(QString text, QString from, QString to) {
    const QString key = cacheKey(text, from, to);
    // The key uses the untrimmed text, so "Hi" and " Hi" are cached separately.
    if (const auto hit = m_cache.constFind(key); hit != m_cache.cend()) co_return *hit;
    const QString trimmed = text.trimmed();
    // Text that is only whitespace comes back as given, with no token, no request and no cache
    // entry.
    if (trimmed.isEmpty()) co_return text;

    const QPointer<TranslateService> self(this);
    QCoro::Task<QString> tokenTask = accessToken();
    const QString token = co_await std::move(tokenTask);
    // Once the service is gone its members may not be touched, so the call ends as a failed
    // request.
    if (!self) throw APIError::server(QStringLiteral("翻译请求失败"));

    QUrl url = endpointURL(kTranslatePath);
    if (!url.isValid()) throw APIError::invalidURL();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("access_token"),
                       QString::fromUtf8(QUrl::toPercentEncoding(token)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    // Setting a query in StrictMode leaves the URL invalid when the query holds disallowed
    // characters, hence the second check.
    if (!url.isValid()) throw APIError::invalidURL();

    QNetworkRequest request(url);
    request.setTransferTimeout(kTranslateTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QJsonObject body{
        {QStringLiteral("q"), trimmed}, {QStringLiteral("from"), from}, {QStringLiteral("to"), to}};
    QCoro::Task<Answer> sending =
        receive(network()->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    const Answer answer = co_await std::move(sending);
    if (!self) throw APIError::server(QStringLiteral("翻译请求失败"));
    // The body of a non-2xx answer is not read; its status alone fails the call.
    if (!answer.isHTTP || answer.status < 200 || answer.status > 299)
        throw APIError::server(QStringLiteral("翻译请求失败"));

    const QString translation = translationFrom(answer.body);
    // Only successful translations are cached; a thrown failure leaves no entry, so the next call
    // tries again.
    m_cache.insert(key, translation);
    co_return translation;
}

QCoro::Task<QString> TranslateService::accessToken() {
    // A held token is reused until m_tokenExpireAt; past that time, or with no token held, a new
    // one is fetched.
    if (m_token && now() < m_tokenExpireAt) co_return *m_token;

    QUrl url = endpointURL(kTokenPath);
    if (!url.isValid()) throw APIError::invalidURL();
    // Every value percent-encoded here: a "+" in a secret must not turn into
    // a space on the way.
    const auto item = [](const char* name, const QString& value) {
        return QString::fromLatin1(name) + u'=' + QString::fromUtf8(QUrl::toPercentEncoding(value));
    };
    const QString query = item("grant_type", QStringLiteral("client_credentials")) + u'&' +
                          item("client_id", TranslateCredentials::clientId()) + u'&' +
                          item("client_secret", TranslateCredentials::clientSecret());
    url.setQuery(query, QUrl::StrictMode);
    if (!url.isValid()) throw APIError::invalidURL();

    const QPointer<TranslateService> self(this);
    QCoro::Task<Answer> sending = receive(network()->get(QNetworkRequest(url)));
    const Answer answer = co_await std::move(sending);
    // The HTTP status is not checked here: an error answer fails either as non-JSON or as a body
    // without "access_token".
    const QJsonValue parsed = parsedOrThrow(answer.body);
    const QJsonValue token = parsed.isObject() ? field(parsed.toObject(), "access_token")
                                               : QJsonValue(QJsonValue::Undefined);
    if (!token.isString()) throw APIError::server(QStringLiteral("获取翻译 Token 失败"));

    const QJsonValue expiresIn = field(parsed.toObject(), "expires_in");
    // An integer "expires_in" is taken as seconds; otherwise the 30-day default applies. For
    // example, expires_in 3600 keeps the token for 3540 s, so it is dropped kTokenMargin before
    // the service's own expiry.
    const qint64 lifetime = isIntegral(expiresIn) ? expiresIn.toInteger() : kDefaultTokenLifetime;
    // The token is stored only while the service still exists, but the caller receives it either
    // way.
    if (self) {
        m_token = token.toString();
        m_tokenExpireAt = now().addSecs(lifetime - kTokenMargin);
    }
    co_return token.toString();
}

} // namespace kivo
