// Publishing a moment (uploads, then the post, then the feed reload) and the
// writing assistant's text for one.

#include "services/store/feed_store_p.h"

#include "models/contacts/user.h"
#include "network/api/api_moments.h"
#include "network/api/api_writing.h"
#include "services/store/account_store.h"
#include "util/api_error.h"
#include "util/file_read_check.h"

#include <QCoroFuture>
#include <QPointer>

namespace kivo {

namespace {

// QSet iteration order is unspecified, so the ids reach the request fields in no particular order.
QList<qint64> idsOf(const QSet<qint64>& ids) {
    return QList<qint64>(ids.cbegin(), ids.cend());
}

} // namespace

// Returns an empty string on success and the failure text otherwise; a failure is also set on the
// account while the store still exists. Media go in list order: a remote path is reused as it is,
// a local file is checked and uploaded, and an entry with neither is skipped. Each URL lands in
// images at its media's place.
QCoro::Task<QString> FeedStore::publishMoment(MomentPost post, MomentPublishProgress progress) {
    QPointer<FeedStore> self(this);
    QString failure;
    try {
        QStringList images;
        for (int i = 0; i < post.media.size(); ++i) {
            const MomentPostMedia& media = post.media.at(i);
            if (media.remotePath) {
                images.append(*media.remotePath);
                continue;
            }
            if (!media.filePath) continue;
            const QString path = *media.filePath;
            // The index is the entry's place in post.media, not a count of uploads. For media
            // [remote, file] the only uploading step reported is index 1.
            if (progress) progress(MomentPublishStep::uploading, i);
            QFuture<QString> check = checkFileReadable(path);
            // An empty result from the check means the file opened; any text means it did not.
            const bool opens = (co_await check).isEmpty();
            // The store can be destroyed while the coroutine waits, so nothing in d is touched
            // after an await without this check.
            if (!self) co_return {};
            // Thrown inside the try, so an unreadable file ends the publish through the same catch
            // as a network error, before the post request is sent.
            if (!opens) throw APIError::server(QStringLiteral("无法读取所选文件"));
            const QString url = co_await uploadMomentFile(path);
            if (!self) co_return {};
            images.append(url);
        }
        // -1 marks a step that belongs to no single media entry.
        if (progress) progress(MomentPublishStep::posting, -1);
        APIService::MomentPublishFields fields;
        fields.text = post.text;
        fields.images = images;
        fields.location = post.location;
        fields.atUids = idsOf(post.atUids);
        fields.visType = post.visType;
        fields.visUids = idsOf(post.visUids);
        co_await APIService::momentsPublish(std::move(fields));
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // The failure text still reaches the caller when the store is gone, but nothing is written to
    // it.
    if (!self) co_return failure;
    if (!failure.isEmpty()) {
        d->account->setErrorMessage(failure);
        co_return failure;
    }
    if (progress) progress(MomentPublishStep::published, -1);
    if (!self) co_return {};
    // The reset is forced past the throttle so the new post shows. The task ends only after the
    // reload.
    co_await refreshMoments(true, true);
    co_return {};
}

// An empty or blank draft asks for fresh text; otherwise the trimmed draft is sent for polishing.
// The outcome holds either the text or the failure.
QCoro::Task<MomentAssistOutcome> FeedStore::runMomentsAIAssist(QString draft, QString theme) {
    QPointer<FeedStore> self(this);
    const QString trimmed = draft.trimmed();
    const QString instruction =
        trimmed.isEmpty()
            ? QStringLiteral("帮我写一条简短自然的生活录文案，口语化，不要用标题")
            : QStringLiteral("请润色并优化以下生活录文案，保持原意，更自然：\n") + trimmed;
    const std::optional<User>& me = d->account->currentUser();
    const QString myName = me ? me->displayName() : QString();
    // The picked pictures are never shown to the assistant.
    const QStringList noImages;
    // An empty history, sent as JSON array text.
    const QString history = QStringLiteral("[]");
    MomentAssistOutcome outcome;
    try {
        outcome.text = co_await APIService::assistantMomentsReply(instruction, theme, noImages,
                                                                  myName, history);
    } catch (const std::exception& error) {
        outcome.failure = errorText(error);
    }
    // The outcome reaches the caller even when the store is gone; only the error message needs the
    // store.
    if (self && !outcome.text) d->account->setErrorMessage(outcome.failure);
    co_return outcome;
}

} // namespace kivo
