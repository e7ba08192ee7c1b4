#pragma once

// The one HTTP client of the IM server's API.
//
// A catalogue operation is a few lines over the client and the combinators of
// network/api_request.h. Parameters are an APIParams map; the payload type is
// the template argument (AnyJSON, EmptyData or a record with a static decode):
//
//   QCoro::Task<> APIService::msgOper(qint64 chatlinkid, qint64 mid, MsgOper oper) {
//       const APIParams params{{"chatlinkid", chatlinkid}, {"mids", mid},
//                              {"oper", int(oper)}};
//       auto request = api::suffixFallback([params](PathSuffix suffix) {
//           return APIClient::shared().postJSON<EmptyData>("/chat/msgOper", params, suffix);
//       });
//       co_await std::move(request);
//   }
//
//   QCoro::Task<QList<Friend>> APIService::friends() {
//       const APIParams params{{"pageSize", 500}};
//       const AnyJSON data = co_await api::queryThenForm<AnyJSON>("/friend/list", params,
//                                                         PathSuffix::zorq);
//       QList<Friend> rows;
//       for (const QJsonObject& row : parseListJSON(data))
//           if (auto friendRow = Friend::from(row)) rows.append(*friendRow);
//       co_return rows;
//   }
//
// Build parameter maps and request tasks as locals before co_await: GCC 12
// rejects a braced list holding string literals inside a co_await expression
// ("array used as initializer"), and destroys a capturing lambda written
// inside a co_await expression twice.
//
// Raw answers (getDictionary, postJSONDictionary) give the whole object and
// never look at "ok", "code" or "msg"; api::queryThenFormDictionary is their
// two-step read. Every failure is thrown: APIError, or JSONReadError for a raw
// answer that is not JSON at all.
//
// Every answer is read within the bounds of its kind (network/read_limit.h):
// past its size cap or its deadline a request fails with APIError::network.
// Large answers are parsed and decoded on the thread pool; the result is
// delivered on the caller's thread.

#include "config/path_suffix.h"
#include "network/read_limit.h"
#include "util/api_error.h"
#include "json/api_response.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QIODevice;
class QNetworkAccessManager;

namespace kivo {

// Query items and form fields. Each value is sent as its plain text: text as
// it is, integers in decimal, Booleans as "true"/"false", other numbers in
// their shortest form that reads back the same ("2.0", "0.1").
using APIParams = QVariantMap;
// The text fields of a multipart upload.
using APIFields = QMap<QString, QString>;

// The file of a multipart upload: bytes in memory, or a file on disk that is
// streamed from the disk as the request goes out.
class UploadSource {
public:
    UploadSource() = default;
    UploadSource(QByteArray bytes)
        : m_bytes(std::move(bytes)) {} // NOLINT: implicit on purpose
    static UploadSource fromFile(const QString& path);

    bool isFile() const { return !m_path.isEmpty(); }
    const QByteArray& bytes() const { return m_bytes; }
    const QString& filePath() const { return m_path; }

private:
    QByteArray m_bytes;
    QString m_path;
};

// The multipart body of a prepared request.
struct MultipartBody {
    QByteArray boundary; // "Boundary-" + a new upper-case UUID
    APIFields fields;
    QString fileField;
    QString fileName;
    QString mimeType;
    UploadSource file;
};

// A prepared request. The common headers are added when it is sent, from the
// state of that moment, and only for the API and resource servers.
struct APIRequest {
    QByteArray method = "GET";
    QUrl url;
    QByteArray contentType; // none when empty
    QByteArray body;
    std::shared_ptr<const MultipartBody> multipart; // replaces body when set
    AnswerKind kind = AnswerKind::apiAnswer;        // the bounds of reading the answer
    qint64 maxBytes = 0; // when positive, a size bound below the kind's cap
};

class APIClient {
public:
    // The process's client, made on first use (on the main thread).
    static APIClient& shared();
    // A separate client, for tests. Lives on the thread that makes it.
    APIClient();
    ~APIClient();
    APIClient(const APIClient&) = delete;
    APIClient& operator=(const APIClient&) = delete;

