// The moments feed's own posts and media: deleting a post and uploading a
// local file for a post, a comment or the cover.

#include "services/store/feed_store_p.h"

#include "network/api/api_moments.h"
#include "services/store/account_store.h"
#include "util/api_error.h"

#include <QFileInfo>
#include <QPointer>

namespace kivo {

bool FeedStore::isDeletingMoment(qint64 id) const {
    return d->m_momentsDeleting.contains(id);
}

QCoro::Task<> FeedStore::deleteMoment(MomentItem item) {
    const qint64 id = item.id;
    // A second press while the first request runs would only earn a
    // "not found" from the server.
    if (d->m_momentsDeleting.contains(id)) co_return;
    d->m_momentsDeleting.insert(id);
    QPointer<FeedStore> self(this);
    QString failure;
    bool deleted = false;
    try {
        co_await APIService::momentsDelete(id);
        deleted = true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    d->m_momentsDeleting.remove(id);
    if (!deleted) {
        d->account->setErrorMessage(failure);
        co_return;
    }
    // A list may hold one id twice: every row of the post leaves.
    while (d->m_moments->contains(id))
        d->m_moments->remove(id);
    d->account->showToast(QStringLiteral("已删除"));
}

QCoro::Task<QString> FeedStore::uploadMomentFile(QString path) {
    // The file is read from the disk as the request goes out, never whole
    // into memory.
    co_return co_await APIService::uploadMomentMedia(UploadSource::fromFile(path),
                                                     QFileInfo(path).fileName());
}

} // namespace kivo
