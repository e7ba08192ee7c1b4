/*
 * Carries out the message list's bubble actions and menu choices by calling the conversation,
 * contacts and account stores, the pane's sheet opener and the voice player. Store operations are
 * started as tasks whose handles are not kept, so the public methods return without waiting for
 * them. The three coroutines (opening a remote file, opening a card, joining a live location) take
 * a QPointer to this object before their first await and stop after each await if the object is
 * gone. Failures the user must see become the account store's error message. The two perform
 * overloads map menu items and body actions onto the single methods.
 */
#include "views/chat/message_list_actions.h"

#include "platform/local_file_opener.h"
#include "platform/url_opener.h"
#include "services/media/voice_player.h"
#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "util/api_error.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheet_opener.h"

#include <QClipboard>
#include <QGuiApplication>

namespace kivo {

namespace {

const QString kOpenFileFailed = QStringLiteral("打开文件失败：");
const QString kReadUsersUnavailable = QStringLiteral("无法查看已读详情");
const QString kInvalidCard = QStringLiteral("名片信息无效");
// Values of MsgCardInfo::cardtype that openChatCard acts on; a card of any other type opens
// nothing.
constexpr qint64 kCardOfficialAccount = 4;
constexpr qint64 kCardArticle = 5;

// Why a downloaded file did not open; null when it opened or was shown in
// its folder (a file that could run is never opened).
QString openFailureText(LocalFileOpenResult result) {
    switch (result) {
    case LocalFileOpenResult::Opened:
    case LocalFileOpenResult::Revealed:
        return {};
    case LocalFileOpenResult::Missing:
        return QStringLiteral("文件不存在");
    case LocalFileOpenResult::Failed:
        return QStringLiteral("没有可以打开该文件的应用");
    }
    // Reached only for a value outside the four enumerators, which then counts as no failure.
    return {};
}

// The default fetcher: it ignores the time-out and finishes at once with no coordinate, so
// joinLiveLocationTask ends without joining until setCoordinateFetcher installs another.
QCoro::Task<std::optional<QPointF>> noFix(std::chrono::milliseconds) {
    co_return std::nullopt;
}

// The account shown when the lookup of a card's official account fails.
MpAccount minimalAccount(qint64 id, const MsgCardInfo& card) {
    MpAccount account;
    account.id = id;
    // The fallback name is used both when bizname is absent and when it is present but empty.
    account.name =
        card.bizname && !card.bizname->isEmpty() ? *card.bizname : QStringLiteral("公众号");
    account.avatar = card.bizavatar;
    account.fanCount = 0;
    account.followed = false;
    account.accountType = 1;
    account.verified = false;
    return account;
}

} // namespace

MessageListActions::MessageListActions(AppState& store, MessagePaneState& pane,
                                       PaneSheetOpener& sheets, VoicePlayer& player,
                                       FileRevealer& revealer, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_pane(pane)
    , m_sheets(sheets)
    , m_player(player)
    , m_revealer(revealer)
    , m_fetchCoordinate(noFix) {
}

void MessageListActions::withdraw(const ChatMessage& message) {
    // The task handle is dropped at once; nothing here reacts to its result or its errors.
    [[maybe_unused]] auto task = m_store.conversation()->withdrawMessage(message);
}

void MessageListActions::remove(const ChatMessage& message) {
    [[maybe_unused]] auto task = m_store.conversation()->deleteMessage(message);
}

void MessageListActions::quote(const ChatMessage& message) {
    m_store.conversation()->quoteMessage(message);
    // Focus moves to the input after the quote is set, so typing goes straight into the reply.
    m_pane.setInputFocused(true);
}

void MessageListActions::forward(const ChatMessage& message) {
    // Contacts are refreshed only when both friends and groups are empty; the refresh is not
    // awaited, so the sheet below opens at once and may first show empty lists.
    if (m_store.contacts()->friends()->isEmpty() && m_store.contacts()->groups()->isEmpty()) {
        [[maybe_unused]] auto task = m_store.contacts()->refreshContacts(true);
    }
    // Picks left from an earlier forward are cleared so they do not carry over into this sheet.
    m_pane.selectedForwardFriends.clear();
    m_pane.selectedForwardGroups.clear();
    m_sheets.presentForward(message);
}

void MessageListActions::collect(const ChatMessage& message) {
    [[maybe_unused]] auto task = m_store.conversation()->collectMessage(message);
}

void MessageListActions::translate(const ChatMessage& message) {
    [[maybe_unused]] auto task = m_store.conversation()->translateMessage(message);
}

void MessageListActions::grabRed(const ChatMessage& message) {
    m_sheets.presentOpenRedPacket(message);
}

void MessageListActions::receiveTransfer(const ChatMessage& message) {
    [[maybe_unused]] auto task = m_store.conversation()->receiveTransfer(message);
}

void MessageListActions::openRelay(const ChatMessage& message) {
    // A message with no relay yields nothing from relayOf, and then no sheet opens.
    if (auto relay = BubbleRules::relayOf(message)) m_sheets.presentJoinRelay(*relay);
}

void MessageListActions::joinLiveLocation(qint64 sessionId) {
    [[maybe_unused]] auto task = joinLiveLocationTask(sessionId);
}

QCoro::Task<> MessageListActions::joinLiveLocationTask(qint64 sessionId) {
    // Taken before the await so a list closed during the fetch can be detected afterwards.
    QPointer<MessageListActions> self(this);
    auto fetch = m_fetchCoordinate(kLocationTimeout);
    const std::optional<QPointF> coordinate = co_await std::move(fetch);
    // Without a fix the join is skipped silently; no error is shown.
    if (!self || !coordinate) co_return;
    // x carries the latitude and y the longitude, in the order the fetcher returns them.
    auto join =
        m_store.conversation()->joinLiveLocation(sessionId, coordinate->x(), coordinate->y());
    co_await std::move(join);
}

void MessageListActions::playVideo(const QUrl& url) {
    m_sheets.presentVideo(url);
}

void MessageListActions::openFile(const QUrl& url, const QString& name,
                                  std::optional<qint64> declaredBytes) {
    [[maybe_unused]] auto task = openRemoteFile(url, name, declaredBytes);
}

// The parameters are taken by value because the coroutine outlives the caller's references across
// the download await.
QCoro::Task<> MessageListActions::openRemoteFile(QUrl url, QString name,
                                                 std::optional<qint64> declaredBytes) {
    QPointer<MessageListActions> self(this);
    QString failure;
    // The try covers both the download and the local open; any std::exception becomes its text
    // through errorText.
    try {
        auto download = m_store.conversation()->localFileOf(url, name, declaredBytes);
        const QUrl local = co_await std::move(download);
        if (!self) co_return;
        const auto opened = openLocalFile(local.toLocalFile(), m_revealer);
        if (!self) co_return;
        failure = openFailureText(opened);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // Success is told by a null text, the value openFailureText returns for Opened and Revealed.
    if (!self || failure.isNull()) co_return;
    // The message is the fixed prefix followed by the reason, e.g. the prefix plus the text for
    // Missing.
    m_store.account()->setErrorMessage(kOpenFileFailed + failure);
}

void MessageListActions::openReadUsers(const ChatMessage& message) {
    std::optional<qint64> groupId;
    // The selected session's bizid wins over the message's own g: with a session bizid of 42 the
    // request uses 42 whatever g holds.
    if (const auto session = m_store.conversation()->selectedSession(); session && session->bizid)
        groupId = session->bizid;
    else
        groupId = message.g;
    // Both a group id and a message mid are required; missing either shows an error instead of a
    // sheet.
    if (!groupId || !message.mid) {
        m_store.account()->setErrorMessage(kReadUsersUnavailable);
        return;
    }
    m_sheets.presentReadUsers(GroupReadUsersRequest{*groupId, *message.mid});
}

void MessageListActions::appearBurn(const ChatMessage& message) {
    m_store.conversation()->ackBurnIfNeeded(message);
}

void MessageListActions::openCard(const MsgCardInfo& card) {
    [[maybe_unused]] auto task = openChatCard(card);
}

QCoro::Task<> MessageListActions::openChatCard(MsgCardInfo card) {
    const std::optional<qint64> id = card.bizIdValue();
    // An absent id or one below 1 (e.g. 0) is rejected before any lookup.
    if (!id || *id < 1) {
        m_store.account()->setErrorMessage(kInvalidCard);
        co_return;
    }
    if (card.cardtype == kCardOfficialAccount) {
        QPointer<MessageListActions> self(this);
        std::optional<MpAccount> account;
        try {
            auto lookup = m_store.conversation()->cardAccount(*id);
            // If the lookup throws, account stays empty and the fallback built from the card is
            // shown.
            account = co_await std::move(lookup);
        } catch (const std::exception&) {
            // The card still opens, with what it carries itself.
        }
        if (!self) co_return;
        // The self check above keeps the sheet from opening for a list closed during the lookup.
        m_sheets.presentMpAccount(account ? *account : minimalAccount(*id, card));
    } else if (card.cardtype == kCardArticle) {
        // Articles open directly by id, without a lookup or an await.
        m_sheets.presentMpArticle(*id);
    }
}

void MessageListActions::patAvatar(const ChatMessage& message) {
    // The recall sheet opens only when handlePatAvatar returns true.
    if (m_store.conversation()->handlePatAvatar(message)) m_sheets.presentRecallPat();
}

void MessageListActions::openProfile(const ChatMessage& message) {
    // A missing uid or one below 1 is ignored without feedback.
    if (!message.uid || *message.uid < 1) return;
    m_sheets.presentUserDetail(UserDetailTarget{*message.uid, message.nick, message.avatar});
}

void MessageListActions::toggleSelected(const ChatMessage& message) {
    if (!message.mid) return;
    // The set is copied, toggled and written back whole. With {7}, mid 7 gives {} because remove
    // succeeds; mid 9 fails to remove and gives {7, 9}.
    QSet<qint64> mids = m_store.conversation()->selectedMessageMids();
    if (!mids.remove(*message.mid)) mids.insert(*message.mid);
    m_store.conversation()->setSelectedMessageMids(mids);
}

void MessageListActions::loadEarlier() {
    // With no selected session there is no history to load.
    if (!m_store.conversation()->selectedSession()) return;
    m_store.conversation()->loadOlderHistory();
}

void MessageListActions::copy(const ChatMessage& message) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is cleared before the new text is set.
    clipboard->clear();
    clipboard->setText(message.displayText(m_store.account()->currentNick()));
}

void MessageListActions::perform(BubbleRules::MenuItem item, const ChatMessage& message) {
    using BubbleRules::MenuItem;
    // CollectEmotion and Collect run the same collect call.
    switch (item) {
    case MenuItem::Copy:
        return copy(message);
    case MenuItem::Quote:
        return quote(message);
    case MenuItem::Forward:
        return forward(message);
    case MenuItem::CollectEmotion:
    case MenuItem::Collect:
        return collect(message);
    case MenuItem::Translate:
        return translate(message);
    case MenuItem::Withdraw:
        return withdraw(message);
    case MenuItem::Delete:
        return remove(message);
    }
}

void MessageListActions::perform(const BodyAction& action, const ChatMessage& message) {
    using Kind = BodyAction::Kind;
    switch (action.kind) {
    // These kinds do nothing in this handler.
    case Kind::None:
    case Kind::OpenImage:
    case Kind::OpenChatRecord:
        return;
    case Kind::PlayVoice:
        // An invalid URL is ignored rather than passed to the player.
        if (action.url.isValid()) m_player.playRemote(action.url);
        return;
    case Kind::PlayVideo:
        return playVideo(action.url);
    case Kind::OpenFile:
        // The declared size comes from the message, not from the action.
        return openFile(action.url, action.name, message.fileBytes());
    case Kind::OpenRedPacket:
        return grabRed(message);
    case Kind::ReceiveTransfer:
        return receiveTransfer(message);
    case Kind::OpenRelay:
        return openRelay(message);
    case Kind::OpenStaticLocation:
        openExternalUrl(action.url);
        return;
    case Kind::JoinLiveLocation:
        return joinLiveLocation(action.sessionId);
    case Kind::OpenCard:
        // An OpenCard action without card data does nothing.
        if (action.card) openCard(*action.card);
        return;
    }
}

} // namespace kivo
