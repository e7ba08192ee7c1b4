#include "services/avatars/picture_download.h"

#include "network/server_headers.h"
#include "services/http/reply_size_limit.h"

#include <QCoroNetworkReply>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <chrono>

namespace kivo::PictureDownload {

bool isWebURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QCoro::Task<QByteArray> fetch(QPointer<QNetworkAccessManager> network, QUrl url, ReadLimit limit,
                              std::function<void()> onRequest) {
    const QDeadlineTimer deadline(limit.deadline);
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        if (!network || !isWebURL(url) || deadline.hasExpired()) co_return QByteArray();
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::PreferCache);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(kTransferTimeoutMs);
        request.setRawHeader("Accept", "image/*");
        ServerHeaders::apply(request, ServerHeaders::CookieScope::serverOrigins);
        QNetworkReply* reply = network->get(request);
        if (onRequest) onRequest();
        // Past its size or its time the answer is cut off, never held.
        const auto body = limitReplySize(reply, limit.maxBytes);
        // The reply owns its time bound: a bound that outlived a finished
        // reply would wait out the whole deadline for nothing.
        auto* bound = new QTimer(reply);
        bound->setSingleShot(true);
        QObject::connect(bound, &QTimer::timeout, reply, &QNetworkReply::abort);
        bound->start(std::chrono::milliseconds(deadline.remainingTime()));
        co_await qCoro(reply).waitForFinished();
        // The manager going away takes its replies with it, and a reply ends
        // itself in its destructor: nothing of it may be read then.
        if (!network) co_return QByteArray();

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = reply->error() == QNetworkReply::NoError && !body->exceeded;
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        reply->deleteLater();
        if (ServerHeaders::isRedirectStatus(status)) {
            // A redirect that names no place would only ask for the same
            // picture again.
            if (target.isEmpty()) co_return QByteArray();
            const QUrl next = url.resolved(target);
            // Never from https down to http.
            if (url.scheme().toLower() == u"https" && next.scheme().toLower() != u"https")
                co_return QByteArray();
            url = next;
            continue;
        }
        if (!ok || status < 200 || status > 299) co_return QByteArray();
        co_return body->bytes;
    }
    co_return QByteArray();
}

} // namespace kivo::PictureDownload