    // Run on the main thread when an answer reports an expired login, before
    // the request fails with notLoggedIn. Several requests (or several
    // attempts of one fallback chain) may each run it.
    std::function<void()> onAuthExpired;

    // Typed requests: the envelope's data decoded as T.
    template <class T> QCoro::Task<T> get(QString path, APIParams query, PathSuffix suffix);
    // A form-encoded POST despite the name: no request here sends JSON.
    template <class T> QCoro::Task<T> postJSON(QString path, APIParams body, PathSuffix suffix);
    // The envelope's data handed to build, whose result is the answer. A
    // large answer is parsed and built on the thread pool in one step, so
    // that a long list costs the caller's thread nothing; build must be safe
    // to run on any thread.
    template <class Build>
    auto getBuilt(QString path, APIParams query, PathSuffix suffix, Build build)
        -> QCoro::Task<std::invoke_result_t<Build&, const AnyJSON&>>;
    template <class Build>
    auto postBuilt(QString path, APIParams body, PathSuffix suffix, Build build)
        -> QCoro::Task<std::invoke_result_t<Build&, const AnyJSON&>>;
    // Every caller names the file field "uploadFile".
    template <class T = AnyJSON>
    QCoro::Task<T> postMultipart(QString path, APIFields fields, QString fileField,
                                 QString fileName, QString mimeType, UploadSource fileData,
                                 PathSuffix suffix);
    // Sends a prepared request and applies the envelope rules.
    template <class T> QCoro::Task<T> perform(APIRequest request);
    template <class Build>
    auto performBuilt(APIRequest request, Build build)
        -> QCoro::Task<std::invoke_result_t<Build&, const AnyJSON&>>;

    // Raw requests: the whole answer object, envelope included.
    QCoro::Task<QJsonObject> getDictionary(QString path, APIParams query, PathSuffix suffix);
    QCoro::Task<QJsonObject> postJSONDictionary(QString path, APIParams body, PathSuffix suffix);

    // A package (zip) from an API path, with the server's refusals turned
    // into errors.
    QCoro::Task<QByteArray> downloadData(QString path, APIParams query, PathSuffix suffix);
    // A resource from an absolute http(s) URL, read into memory within the
    // bounds of its kind.
    QCoro::Task<QByteArray> downloadResource(QUrl url, AnswerKind kind = AnswerKind::image);
    // A resource (media, file) streamed into a new file at filePath (mode
    // 0600), within the media bounds and, when a size above 0 was declared
    // for it, within that size and kDeclaredSizeAllowance. On any failure
    // the file is removed.
    QCoro::Task<> downloadResourceToFile(QUrl url, QString filePath,
                                         std::optional<qint64> declaredBytes = std::nullopt);

    // The bounds of one kind of answer; tests shorten them.
    ReadLimit readLimit(AnswerKind kind) const;
    void setReadLimit(AnswerKind kind, ReadLimit limit);

    // The request builders behind get/postJSON/postMultipart. getRequest
    // throws invalidURL when the query cannot form a URL.
    static APIRequest getRequest(const QString& path, const APIParams& query, PathSuffix suffix);
    static APIRequest formRequest(const QString& path, const APIParams& body, PathSuffix suffix);
    static APIRequest multipartRequest(const QString& path, const APIFields& fields,
                                       const QString& fileField, const QString& fileName,
                                       const QString& mimeType, const UploadSource& fileData,
                                       PathSuffix suffix);

    // The parameters as "name=value&..." with every value percent-encoded
    // here: space as %20, "+" as %2B, "&" and "=" escaped.
    static QByteArray formURLEncodedBody(const APIParams& params);
    // A parameter value's plain text form.
    static QString plainText(const QVariant& value);

