#pragma once

// The one way a remote picture's bytes are fetched, for avatars and for the
// pictures of the message list alike: http or https only, redirects followed
// here (never from https down to http), the session cookie and device headers
// only for the server's own origins, and the body bounded in size and in
// overall time while it arrives.

#include "network/read_limit.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace kivo::PictureDownload {

inline constexpr int kMaxRedirects = 5;
// No byte for this long ends a request, whatever its overall time left.
inline constexpr int kTransferTimeoutMs = 20'000;

// The picture's bytes, or empty bytes when it cannot be had: a failed or
// refused request, a status other than 2xx, a body past limit.maxBytes, or a
// download (redirects included) past limit.deadline. `onRequest` runs for
// every request sent. Never throws.
QCoro::Task<QByteArray> fetch(QPointer<QNetworkAccessManager> network, QUrl url,
                              ReadLimit limit = defaultReadLimit(AnswerKind::image),
                              std::function<void()> onRequest = {});

bool isWebURL(const QUrl& url);

} // namespace kivo::PictureDownload
