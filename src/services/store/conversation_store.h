#pragma once

// The open conversation: opening a chat and reading its history, the
// composer's state, sending texts and media, operations on its messages
// (recall, delete, forward, favourites, translation, pat), red packets,
// transfers, relays, locations and calls, and the new messages and notices
// that reach it.

#include "models/chat/at_group_user.h"
#include "models/chat/chat_message.h"
#include "models/chat/chat_session.h"
#include "models/chat/group_msg_read_users.h"
#include "models/chat/quote_payload.h"
#include "models/contacts/friend.h"
#include "models/contacts/group_item.h"
#include "models/official_accounts/mp_account.h"
#include "models/relay/group_relay_detail.h"
#include "services/calls/call_types.h"
#include "services/store/app_state_options.h"
#include "services/store/lists/message_list_model.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kivo {

class AccountStore;
class CallController;
class ContactsStore;
class IMSocketClient;
class Navigation;
class SessionStore;
enum class IMCommand : int;
struct OperNotice;

class ConversationStore : public QObject {
    Q_OBJECT
    // 0: no chat is open.
    Q_PROPERTY(qint64 selectedSessionID READ selectedSessionIDValue NOTIFY selectedSessionIDChanged)
    Q_PROPERTY(bool isLoadingMessages READ isLoadingMessages NOTIFY isLoadingMessagesChanged)
    Q_PROPERTY(bool hasMoreHistory READ hasMoreHistory NOTIFY hasMoreHistoryChanged)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY isUploadingChanged)
    Q_PROPERTY(
        bool isCapturingScreenshot READ isCapturingScreenshot NOTIFY isCapturingScreenshotChanged)
    Q_PROPERTY(bool burnAfterReadEnabled READ burnAfterReadEnabled WRITE setBurnAfterReadEnabled
                   NOTIFY burnAfterReadEnabledChanged)
    Q_PROPERTY(bool multiSelectMode READ multiSelectMode WRITE setMultiSelectMode NOTIFY
                   multiSelectModeChanged)
    Q_PROPERTY(QString reeditDraft READ reeditDraft WRITE setReeditDraft NOTIFY reeditDraftChanged)
    Q_PROPERTY(kivo::MessageListModel* messages READ messages CONSTANT)

