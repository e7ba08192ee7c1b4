// Small operations of the conversation and contact views: translating a
// message, acknowledging burn-after-reading, locations, starting a call,
// opening a contact's chat and the pending mention list.

#include "services/store/app_state.h"

#include "network/api/api_chat.h"
#include "network/api/api_chat_extras.h"
#include "network/api_client.h"
#include "services/calls/call_controller.h"
#include "services/store/lists/friend_list_model.h"
#include "services/store/lists/session_list_model.h"
#include "services/translation/translate_service.h"
#include "util/api_error.h"

#include <QLocale>
#include <QTimer>

namespace kivo {

namespace {

// Multipart endpoint for a static location; the map image is sent as uploadFile.
constexpr auto kLocationPath = "/chat/location";
// Error texts startCall shows: the first when no chat is selected or it is a group, the second
// when no peer uid is found.
constexpr auto kCallOnlyOneToOne = "仅支持私聊发起通话";
constexpr auto kCallNoPeer = "无法获取对方用户，请稍后重试";

// The shortest decimal text that reads back as the same number.
QString coordinateText(double value) {
    // The 'g' format with shortest precision gives the fewest digits that read back to the same
    // double; for example, 121.4737 is sent as "121.4737".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool isBurnMessage(const ChatMessage& message) {
    // A textual check on operbizdata: it matches only the two spellings "burn":1 and "burn": 1. A
    // missing operbizdata counts as not burn.
    const QString data = message.operbizdata.value_or(QString());
    return data.contains(QLatin1StringView(R"("burn":1)")) ||
           data.contains(QLatin1StringView(R"("burn": 1)"));
}

// Whether a chat-list row is the one-to-one chat with a user (`group`
// false) or a group's chat (`group` true) with that id.
bool rowMatches(const ChatSession& row, qint64 id, bool group) {
    // Both the kind and the id must match, because a group id can equal a user id.
    return row.isGroup() == group && row.bizid == id;
}

} // namespace

void AppState::setLiveLocationSessionId(std::optional<qint64> id) {
    assign(m_liveLocationSessionId, id, &AppState::liveLocationSessionIdChanged);
}

// Emits only when the key is new or its text changes.
void AppState::setTranslation(const QString& key, const QString& text) {
    if (const auto known = m_translations.constFind(key);
        known != m_translations.constEnd() && *known == text)
        return;
    m_translations.insert(key, text);
    Q_EMIT translationsChanged();
}

// --- Translation and burn-after-reading ------------------------------------------

QCoro::Task<> AppState::translateMessage(ChatMessage message) {
    // Results are keyed by the message id. A message with no display text is not sent for
    // translation.
    const QString key = message.id();
    const QString text = message.displayText();
    if (text.isEmpty()) co_return;
    QPointer<AppState> self(this);
    // A translator given in the options is used in place of the shared service.
    TranslateService& service =
        m_options.translator ? *m_options.translator : TranslateService::shared();
    std::optional<QString> translated;
    QString failure;
    try {
        // The source language is detected; the target is always zh.
        translated = co_await service.translate(text, QStringLiteral("auto"), QStringLiteral("zh"));
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!translated) {
        setErrorMessage(failure);
        co_return;
    }
    setTranslation(key, *translated);
}

void AppState::ackBurnIfNeeded(const ChatMessage& message) {
    if (!isBurnMessage(message)) return;
    // The sender is uid, falling back to f. Your own messages are never acknowledged, and a
    // message without a mid cannot be.
    const std::optional<qint64> sender = message.uid ? message.uid : message.f;
    if (m_currentUser && sender == m_currentUser->id) return;
    if (!message.mid) return;
    // The open chat is preferred; the message's own chatlinkid is used only when nothing is
    // selected.
    const std::optional<qint64> chatId =
        m_selectedSessionID ? m_selectedSessionID : message.chatlinkid;
    if (!chatId) return;
    const qint64 mid = *message.mid;
    const qint64 chat = *chatId;
    // Every call acknowledges once more: the server takes repeats.
    QTimer::singleShot(m_options.timings.burnAckDelay, this, [chat, mid] {
        auto acknowledge = [](qint64 chatlinkid, qint64 messageId) -> QCoro::Task<> {
            try {
                co_await APIService::burnViewAck(chatlinkid, messageId);
            } catch (const std::exception&) {
                // The message burns on the peer's side either way.
            }
        };
        [[maybe_unused]] auto task = acknowledge(chat, mid);
    });
}

// --- Locations -------------------------------------------------------------------

QCoro::Task<> AppState::sendStaticLocation(double lat, double lng, QString address,
                                           QByteArray mapPNG) {
    // With no chat selected it returns without an error.
    const std::optional<ChatSession> chat = selectedSession();
    if (!chat) co_return;
    APIFields fields{{QStringLiteral("chatlinkid"), QString::number(chat->id)},
                     {QStringLiteral("lat"), coordinateText(lat)},
                     {QStringLiteral("lng"), coordinateText(lng)},
                     {QStringLiteral("address"), address}};
    // Burn mode is passed as the field burn=1 only while it is turned on.
    if (m_burnAfterReadEnabled) fields.insert(QStringLiteral("burn"), QStringLiteral("1"));
    QPointer<AppState> self(this);
    QString failure;
    bool sent = false;
    try {
        // The message itself comes back through the IM notice.
        auto upload = APIClient::shared().postMultipart<EmptyData>(
            QString::fromLatin1(kLocationPath), fields, QStringLiteral("uploadFile"),
            QStringLiteral("map.png"), QStringLiteral("image/png"), UploadSource(mapPNG),
            PathSuffix::zorq);
        co_await std::move(upload);
        sent = true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // On success nothing changes locally: the location message arrives later through the IM
    // notice.
    if (!self || sent) co_return;
    setErrorMessage(failure);
}

QCoro::Task<> AppState::startLiveLocation(double lat, double lng) {
    const std::optional<ChatSession> chat = selectedSession();
    if (!chat) co_return;
    QPointer<AppState> self(this);
    std::optional<qint64> sharing;
    QString failure;
    try {
        sharing = co_await APIService::shareLocationStart(chat->id, lat, lng);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!sharing) {
        setErrorMessage(failure);
        co_return;
    }
    // The id returned by the server becomes the live-location session.
    setLiveLocationSessionId(sharing);
}

QCoro::Task<> AppState::joinLiveLocation(qint64 sessionId, double lat, double lng) {
    QPointer<AppState> self(this);
    QString failure;
    bool joined = false;
    try {
        co_await APIService::shareLocationJoin(sessionId, lat, lng);
        joined = true;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (!joined) {
        setErrorMessage(failure);
        co_return;
    }
    // A join adopts the given session id as the live one, but only after the server accepts it.
    setLiveLocationSessionId(sessionId);
}

// --- Calls -----------------------------------------------------------------------

std::optional<qint64> AppState::callPeerUid(const ChatSession& row) const {
    // Prefers the row's own peer id. Otherwise it looks for a friend whose display name equals the
    // chat title: none gives no peer, exactly one gives that friend's uid, two or more give no
    // peer.
    if (row.bizid) return row.bizid;
    // Without the peer's id the chat's title names the friend. Two friends
    // may share a name: calling the first of them could ring the wrong
    // person, so only a single match counts.
    const QString title = row.displayName();
    std::optional<qint64> match;
    for (const Friend& candidate : m_friends->friends()) {
        if (candidate.displayName() != title) continue;
        if (match) return std::nullopt;
        match = candidate.uid;
    }
    return match;
}

void AppState::startCall(CallType type) {
    const std::optional<ChatSession> chat = selectedSession();
    if (!chat || chat->isGroup()) {
        setErrorMessage(QString::fromUtf8(kCallOnlyOneToOne));
        return;
    }
    const std::optional<qint64> peer = callPeerUid(*chat);
    if (!peer) {
        setErrorMessage(QString::fromUtf8(kCallNoPeer));
        return;
    }
    // The chat tab is shown before the call panel starts the outgoing call, which takes the chat's
    // title and avatar.
    setSelectedTab(Tab::chat);
    m_calls->startOutgoing(*peer, chat->displayName(), chat->avatar, type);
}

// --- Opening a contact's chat ----------------------------------------------------

void AppState::openFriendChat(const Friend& friendRow) {
    // The tab switches at once; the chat opens when the discarded task completes.
    setSelectedTab(Tab::chat);
    [[maybe_unused]] auto task = openChatWith(friendRow.uid, std::nullopt);
}

void AppState::openGroupChat(const GroupItem& group) {
    setSelectedTab(Tab::chat);
    [[maybe_unused]] auto task = openChatWith(std::nullopt, group.groupid);
}

// When the server activates the chat, sessions are refreshed (forced) and the returned row is
// selected. On failure the first matching local row is opened instead; with no match nothing opens
// and nothing is shown.
QCoro::Task<> AppState::openChatWith(std::optional<qint64> touid, std::optional<qint64> groupid) {
    QPointer<AppState> self(this);
    std::optional<ChatSession> activated;
    try {
        activated = co_await APIService::activateChat(touid, groupid);
    } catch (const std::exception&) {
        // An existing row still opens below; the failure is not shown.
    }
    if (!self) co_return;
    if (activated) {
        co_await refreshSessions(true);
        if (!self) co_return;
        selectSession(*activated);
        co_return;
    }
    const bool group = groupid.has_value();
    // With neither id given, id is 0, so only a one-to-one row whose bizid is 0 would match.
    const qint64 id = group ? *groupid : touid.value_or(0);
    for (int i = 0; i < m_sessions->count(); ++i) {
        if (!rowMatches(m_sessions->at(i), id, group)) continue;
        selectSession(m_sessions->at(i));
        co_return;
    }
}

// --- Mentions --------------------------------------------------------------------

void AppState::addAtUser(const AtGroupUser& user) {
    // A uid already pending is ignored. A copy is extended and passed to the setter, so the new
    // list goes through it whole.
    if (m_pendingAtUids.contains(user.uid)) return;
    QList<qint64> uids = m_pendingAtUids;
    uids.append(user.uid);
    setPendingAtUids(uids);
}

} // namespace kivo
