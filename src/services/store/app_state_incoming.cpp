// What a new message from someone else sets off besides the lists: a desktop
// notification or a sound, and the automatic download of small media.

#include "services/store/app_state.h"

#include "network/api/api_system.h"
#include "platform/notification_backend.h"
#include "services/notifications/desktop_notify.h"
#include "settings/local_prefs.h"
#include "storage/app_cache.h"

#include <QUuid>

namespace kivo {

namespace {

const QString kFallbackTitle = QStringLiteral("Kivo");

// Looks in the media cache, then in the URL cache, and downloads only when
// neither has the file. Nothing of its outcome is shown.
QCoro::Task<> fetchIntoMediaCache(QUrl url, QString suggestedName) {
    try {
        auto cached = AppCache::persistCachedResourceAsync(url, suggestedName);
        if (co_await std::move(cached)) co_return;
        auto download = APIService::downloadChatResource(url, suggestedName);
        co_await std::move(download);
    } catch (...) {
    }
}

} // namespace

void AppState::announceIncoming(const ChatMessage& message, const QString& displayText,
                                const std::optional<ChatSession>& session) {
    const bool open = message.chatlinkid && m_selectedSessionID == *message.chatlinkid;
    const bool inView = open && m_selectedTab == Tab::chat && DesktopNotify::applicationIsActive();
    if (inView) return;
    if (m_userSettings.remindOn) {
        if (session && session->msgfreeflag == 1) return;
        const QString title =
            session ? session->displayName() : message.nick.value_or(kFallbackTitle);
        DesktopNotify::postMessage(title, displayText, message.chatlinkid);
        return;
    }
    // With reminders off only the sound remains, and only where desktop
    // notifications would not have played it already.
    if (LocalPrefs::messageSoundEnabled() && !LocalPrefs::desktopNotifyEnabled())
        DesktopNotify::backend().playMessageSound();
}

void AppState::maybeAutoDownload(const ChatMessage& message) {
    const std::optional<MessageContentType> kind = message.kind();
    if (!kind) return;
    if (*kind != MessageContentType::file && *kind != MessageContentType::voice &&
        *kind != MessageContentType::video && *kind != MessageContentType::image)
        return;

    // A size the sender could not know (0) or a nonsensical one (below 0)
    // still needs the user's switch; only a real size is held to the limit.
    const qint64 size = message.fileBytes().value_or(0);
    if (size > 0 ? !LocalPrefs::shouldAutoDownload(size) : !LocalPrefs::autoDownloadSmallFiles())
        return;

    const QString idPart = message.mid ? QString::number(*message.mid)
                                       : QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<QUrl> url;
    QString name;
    switch (*kind) {
    case MessageContentType::file:
        url = message.fileURL();
        name = message.fileName().value_or(QStringLiteral("file"));
        break;
    case MessageContentType::voice:
        url = message.voiceURL();
        name = QStringLiteral("voice-") + idPart + QStringLiteral(".m4a");
        break;
    case MessageContentType::video:
        url = message.videoURL();
        if (!url) url = message.imageURL();
        name = QStringLiteral("video-") + idPart + QStringLiteral(".mp4");
        break;
    default:
        url = message.imageURL();
        name = QStringLiteral("image-") + idPart + QStringLiteral(".jpg");
        break;
    }
    if (!url || url->isEmpty()) return;
    [[maybe_unused]] auto task = fetchIntoMediaCache(*url, name);
}

} // namespace kivo
