// New messages and operation notices for the open conversation, and what a
// new message from someone else sets off besides: a desktop notification or
// a sound, and the automatic download of small media.

#include "services/store/conversation_store_p.h"

#include "network/api/api_system.h"
#include "network/im/im_notices.h"
#include "platform/notification_backend.h"
#include "services/notifications/desktop_notify.h"
#include "services/store/account_store.h"
#include "services/store/navigation.h"
#include "services/store/session_store.h"
#include "settings/local_prefs.h"
#include "storage/app_cache.h"

#include <QSet>
#include <QUuid>

namespace kivo {

namespace {

const QString kFallbackTitle = QStringLiteral("Kivo");
const QString kBurnDestroyedText = QStringLiteral("「阅后即焚消息已销毁」");
const QString kRecallKey = QStringLiteral("msgback");

// Looks in the media cache, then in the URL cache, and downloads only when
// neither has the file. Nothing of its outcome is shown.
QCoro::Task<> fetchIntoMediaCache(QUrl url, QString suggestedName, qint64 declaredBytes) {
    try {
        auto cached = AppCache::persistCachedResourceAsync(url, suggestedName);
        if (co_await std::move(cached)) co_return;
        auto download = APIService::downloadChatResource(url, suggestedName, declaredBytes);
        co_await std::move(download);
    } catch (...) {
    }
}

} // namespace

void ConversationStore::applyIncoming(const QList<MessageRow>& rows) {
    const std::optional<qint64> me = d->currentUid();
    const SessionListModel* sessions = d->peers.sessions->list();
    // The open chat's new rows go in after the whole burst, in one insertion:
    // the list and its view do their work once per burst, not per message.
    QList<MessageRow> appended;
    QSet<qint64> appendedMids;
    for (const MessageRow& row : rows) {
        const ChatMessage& message = row.message;
        if (message.isPatPat()) d->syncPatMidFromIncoming(message);
        const bool own = me && row.senderId == *me && (message.uid || message.f);
        const bool open = message.chatlinkid && d->m_selectedSessionID == *message.chatlinkid;
        const bool shown = message.mid && (d->m_messages->containsMid(*message.mid) ||
                                           appendedMids.contains(*message.mid));

        // The echo of a message sent from here replaces the row added for
        // it; one already shown by its mid, or one sent from another device
        // while nothing waits for the server, has none to look for.
        if (open && own && !shown && d->m_messages->unconfirmedCount() > 0) {
            const int local = d->m_messages->oldestUnconfirmed([&](const MessageRow& candidate) {
                // A row whose frame was dropped never reached the server.
                if (candidate.sendFailed || candidate.senderId != *me) return false;
                return candidate.displayText == row.displayText ||
                       (candidate.message.c && *candidate.message.c == row.displayText) ||
                       (candidate.message.c && message.c && *candidate.message.c == *message.c);
            });
            if (local >= 0) {
                d->forgetSentFrame(d->m_messages->rowAt(local).localKey);
                d->m_messages->removeAt(local);
            }
        }
        if (!own) {
            std::optional<ChatSession> session;
            if (message.chatlinkid) session = sessions->find(*message.chatlinkid);
            d->announceIncoming(message, row.displayText, session);
            d->maybeAutoDownload(message);
        }
        if (open && !shown) {
            if (message.mid) appendedMids.insert(*message.mid);
            appended.append(row);
        }
    }
    d->m_messages->appendRows(std::move(appended));
}

void ConversationStore::Private::announceIncoming(const ChatMessage& message,
                                                  const QString& displayText,
                                                  const std::optional<ChatSession>& session) {
    const bool open = message.chatlinkid && m_selectedSessionID == *message.chatlinkid;
    DesktopNotify* notify = options.notify;
    if (!notify) return;
    const bool inView = open && peers.navigation->selectedTab() == Navigation::Tab::chat &&
                        notify->applicationIsActive();
    if (inView) return;
    if (peers.account->userSettings().remindOn) {
        if (session && session->msgfreeflag == 1) return;
        const QString title =
            session ? session->displayName() : message.nick.value_or(kFallbackTitle);
        notify->postMessage(title, displayText, message.chatlinkid);
        return;
    }
    // With reminders off only the sound remains, and only where desktop
    // notifications would not have played it already.
    if (LocalPrefs::messageSoundEnabled() && !LocalPrefs::desktopNotifyEnabled())
        notify->playMessageSound();
}

void ConversationStore::Private::maybeAutoDownload(const ChatMessage& message) {
    const std::optional<MessageContentType> kind = message.kind();
    if (!kind) return;
    if (*kind != MessageContentType::file && *kind != MessageContentType::voice &&
        *kind != MessageContentType::video && *kind != MessageContentType::image)
        return;

    // A size that is missing or no number says nothing about the body, which
    // may be endless: such a message is left for the user to open. A size the
    // sender could not know (0) or a nonsensical one (below 0) still needs the
    // user's switch; only a real size is held to the limit.
    const std::optional<qint64> size = message.fileBytes();
    if (!size) return;
    if (*size > 0 ? !LocalPrefs::shouldAutoDownload(*size) : !LocalPrefs::autoDownloadSmallFiles())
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
    // The size that let the download start also bounds it: a body that runs
    // on past what was announced is cut, not written out to the type's cap.
    [[maybe_unused]] auto task = fetchIntoMediaCache(*url, name, *size);
}

void ConversationStore::applyOperNotice(const OperNotice& notice, bool group) {
    using Oper = OperNotice::Oper;
    if (notice.is(Oper::burnDestroyed) && notice.mid) {
        const int row = d->m_messages->rowOfMid(*notice.mid);
        if (row >= 0) {
            ChatMessage message = d->m_messages->at(row);
            message.c = kBurnDestroyedText;
            message.ct = rawValue(MessageContentType::text);
            message.operbizdata.reset();
            d->m_messages->replaceMessageAt(row, std::move(message), d->currentNick());
        }
    } else if (notice.is(Oper::recalled) && notice.mid) {
        const int removed = d->m_messages->removeMid(*notice.mid);
        // The notice row goes only into the conversation the recall belongs
        // to: the notice's own chat when it names one, else the open chat
        // only when the recalled message was shown there.
        const std::optional<qint64>& open = d->m_selectedSessionID;
        const bool belongsHere =
            open && (notice.chatlinkid ? *notice.chatlinkid == *open : removed > 0);
        if (group && belongsHere) {
            ChatMessage row;
            row.chatlinkid = open;
            row.sendbysys = 1;
            row.sysmsgkey = kRecallKey;
            row.opernick = notice.opernick;
            d->m_messages->append(MessageRow::make(std::move(row), d->currentNick()));
        }
    }
}

} // namespace kivo