    // The device id under "kivo.device.imei": 32 upper-case hex digits, made
    // once and kept.
    static QString deviceId();

    // The manager behind the client, so that the application can give it the
    // shared URL cache.
    QNetworkAccessManager* networkManager() const;

    struct Answer {
        bool isHTTP = true;
        int status = 0;
        QByteArray mimeType; // lower-cased, without parameters
        QByteArray body;
    };
    // Sends a request (following redirects) and saves cookies. A transport
    // failure, an answer past its size cap or a request past its deadline
    // throws network; with checkStatus a status outside 200-299 throws
    // httpStatus. No redirect is followed that would re-send a body to
    // another origin or go from https to http.
    QCoro::Task<Answer> send(APIRequest request, bool checkStatus = true);

private:
    // send, with the final answer's body written to sink instead of
    // Answer::body when a sink is given.
    QCoro::Task<Answer> exchange(APIRequest request, bool checkStatus, QIODevice* sink);
    template <class T> T readEnvelope(const QByteArray& body);
    void runAuthExpired();

    struct Private;
    std::unique_ptr<Private> d;
};

namespace detail {

struct ParsedBody {
    QJsonValue value;
    QString error; // set when the body is not JSON
};
// Parses any JSON text, top-level scalars included.
ParsedBody parseJsonBody(const QByteArray& body);
// Why an object is no envelope (a key of the wrong type); "data" otherwise.
QString envelopeFailure(const QJsonObject& object);
// "ok" compared as a Boolean: true or the number 1.
bool okIsTrue(const QJsonValue& ok);

// Answers from this size on are parsed on the thread pool.
inline constexpr qsizetype kOffThreadBytes = 64 * 1024;

// Thrown by decodeEnvelope for an expired login: the client reacts to it on
// the caller's thread.
struct AuthExpired {};

// The envelope rules without side effects, so that they can run on any thread.
template <class T> T decodeEnvelope(const QByteArray& body);

template <class R> struct Outcome {
    std::optional<R> value;
    std::exception_ptr error;
};

// What a builder reads straight from an answer's text (its fromText), or
// nothing: for an answer it leaves to the envelope rules, and always for a
// builder that reads no text.
template <class Build>
auto builtFromText(Build& build, const QByteArray& body)
    -> std::optional<std::invoke_result_t<Build&, const AnyJSON&>> {
    if constexpr (requires { build.fromText(body); })
        return build.fromText(body);
    else
        return std::nullopt;
}

// Runs work on the thread pool and gives its result, or rethrows its
// exception, on the awaiting thread.
template <class F> auto offThread(F work) -> QCoro::Task<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    QFuture<Outcome<R>> future = QtConcurrent::run([work = std::move(work)]() mutable {
        Outcome<R> outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome<R> outcome = co_await future;
    if (outcome.error) std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

} // namespace detail

template <class T> QCoro::Task<T> APIClient::get(QString path, APIParams query, PathSuffix suffix) {
    co_return co_await perform<T>(getRequest(path, query, suffix));
}

template <class T>
QCoro::Task<T> APIClient::postJSON(QString path, APIParams body, PathSuffix suffix) {
    co_return co_await perform<T>(formRequest(path, body, suffix));
}

template <class T>
QCoro::Task<T> APIClient::postMultipart(QString path, APIFields fields, QString fileField,
                                        QString fileName, QString mimeType, UploadSource fileData,
                                        PathSuffix suffix) {
    co_return co_await perform<T>(
        multipartRequest(path, fields, fileField, fileName, mimeType, fileData, suffix));
}

template <class T> QCoro::Task<T> APIClient::perform(APIRequest request) {
    const Answer answer = co_await send(std::move(request));
    if (answer.body.size() < detail::kOffThreadBytes) co_return readEnvelope<T>(answer.body);
    auto decoding =
        detail::offThread([body = answer.body] { return detail::decodeEnvelope<T>(body); });
    try {
        co_return co_await std::move(decoding);
    } catch (const detail::AuthExpired&) {
    }
    runAuthExpired();
    throw APIError::notLoggedIn();
}

template <class Build>
auto APIClient::getBuilt(QString path, APIParams query, PathSuffix suffix, Build build)
    -> QCoro::Task<std::invoke_result_t<Build&, const AnyJSON&>> {
    co_return co_await performBuilt(getRequest(path, query, suffix), std::move(build));
}

template <class Build>
auto APIClient::postBuilt(QString path, APIParams body, PathSuffix suffix, Build build)
    -> QCoro::Task<std::invoke_result_t<Build&, const AnyJSON&>> {
    co_return co_await performBuilt(formRequest(path, body, suffix), std::move(build));
}

template <class Build>
auto APIClient::performBuilt(APIRequest request, Build build)
    -> QCoro::Task<std::invoke_result_t<Build&, const AnyJSON&>> {
    const Answer answer = co_await send(std::move(request));
    // A builder may read an answer in its usual form straight from the text;
    // anything else goes through the envelope rules.
    if (answer.body.size() < detail::kOffThreadBytes) {
        if (auto straight = detail::builtFromText(build, answer.body))
            co_return std::move(*straight);
        co_return build(readEnvelope<AnyJSON>(answer.body));
    }
    auto decoding = detail::offThread([body = answer.body, build = std::move(build)]() mutable {
        if (auto straight = detail::builtFromText(build, body)) return std::move(*straight);
        return build(detail::decodeEnvelope<AnyJSON>(body));
    });
    try {
        co_return co_await std::move(decoding);
    } catch (const detail::AuthExpired&) {
    }
    runAuthExpired();
    throw APIError::notLoggedIn();
}

template <class T> T APIClient::readEnvelope(const QByteArray& body) {
    try {
        return detail::decodeEnvelope<T>(body);
    } catch (const detail::AuthExpired&) {
        runAuthExpired();
        throw APIError::notLoggedIn();
    }
}

template <class T> T detail::decodeEnvelope(const QByteArray& body) {
    constexpr bool kEmpty = std::is_same_v<T, EmptyData>;
    constexpr bool kAny = std::is_same_v<T, AnyJSON>;
    const detail::ParsedBody parsed = detail::parseJsonBody(body);
    QString failure = parsed.error;
    if (failure.isEmpty() && !parsed.value.isObject())
        failure = QStringLiteral("the answer is not a JSON object");
    if (failure.isEmpty()) {
        const QJsonObject object = parsed.value.toObject();
        if (auto envelope = APIResponse<T>::decode(object)) {
            if (envelope->isAuthExpired()) throw AuthExpired{};
            if (envelope->ok == true) {
                if constexpr (kEmpty) {
                    return EmptyData{};
                } else if constexpr (kAny) {
                    return envelope->data.value_or(QJsonValue(QJsonValue::Null));
                } else {
                    if (envelope->data) return std::move(*envelope->data);
                }
            }
            throw APIError::server(envelope->msg.value_or(QStringLiteral("请求失败")));
        }
        failure = detail::envelopeFailure(object);
    }
    // A body that is no strict envelope still counts when it says "ok" and the
    // caller wants no record.
    if constexpr (kEmpty || kAny) {
        if (parsed.error.isEmpty() && parsed.value.isObject()) {
            const QJsonObject object = parsed.value.toObject();
            if (detail::okIsTrue(object.value(QLatin1StringView("ok")))) {
                if constexpr (kEmpty)
                    return EmptyData{};
                else
                    return object.contains(QLatin1StringView("data"))
                               ? object.value(QLatin1StringView("data"))
                               : QJsonValue(QJsonValue::Null);
            }
        }
    }
    throw APIError::decode(failure);
}

} // namespace kivo