public:
    // The rest of the store the conversation works with.
    struct Peers {
        AccountStore* account = nullptr;
        SessionStore* sessions = nullptr;
        ContactsStore* contacts = nullptr;
        Navigation* navigation = nullptr;
        IMSocketClient* im = nullptr;
        CallController* calls = nullptr;
    };

    ConversationStore(const AppStateOptions& options, Peers peers, QObject* parent = nullptr);
    ~ConversationStore() override;

    // --- The open chat and its history -----------------------------------------
    MessageListModel* messages() const;
    const std::optional<qint64>& selectedSessionID() const;
    qint64 selectedSessionIDValue() const { return selectedSessionID().value_or(0); }
    // The row of the open chat; nothing when no chat is open or it has no row.
    std::optional<ChatSession> selectedSession() const;
    bool isLoadingMessages() const;
    bool hasMoreHistory() const;
    const std::optional<qint64>& historyStartMid() const;
    int historyAttempt() const;

    // Opens the chat on the next turn of the event loop.
    void selectSession(const ChatSession& session);
    // Asks for one page of the chat's history (older than startMid when
    // given) and arms the retry timeout.
    void requestHistory(const ChatSession& session, std::optional<qint64> startMid = {});
    // The conversation's load-older action.
    void loadOlderHistory();
    // Opens (creating it if needed) the chat with a friend or a group, on
    // the chat tab.
    void openFriendChat(const Friend& friendRow);
    void openGroupChat(const GroupItem& group);
    // Opens the chat named by a desktop notification's "chatlinkid" value
    // (a number, or a text of decimal digits).
    void openSessionFromNotify(const QVariant& chatlinkid);

    // --- Composer and selection ---------------------------------------------------
    bool isUploading() const;
    bool isCapturingScreenshot() const;
    const std::optional<QuotePayload>& pendingQuote() const;
    void setPendingQuote(const std::optional<QuotePayload>& quote);
    // Quotes a message of the open chat in the next text.
    void quoteMessage(const ChatMessage& message);
    const QList<qint64>& pendingAtUids() const;
    void setPendingAtUids(const QList<qint64>& uids);
    void addAtUser(const AtGroupUser& user);
    QString reeditDraft() const;
    void setReeditDraft(const QString& text);
    bool burnAfterReadEnabled() const;
    void setBurnAfterReadEnabled(bool on);
    // Message id → its translation.
    const QHash<QString, QString>& translations() const;
    bool multiSelectMode() const;
    void setMultiSelectMode(bool on);
    void toggleMultiSelect();
    const QSet<qint64>& selectedMessageMids() const;
    void setSelectedMessageMids(const QSet<qint64>& mids);
    const std::optional<qint64>& liveLocationSessionId() const;

    // --- Sending ------------------------------------------------------------------
    void sendText(const QString& text);
    QCoro::Task<> sendImageData(QByteArray data, QString fileName);
    // Streams the picture from disk instead of holding it in memory.
    QCoro::Task<> sendImageFromPath(QString path);
    QCoro::Task<> sendFileData(QByteArray data, QString fileName);
    // Streams the file from disk; video names go to the video upload.
    QCoro::Task<> sendFileFromPath(QString path);
    QCoro::Task<> sendAudioData(QByteArray data, QString fileName, int seconds);
    QCoro::Task<> sendEmotion(int type, QString emotion, int width, int height);
    QCoro::Task<> sendStaticLocation(double lat, double lng, QString address, QByteArray mapPNG);
    QCoro::Task<> startLiveLocation(double lat, double lng);
    QCoro::Task<> joinLiveLocation(qint64 sessionId, double lat, double lng);
    // The screenshot button and shortcut: the picture goes into the open
    // chat, or onto the clipboard when no chat can take it.
    void handleScreenshotShortcut();
    QCoro::Task<> captureScreenshotAndSendOrCopy();
    // The dedup fingerprint and time of the last text that went out.
    const std::optional<QString>& lastSendFingerprint() const;
    const std::optional<QDateTime>& lastSendAt() const;

    // --- Message operations -------------------------------------------------------
    QCoro::Task<> withdrawMessage(ChatMessage message);
    QCoro::Task<> deleteMessage(ChatMessage message);
    QCoro::Task<> forwardMessage(ChatMessage message, QList<qint64> friendUids,
                                 QList<qint64> groupIds);
    QCoro::Task<> mergeForwardSelected(std::optional<qint64> friendUid,
                                       std::optional<qint64> groupId);
    QCoro::Task<> collectMessage(ChatMessage message);
    QCoro::Task<> collectEmotion(ChatMessage message);
    // True while a favourites request runs; a second one meanwhile is ignored.
    bool collectInFlight() const;
    QCoro::Task<> translateMessage(ChatMessage message);
    void ackBurnIfNeeded(const ChatMessage& message);

    // --- Pat-pat ------------------------------------------------------------------
    // A double-click on a member's avatar: pats them, or (true) offers to
    // recall the pat just sent to them.
    bool handlePatAvatar(const ChatMessage& message);
    QCoro::Task<> sendPatPat(qint64 toUid, ChatSession session);
    QCoro::Task<> confirmRecallLastPat();
    // The last pat sent: its chat, member, notice id once known, and time.
    const std::optional<qint64>& lastPatChatLinkId() const;
    qint64 lastPatTargetUid() const;
    const std::optional<qint64>& lastPatMid() const;
    const std::optional<QDateTime>& lastPatAt() const;

    // --- Red packets, transfers, relays and calls -------------------------------
    // The amount won, in fen. Throws APIError ("红包信息无效" without a packet
    // or chat; the server's message when it refuses).
    QCoro::Task<qint64> grabRedPacket(ChatMessage message);
    QCoro::Task<> receiveTransfer(ChatMessage message);
    // Starts a group relay in the open group chat; failures go to the alert,
    // never thrown.
    QCoro::Task<> createGroupRelay(QString title, QString example);
    // A relay with its lines; a refusal gives a detail of defaults.
    QCoro::Task<GroupRelayDetail> groupRelayDetail(QString relayid);
    // Adds the user's line; the server's refusal is thrown.
    QCoro::Task<> joinGroupRelay(QString relayid, QString content);
    // Rings the peer of the open one-to-one chat.
    void startCall(CallType type);

    // --- Look-ups for the conversation's sheets -----------------------------------
    // The members of a group the @ picker offers, in the server's order.
    QCoro::Task<QList<AtGroupUser>> mentionCandidates(qint64 groupId, QString search);
    // Who of a group has read one of its messages.
    QCoro::Task<GroupMsgReadUsers> readUsers(qint64 groupId, qint64 mid);
    // The official account a card names.
    QCoro::Task<MpAccount> cardAccount(qint64 accountId);
    // The local copy of a chat file: the media cache's, else a download held
    // to the size its message declared, when it declared one.
    QCoro::Task<QUrl> localFileOf(QUrl remoteURL, QString suggestedName,
                                  std::optional<qint64> declaredBytes = std::nullopt);

    // --- Routed by AppState ---------------------------------------------------------
    // A burst of new messages, in arrival order, read for the signed-in user.
    void applyIncoming(const QList<MessageRow>& rows);
    // A recall or a read burn-after-reading message (700, 750).
    void applyOperNotice(const OperNotice& notice, bool group);
    // A page of history (605, 621), parsed or as its body's text.
    void applyHistoryPage(const std::optional<QJsonObject>& body);
    void applyHistoryPageText(const QByteArray& bodyText);
    // The connection's handshake arrived: the open chat's history is asked
    // for again.
    void handshakeCompleted();
    // A frame the connection dropped; a text's row is marked as not sent.
    void frameDropped(IMCommand command, const std::optional<QJsonObject>& body);
    // Sign-out: the chat closes and everything about the last texts and pat
    // is forgotten.
    void signOut();

Q_SIGNALS:
    void selectedSessionIDChanged();
    void isLoadingMessagesChanged();
    void hasMoreHistoryChanged();
    void isUploadingChanged();
    void isCapturingScreenshotChanged();
    void pendingQuoteChanged();
    void pendingAtUidsChanged();
    void reeditDraftChanged();
    void burnAfterReadEnabledChanged();
    void translationsChanged();
    void multiSelectModeChanged();
    void selectedMessageMidsChanged();
    void liveLocationSessionIdChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kivo
