// The download side of the HTTP client: packages, resources into memory and
// resources streamed to a file, each checked for a refusal dressed as a file.

#include "network/api_client.h"

#include "json/json_readers.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringDecoder>

#include <memory>

namespace kivo {
namespace {

bool okIsFalse(const QJsonValue& ok) {
    if (ok.isBool()) return !ok.toBool();
    return ok.isDouble() && ok.toDouble() == 0;
}

// The "msg" of a refusal, or the fallback.
QString refusalMessage(const QJsonObject& object, const QString& fallback) {
    return stringFlex(object.value(QLatin1StringView("msg"))).value_or(fallback);
}

// The leading bytes of a body as UTF-8 text; nothing when they are not
// UTF-8. A character cut by the byte limit is left out rather than failing
// the whole text: otherwise whether a refusal is recognised would depend on
// where its last character happens to fall.
std::optional<QString> utf8Prefix(const QByteArray& body, qsizetype limit) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(body.left(limit));
    if (decoder.hasError()) return {};
    return text;
}

// The package rules: the bytes, or the server's refusal as an error.
QByteArray checkedPackage(const APIClient::Answer& answer) {
    if (!answer.isHTTP) return answer.body;
    // Too short to hold the zip signature: no package, whatever its type says.
    if (answer.body.size() < 2) throw APIError::server(QStringLiteral("安装包下载失败"));
    const QByteArray& mime = answer.mimeType;
    if (!mime.contains("json") && !mime.contains("html") && !mime.contains("text"))
        return answer.body;
    const detail::ParsedBody parsed = detail::parseJsonBody(answer.body);
    if (parsed.error.isEmpty() && parsed.value.isObject()) {
        const QJsonObject object = parsed.value.toObject();
        if (okIsFalse(object.value(QLatin1StringView("ok"))))
            throw APIError::server(refusalMessage(object, QStringLiteral("下载失败")));
    }
    if (answer.body.startsWith("PK")) return answer.body;
    if (const auto head = utf8Prefix(answer.body, 200)) {
        if (head->contains(u"失败") || head->contains(u"不存在"))
            throw APIError::server(head->trimmed());
    }
    throw APIError::server(QStringLiteral("安装包下载失败"));
}

// How much of a file download is read back to look for a refusal.
constexpr qint64 kRefusalProbeBytes = 64 * 1024;

// The resource rules for an answer too large to be a refusal: only an error
// page is recognised, by its first bytes.
void checkedResourceHead(const APIClient::Answer& answer) {
    const QString head = utf8Prefix(answer.body, 32).value_or(QString()).trimmed();
    if (head.startsWith(u'<')) throw APIError::server(QStringLiteral("资源下载失败"));
}

// The resource rules: the bytes, unless they are a refusal or an error page.
QByteArray checkedResource(const APIClient::Answer& answer) {
    if (answer.body.size() < 2) return answer.body;
    const QString head = utf8Prefix(answer.body, 32).value_or(QString()).trimmed();
    if (head.startsWith(u'{') || head.startsWith(u'<')) {
        const detail::ParsedBody parsed = detail::parseJsonBody(answer.body);
        if (parsed.error.isEmpty() && parsed.value.isObject()) {
            const QJsonObject object = parsed.value.toObject();
            if (okIsFalse(object.value(QLatin1StringView("ok"))))
                throw APIError::server(refusalMessage(object, QStringLiteral("下载失败")));
        }
        if (head.startsWith(u'<')) throw APIError::server(QStringLiteral("资源下载失败"));
    }
    return answer.body;
}

// Only web addresses: a file or resource URL from a message must not make
// the client read local files.
void requireWebURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw APIError::invalidURL();
}

} // namespace

QCoro::Task<QByteArray> APIClient::downloadData(QString path, APIParams query, PathSuffix suffix) {
    APIRequest request = getRequest(path, query, suffix);
    request.kind = AnswerKind::package;
    const Answer answer = co_await send(std::move(request));
    co_return checkedPackage(answer);
}

QCoro::Task<QByteArray> APIClient::downloadResource(QUrl url, AnswerKind kind) {
    requireWebURL(url);
    APIRequest request;
    request.url = url;
    request.kind = kind;
    const Answer answer = co_await send(request);
    co_return checkedResource(answer);
}

QCoro::Task<> APIClient::downloadResourceToFile(QUrl url, QString filePath,
                                                std::optional<qint64> declaredBytes) {
    requireWebURL(url);
    APIRequest request;
    request.url = url;
    request.kind = AnswerKind::media;
    if (declaredBytes && *declaredBytes > 0)
        request.maxBytes = *declaredBytes + kDeclaredSizeAllowance;
    auto file = std::make_shared<QFile>(filePath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw APIError::network(file->errorString());
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::exception_ptr failure;
    try {
        auto exchanging = exchange(request, true, file.get());
        const Answer answer = co_await std::move(exchanging);
        if (!file->flush()) throw APIError::network(file->errorString());
        file->close();
        // A refusal is small and opens like JSON or markup: read it back
        // and apply the in-memory rules.
        QFile written(filePath);
        if (written.open(QIODevice::ReadOnly)) {
            Answer head = answer;
            head.body = written.read(kRefusalProbeBytes);
            if (written.size() <= kRefusalProbeBytes)
                checkedResource(head);
            else
                checkedResourceHead(head);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        file->close();
        QFile::remove(filePath);
        std::rethrow_exception(failure);
    }
}

} // namespace kivo
