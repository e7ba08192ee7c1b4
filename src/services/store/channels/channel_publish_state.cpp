#include "services/store/channels/channel_publish_state.h"

#include "network/api/api_channels.h"
#include "network/api/api_moments.h"
#include "network/api_client.h"
#include "services/store/account_store.h"
#include "services/store/feed_store.h"
#include "util/api_error.h"

#include <QFileInfo>

namespace kivo {

ChannelPublishState::ChannelPublishState(FeedStore& feeds, AccountStore& account, QObject* parent)
    : QObject(parent)
    , m_feeds(&feeds)
    , m_account(&account) {
}

void ChannelPublishState::setTitle(const QString& title) {
    if (m_title == title) return;
    m_title = title;
    Q_EMIT changed();
}

void ChannelPublishState::setText(const QString& text) {
    if (m_text == text) return;
    m_text = text;
    Q_EMIT changed();
}

void ChannelPublishState::setVideoPath(const QString& path) {
    if (m_videoPath == path) return;
    m_videoPath = path;
    Q_EMIT changed();
}

void ChannelPublishState::setCoverPath(const QString& path) {
    if (m_coverPath == path) return;
    m_coverPath = path;
    Q_EMIT changed();
}

bool ChannelPublishState::canPublish() const {
    return !m_publishing && !m_videoPath.isEmpty() && !m_title.trimmed().isEmpty();
}

void ChannelPublishState::setStatus(const QString& status) {
    if (m_status == status) return;
    m_status = status;
    Q_EMIT changed();
}

void ChannelPublishState::setPublishing(bool on) {
    if (m_publishing == on) return;
    m_publishing = on;
    Q_EMIT changed();
}

void ChannelPublishState::release() {
    m_released = true;
    if (!m_publishing) deleteLater();
}

QCoro::Task<QString> ChannelPublishState::upload(QString path) {
    QPointer<ChannelPublishState> self(this);
    if (m_readCheck) {
        const QString problem = co_await m_readCheck(path);
        if (!problem.isEmpty()) throw APIError::server(problem);
        if (!self) throw APIError::server(QStringLiteral("上传已取消"));
    }
    // The file goes out from the disk as it is read; its bytes on the wire
    // are the same as if it had been read whole first.
    co_return co_await APIService::uploadMomentMedia(UploadSource::fromFile(path),
                                                     QFileInfo(path).fileName());
}

QCoro::Task<> ChannelPublishState::publish() {
    if (m_videoPath.isEmpty() || m_publishing) co_return;
    // The scope outlives its sheet while it publishes (release() waits for
    // the end); only the store going away ends it early.
    QPointer<ChannelPublishState> self(this);
    setPublishing(true);
    setStatus(QStringLiteral("上传视频…"));
    QString failure;
    try {
        const QString video = co_await upload(m_videoPath);
        if (!self) co_return;
        QString cover;
        if (!m_coverPath.isEmpty()) {
            setStatus(QStringLiteral("上传封面…"));
            cover = co_await upload(m_coverPath);
            if (!self) co_return;
        }
        setStatus(QStringLiteral("发布中…"));
        // Built before the co_await: a braced temporary inside the awaited
        // expression is destroyed twice by this compiler.
        APIService::ChannelPublishFields fields{video, cover, m_title.trimmed(), m_text.trimmed()};
        co_await APIService::channelsPublish(std::move(fields));
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (failure.isEmpty()) {
        Q_EMIT published();
        QPointer<FeedStore> feeds = m_feeds;
        if (feeds) co_await feeds->refreshChannels(true, true);
        if (!self) co_return;
    } else {
        setStatus(failure);
        if (m_account) m_account->setErrorMessage(failure);
    }
    setPublishing(false);
    if (m_released) deleteLater();
}

} // namespace kivo
