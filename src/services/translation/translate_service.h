#pragma once

#include "settings/translate_credentials.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace kivo {

// Translates one text through the outside machine-translation service, with
// a client-credentials token that is reused until a minute before it
// expires, and an in-memory cache of every translation made during the run.
// Lives on the main thread; calls that wait on the network do not block one
// another.
//
// Failures are thrown: APIError (invalidURL, server with the texts below,
// network for a transport failure) or JSONReadError for an answer that is
// not JSON.
class TranslateService : public QObject {
    Q_OBJECT
public:
    // Both endpoints live on this host unless the setting names another.
    static inline const QString kDefaultEndpoint =
        QString::fromLatin1(TranslateCredentials::kBuiltInEndpoint);
    static constexpr const char* kTokenPath = "/oauth/2.0/token";
    static constexpr const char* kTranslatePath = "/rpc/2.0/mt/texttrans/v1";
    static constexpr int kTranslateTimeoutMs = 60'000;
    static constexpr qint64 kDefaultTokenLifetime = 2'592'000; // 30 days, in seconds
    static constexpr qint64 kTokenMargin = 60;                 // seconds
    static constexpr qint64 kMaxAnswerBytes = 1'048'576;

    using Clock = std::function<QDateTime()>;

    // The process-wide instance, made on first use on the main thread.
    static TranslateService& shared();

    // endpoint: the service's base URL; without one, the address setting
    // (TranslateCredentials::endpoint) as it stands at each request. It must
    // be https; plain http is accepted only on a loopback host, for a local
    // test server.
    explicit TranslateService(std::optional<QUrl> endpoint = std::nullopt, Clock clock = {},
                              QObject* parent = nullptr);
    ~TranslateService() override;

    // The text in language `to`; from and to are the service's own codes.
    QCoro::Task<QString> translate(QString text, QString from, QString to);

    // "text|from|to"
    static QString cacheKey(const QString& text, const QString& from, const QString& to);

private:
    QCoro::Task<QString> accessToken();
    QUrl endpointURL(const char* path) const;
    QDateTime now() const;
    QNetworkAccessManager* network();

    std::optional<QUrl> m_endpoint;
    Clock m_clock;
    std::optional<QString> m_token;
    QDateTime m_tokenExpireAt;
    QHash<QString, QString> m_cache;
    QNetworkAccessManager* m_network = nullptr;
};

} // namespace kivo
