#pragma once

// The single store of the application: every view reads its properties and
// list models and changes them only through its operations. It lives on the
// main thread, owns the IM connection and handles its events, and runs the
// launch-time session check (bootstrap).

#include "config/app_update.h"
#include "models/chat/at_group_user.h"
#include "models/chat/chat_message.h"
#include "models/chat/chat_session.h"
#include "models/chat/quote_payload.h"
#include "models/contacts/friend.h"
#include "models/contacts/group_item.h"
#include "models/contacts/user.h"
#include "models/contacts/user_settings.h"
#include "network/api_client.h"
#include "network/im_socket_client.h"
#include "services/calls/call_types.h"
#include "services/store/app_state_options.h"
#include "services/store/lists/channel_video_list_model.h"
#include "services/store/lists/friend_list_model.h"
#include "services/store/lists/group_list_model.h"
#include "services/store/lists/message_list_model.h"
#include "services/store/lists/moment_list_model.h"
#include "services/store/lists/session_list_model.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kivo {

struct MessagePage;

class CallController;

class AppState : public QObject, public IMSocketClientDelegate {
    Q_OBJECT

    // Session and user.
    Q_PROPERTY(bool isBootstrapping READ isBootstrapping NOTIFY isBootstrappingChanged)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY isLoggedInChanged)
    Q_PROPERTY(bool loginBusy READ loginBusy NOTIFY loginBusyChanged)
    // Empty: no alert. Views clear it when the alert is dismissed.
    Q_PROPERTY(
        QString errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    // Empty: no toast.
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastMessageChanged)

    // Navigation.
    Q_PROPERTY(Tab selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)

    // Open conversation. 0: no chat is open.
    Q_PROPERTY(qint64 selectedSessionID READ selectedSessionIDValue NOTIFY selectedSessionIDChanged)
    Q_PROPERTY(bool isLoadingMessages READ isLoadingMessages NOTIFY isLoadingMessagesChanged)
    Q_PROPERTY(bool hasMoreHistory READ hasMoreHistory NOTIFY hasMoreHistoryChanged)

    // Composer and selection of the open chat.
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY isUploadingChanged)
    Q_PROPERTY(bool burnAfterReadEnabled READ burnAfterReadEnabled WRITE setBurnAfterReadEnabled
                   NOTIFY burnAfterReadEnabledChanged)
    Q_PROPERTY(bool multiSelectMode READ multiSelectMode WRITE setMultiSelectMode NOTIFY
                   multiSelectModeChanged)
    Q_PROPERTY(QString reeditDraft READ reeditDraft WRITE setReeditDraft NOTIFY reeditDraftChanged)

    // Settings.
    Q_PROPERTY(bool enterToSend READ enterToSend NOTIFY enterToSendChanged)

    // App lock, IM connection, capture.
    Q_PROPERTY(bool isAppLocked READ isAppLocked NOTIFY isAppLockedChanged)
    Q_PROPERTY(
        bool unlockRequestPending READ unlockRequestPending NOTIFY unlockRequestPendingChanged)
    Q_PROPERTY(bool unlockRequestBusy READ unlockRequestBusy NOTIFY unlockRequestBusyChanged)
    Q_PROPERTY(bool wsConnected READ wsConnected NOTIFY wsConnectedChanged)
    Q_PROPERTY(
        bool isCapturingScreenshot READ isCapturingScreenshot NOTIFY isCapturingScreenshotChanged)

    // The lists, owned by the store and updated in place.
    Q_PROPERTY(kivo::SessionListModel* sessions READ sessions CONSTANT)
    Q_PROPERTY(kivo::MessageListModel* messages READ messages CONSTANT)
    Q_PROPERTY(kivo::FriendListModel* friends READ friends CONSTANT)
    Q_PROPERTY(kivo::GroupListModel* groups READ groups CONSTANT)

    // The moments feed. The focus uid is 0 while the whole feed is shown; the
    // texts are empty when not set.
    Q_PROPERTY(kivo::MomentListModel* moments READ moments CONSTANT)
    Q_PROPERTY(QString momentsCoverURL READ momentsCoverURLText NOTIFY momentsCoverURLChanged)
    Q_PROPERTY(qint64 momentsFocusUid READ momentsFocusUidValue NOTIFY momentsFocusChanged)
    Q_PROPERTY(QString momentsFocusNick READ momentsFocusNickText NOTIFY momentsFocusChanged)
    Q_PROPERTY(QString momentsFocusAvatar READ momentsFocusAvatarText NOTIFY momentsFocusChanged)
    Q_PROPERTY(bool momentsHasMore READ momentsHasMore NOTIFY momentsHasMoreChanged)
    Q_PROPERTY(bool momentsLoading READ momentsLoading NOTIFY momentsLoadingChanged)

    // The channels feed.
    Q_PROPERTY(kivo::ChannelVideoListModel* channels READ channels CONSTANT)
    Q_PROPERTY(int channelsFeedType READ channelsFeedType NOTIFY channelsFeedTypeChanged)
    Q_PROPERTY(bool channelsHasMore READ channelsHasMore NOTIFY channelsHasMoreChanged)
    Q_PROPERTY(bool channelsLoading READ channelsLoading NOTIFY channelsLoadingChanged)

public:
    enum class Tab {
        chat,
        friends,
        groups,
        moments,
        channels,
        officialAccounts,
        miniprograms,
        settings,
    };
    Q_ENUM(Tab)

    // The program's store: starts bootstrap and installs the expired-login
    // handler.
    explicit AppState(QObject* parent = nullptr);
    explicit AppState(AppStateOptions options, QObject* parent = nullptr);
    ~AppState() override;

    // --- State ------------------------------------------------------------
    bool isBootstrapping() const { return m_isBootstrapping; }
    bool isLoggedIn() const { return m_isLoggedIn; }
    const std::optional<User>& currentUser() const { return m_currentUser; }
    bool loginBusy() const { return m_loginBusy; }
    QString errorMessage() const { return m_errorMessage.value_or(QString()); }
    const std::optional<QString>& errorMessageValue() const { return m_errorMessage; }
    void setErrorMessage(const QString& text);
    void clearErrorMessage();
    QString toastMessage() const { return m_toastMessage.value_or(QString()); }
    const std::optional<AppUpdateCheckResult>& updateAvailable() const { return m_updateAvailable; }

    Tab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(Tab tab);

    SessionListModel* sessions() const { return m_sessions; }
    MessageListModel* messages() const { return m_messages; }
    // The one call controller; its state drives the call panel.
    CallController* calls() const { return m_calls; }
    FriendListModel* friends() const { return m_friends; }
    GroupListModel* groups() const { return m_groups; }

    const std::optional<qint64>& selectedSessionID() const { return m_selectedSessionID; }
    qint64 selectedSessionIDValue() const { return m_selectedSessionID.value_or(0); }
    // The row of the open chat; nothing when no chat is open or it has no row.
    std::optional<ChatSession> selectedSession() const;
    bool isLoadingMessages() const { return m_isLoadingMessages; }
    bool hasMoreHistory() const { return m_hasMoreHistory; }
    const std::optional<qint64>& historyStartMid() const { return m_historyStartMid; }
    int historyAttempt() const { return m_historyAttempt; }

    bool isUploading() const { return m_isUploading; }
    const std::optional<QuotePayload>& pendingQuote() const { return m_pendingQuote; }
    void setPendingQuote(const std::optional<QuotePayload>& quote);
    const QList<qint64>& pendingAtUids() const { return m_pendingAtUids; }
    void setPendingAtUids(const QList<qint64>& uids);
    QString reeditDraft() const { return m_reeditDraft.value_or(QString()); }
    void setReeditDraft(const QString& text);
    bool burnAfterReadEnabled() const { return m_burnAfterReadEnabled; }
    void setBurnAfterReadEnabled(bool on);
    const QHash<QString, QString>& translations() const { return m_translations; }
    bool multiSelectMode() const { return m_multiSelectMode; }
    void setMultiSelectMode(bool on);
    const QSet<qint64>& selectedMessageMids() const { return m_selectedMessageMids; }
    void setSelectedMessageMids(const QSet<qint64>& mids);
    const std::optional<qint64>& liveLocationSessionId() const { return m_liveLocationSessionId; }
    // The locally folded chats (a device preference, read afresh).
    QSet<qint64> foldedChatIds() const;

    const UserSettings& userSettings() const { return m_userSettings; }
    bool enterToSend() const { return m_enterToSend; }

    bool isAppLocked() const { return m_isAppLocked; }
    bool unlockRequestPending() const { return m_unlockRequestPending; }
    bool unlockRequestBusy() const { return m_unlockRequestBusy; }
    bool wsConnected() const { return m_wsConnected; }
    bool isCapturingScreenshot() const { return m_isCapturingScreenshot; }

    MomentListModel* moments() const { return m_moments; }
    const std::optional<QString>& momentsCoverURL() const { return m_momentsCoverURL; }
    QString momentsCoverURLText() const { return m_momentsCoverURL.value_or(QString()); }
    const std::optional<qint64>& momentsFocusUid() const { return m_momentsFocusUid; }
    qint64 momentsFocusUidValue() const { return m_momentsFocusUid.value_or(0); }
    const std::optional<QString>& momentsFocusNick() const { return m_momentsFocusNick; }
    QString momentsFocusNickText() const { return m_momentsFocusNick.value_or(QString()); }
    const std::optional<QString>& momentsFocusAvatar() const { return m_momentsFocusAvatar; }
    QString momentsFocusAvatarText() const { return m_momentsFocusAvatar.value_or(QString()); }
    const std::optional<qint64>& momentsLastId() const { return m_momentsLastId; }
    bool momentsHasMore() const { return m_momentsHasMore; }
    bool momentsLoading() const { return m_momentsLoading; }

    ChannelVideoListModel* channels() const { return m_channels; }
    int channelsFeedType() const { return m_channelsFeedType; }
    const std::optional<qint64>& channelsLastId() const { return m_channelsLastId; }
    bool channelsHasMore() const { return m_channelsHasMore; }
    bool channelsLoading() const { return m_channelsLoading; }

    // The IM connection the store owns.
    IMSocketClient* im() const { return m_im; }

    // --- Bootstrap, login and logout --------------------------------------
    QCoro::Task<> bootstrap();
    QCoro::Task<> login(QString username, QString password);
    QCoro::Task<> completeQRLogin();
    QCoro::Task<> logout();
    void handleLogout(bool clearRemote);
    void clearLocalChatHistory();

    // --- Session list -------------------------------------------------------
    QCoro::Task<> refreshSessions(bool force);

    // --- Opening a chat and history ---------------------------------------
    // Opens the chat on the next turn of the event loop.
    void selectSession(const ChatSession& session);
    // Asks for one page of the chat's history (older than startMid when
    // given) and arms the retry timeout.
    void requestHistory(const ChatSession& session, std::optional<qint64> startMid = {});
    // The conversation's load-older action.
    void loadOlderHistory();

    // --- Sending -------------------------------------------------------------
    void sendText(const QString& text);
    QCoro::Task<> sendImageData(QByteArray data, QString fileName);
    // Streams the picture from disk instead of holding it in memory.
    QCoro::Task<> sendImageFromPath(QString path);
    QCoro::Task<> sendFileData(QByteArray data, QString fileName);
    // Streams the file from disk; video names go to the video upload.
    QCoro::Task<> sendFileFromPath(QString path);
    QCoro::Task<> sendAudioData(QByteArray data, QString fileName, int seconds);
    QCoro::Task<> sendEmotion(int type, QString emotion, int width, int height);
    void handleScreenshotShortcut();
    QCoro::Task<> captureScreenshotAndSendOrCopy();
    // The dedup fingerprint and time of the last text that went out.
    const std::optional<QString>& lastSendFingerprint() const { return m_lastSendFingerprint; }
    const std::optional<QDateTime>& lastSendAt() const { return m_lastSendAt; }

    // --- Pat-pat ---------------------------------------------------------------
    bool handlePatAvatar(const ChatMessage& message);
    QCoro::Task<> sendPatPat(qint64 toUid, ChatSession session);
    QCoro::Task<> confirmRecallLastPat();
    void syncPatMidFromIncoming(const ChatMessage& message);
    // The last pat sent: its chat, member, notice id once known, and time.
    const std::optional<qint64>& lastPatChatLinkId() const { return m_lastPatChatLinkId; }
    qint64 lastPatTargetUid() const { return m_lastPatTargetUid; }
    const std::optional<qint64>& lastPatMid() const { return m_lastPatMid; }
    const std::optional<QDateTime>& lastPatAt() const { return m_lastPatAt; }

    // --- Message operations -------------------------------------------------------
    QCoro::Task<> withdrawMessage(ChatMessage message);
    QCoro::Task<> deleteMessage(ChatMessage message);
    QCoro::Task<> forwardMessage(ChatMessage message, QList<qint64> friendUids,
                                 QList<qint64> groupIds);
    QCoro::Task<> mergeForwardSelected(std::optional<qint64> friendUid,
                                       std::optional<qint64> groupId);
    void toggleMultiSelect();
    QCoro::Task<> collectMessage(ChatMessage message);
    QCoro::Task<> collectEmotion(ChatMessage message);
    // True while a favourites request runs; a second one meanwhile is ignored.
    bool collectInFlight() const { return m_collectInFlight; }

    // --- Red packets, transfers and relays ---------------------------------------
    // The amount won, in fen. Throws APIError ("红包信息无效" without a packet
    // or chat; the server's message when it refuses).
    QCoro::Task<qint64> grabRedPacket(ChatMessage message);
    QCoro::Task<> receiveTransfer(ChatMessage message);
    // Starts a group relay in the open group chat; failures go to
    // errorMessage, never thrown.
    QCoro::Task<> createGroupRelay(QString title, QString example);

    // --- Chat settings and session order --------------------------------------
    QCoro::Task<> setSessionPinned(qint64 chatId, bool pinned);
    QCoro::Task<> setSessionMuted(ChatSession session, bool mute);
    void setSessionFolded(qint64 chatId, bool folded);
    QCoro::Task<> setSessionRemind(qint64 chatId, bool on);
    QCoro::Task<> clearChatHistory(qint64 sessionId);
    QCoro::Task<> reportSession(qint64 chatId);
    QCoro::Task<> updateFriendRemark(qint64 uid, QString remark);

    // --- Message extras and chat opening ---------------------------------------
    QCoro::Task<> translateMessage(ChatMessage message);
    void ackBurnIfNeeded(const ChatMessage& message);
    QCoro::Task<> sendStaticLocation(double lat, double lng, QString address, QByteArray mapPNG);
    QCoro::Task<> startLiveLocation(double lat, double lng);
    QCoro::Task<> joinLiveLocation(qint64 sessionId, double lat, double lng);
    void startCall(CallType type);
    void openFriendChat(const Friend& friendRow);
    void openGroupChat(const GroupItem& group);
    void addAtUser(const AtGroupUser& user);

    // --- Moments ------------------------------------------------------------------
    // Focuses the feed on one user and opens the moments tab; loads nothing.
    void openUserMoments(qint64 uid, std::optional<QString> nick, std::optional<QString> avatar);
    void clearMomentsFocus();
    // The first page (reset) or the next one; a reset within 300 s of the
    // last one for the same focus is skipped unless forced.
    QCoro::Task<> refreshMoments(bool reset, bool force);
    QCoro::Task<> loadMoreMoments();
    QCoro::Task<> setMomentsCover(QString remotePath);
    // Only the post's id is used: the listed post is flipped at once and put
    // back when the server refuses.
    QCoro::Task<> toggleMomentLike(MomentItem item);
    QCoro::Task<> commentMoment(qint64 id, QString text, QStringList images,
                                std::optional<qint64> replyUid, std::optional<QString> replyNick);

    // --- Channels -----------------------------------------------------------------
    QCoro::Task<> refreshChannels(bool reset, bool force);
    QCoro::Task<> setChannelsFeedType(int feedType);
    QCoro::Task<> loadMoreChannels();
    // Only the video's id is used to find its row.
    QCoro::Task<> toggleChannelLike(ChannelVideo video);
    // Follows or unfollows the video's author on every listed video of theirs.
    QCoro::Task<> toggleChannelFollow(ChannelVideo video);

    // --- Contacts and settings --------------------------------------------
    QCoro::Task<> refreshContacts(bool force);
    QCoro::Task<> refreshUserSettings(bool force);

    // --- App lock -------------------------------------------------------------
    void lockApp();
    void requestUnlockFromPhone();
    QCoro::Task<> syncAppLockStatus();
    void applyLockState(bool locked, bool unlockRequested);
    bool handleAppLockSysNtf(const std::optional<QJsonObject>& body);

    // --- Toasts and update check ------------------------------------------
    void showToast(const QString& text);
    QCoro::Task<std::optional<AppUpdateCheckResult>> checkForAppUpdate(bool silent);

    // --- Notification clicks -------------------------------------------------
    // Opens the chat named by a desktop notification's "chatlinkid" value
    // (a number, or a text of decimal digits).
    void openSessionFromNotify(const QVariant& chatlinkid);

    // The tolerant integer reader of IM bodies: an integer, a number (fraction
    // dropped) or a decimal text with an optional sign.
    static std::optional<qint64> intValue(const QJsonValue& value);

    // --- IMSocketClientDelegate ---------------------------------------------
    void imSocketDidConnect(IMSocketClient* client) override;
    void imSocket(IMSocketClient* client, std::optional<IMCommand> command, int rawCmd,
                  const std::optional<QJsonObject>& body) override;
    void imSocketPage(IMSocketClient* client, std::optional<IMCommand> command, int rawCmd,
                      const QByteArray& bodyText) override;
    void imSocketDidDisconnect(IMSocketClient* client, const QString& error) override;
    void imSocketDidDropFrame(IMSocketClient* client, IMCommand command,
                              const std::optional<QJsonObject>& body) override;

Q_SIGNALS:
    void isBootstrappingChanged();
    void isLoggedInChanged();
    void currentUserChanged();
    void loginBusyChanged();
    void errorMessageChanged();
    void toastMessageChanged();
    void updateAvailableChanged();
    void selectedTabChanged();
    void selectedSessionIDChanged();
    void isLoadingMessagesChanged();
    void hasMoreHistoryChanged();
    void isUploadingChanged();
    void pendingQuoteChanged();
    void pendingAtUidsChanged();
    void reeditDraftChanged();
    void burnAfterReadEnabledChanged();
    void translationsChanged();
    void multiSelectModeChanged();
    void selectedMessageMidsChanged();
    void liveLocationSessionIdChanged();
    void userSettingsChanged();
    void enterToSendChanged();
    void isAppLockedChanged();
    void unlockRequestPendingChanged();
    void unlockRequestBusyChanged();
    void wsConnectedChanged();
    void isCapturingScreenshotChanged();
    // The set of folded chats changed: the chat list recomputes its folded
    // and main rows.
    void foldedChatIdsChanged();
    void momentsCoverURLChanged();
    void momentsFocusChanged();
    void momentsHasMoreChanged();
    void momentsLoadingChanged();
    void channelsFeedTypeChanged();
    void channelsHasMoreChanged();
    void channelsLoadingChanged();
    // Bootstrap has ended (logged in or out).
    void bootstrapFinished();

private:
    friend class AppStateTestAccess;

    // Construction (app_state.cpp).
    QDateTime now() const;
    // Every area's setters use it, so it lives here, not in one source file.
    template <class T> bool assign(T& field, T value, void (AppState::*signal)()) {
        if (field == value) return false;
        field = std::move(value);
        Q_EMIT(this->*signal)();
        return true;
    }

    // Bootstrap, login and logout (app_state_auth.cpp).
    QCoro::Task<User> fetchCurrentUser();
    QCoro::Task<> adoptUser(User user);
    QCoro::Task<> afterLogin();
    void signedOutEnd();
    void resetAfterLogout();

    // Session list and cache (app_state_sessions.cpp).
    void persistSessionCache();
    void writeSessionCache(std::optional<qint64> owner);
    void flushSessionCache();
    void removeSessionCache();
    void restoreSessionCacheIfNeeded();
    void setSessionRows(QList<SessionRow> rows);

    // Opening a chat and history (app_state_chat.cpp, app_state_history.cpp).
    void selectSessionNow(const ChatSession& session);
    void onHistoryTimeout(qint64 chatId, bool group, std::optional<qint64> startMid,
                          int attemptSnapshot);
    // A page of history, parsed or as its body's text.
    void handleHistory(const std::optional<QJsonObject>& body);
    void handleHistoryText(const QByteArray& bodyText);
    struct DecodedHistoryPage {
        // The body's members but its messages; nothing when the body was no
        // JSON object.
        std::optional<QJsonObject> body;
        QList<MessageRow> rows; // oldest first
        int rawCount = 0;
    };
    struct PendingHistoryPage {
        DecodedHistoryPage decoded;
        std::optional<qint64> openChat; // the chat open when the page arrived
    };
    void decodeHistoryPage(std::function<DecodedHistoryPage()> decode);
    static DecodedHistoryPage decodedPage(std::optional<MessagePage> page);
    void applyDecodedHistoryPages();
    void applyHistoryPage(PendingHistoryPage pending);
    void mergeHistoryPage(QList<MessageRow> page);
    void refreshRowFromLastMessage(std::optional<qint64> chatId);
    void sendReadAck(qint64 chatId);

    // IM dispatch and incoming messages (app_state_im.cpp).
    void dispatchFrame(std::optional<IMCommand> command, int rawCmd,
                       const std::optional<QJsonObject>& body);
    void scheduleFrameFlush();
    void flushFrames();
    void handleIncomingMessages(const QList<QJsonObject>& bodies);
    void handleOperNtf(const std::optional<QJsonObject>& body, bool isGroup);
    void handleHandshake();
    void startForcedSessionRefresh();
    // Notifying and the automatic download of a message from someone else
    // (app_state_incoming.cpp).
    void announceIncoming(const ChatMessage& message, const QString& displayText,
                          const std::optional<ChatSession>& session);
    void maybeAutoDownload(const ChatMessage& message);

    // Sending (app_state_send.cpp, app_state_media_send.cpp).
    MessageRow makeLocalRow(const ChatSession& session) const;
    void appendLocalRow(MessageRow row);
    void trackSentFrame(IMCommand command, const QJsonObject& body, qint64 localKey);
    void forgetSentFrame(qint64 localKey);
    void markFrameDropped(IMCommand command, const std::optional<QJsonObject>& body);
    void setUploading(bool on);
    void setCapturingScreenshot(bool on);
    QCoro::Task<> uploadChatMedia(qint64 chatId, QString path, QString fileName,
                                  QString fallbackMime, UploadSource source,
                                  std::optional<int> seconds);
    QCoro::Task<> sendStreamedFile(QString path, QString fileName, bool image);

    // Pat-pat (app_state_pat.cpp).
    bool isRecentPatTarget(qint64 chatLinkId, qint64 targetUid) const;
    bool patIsRecent() const;
    void fillPatMidFromMessagesIfNeeded();
    void recordPatPending(qint64 chatLinkId, qint64 targetUid);
    void recordPat(qint64 chatLinkId, qint64 targetUid, qint64 mid);
    void clearPatRecord();

    // Message operations (app_state_message_ops.cpp): the chat id of an
    // operation on one message, nothing when it is missing or 0.
    std::optional<qint64> operationChatId(const ChatMessage& message) const;

    // Plain setters of the published flags (app_state.cpp).
    void setBootstrapping(bool on);
    void setLoggedIn(bool on);
    void setCurrentUser(std::optional<User> user);
    void setLoginBusy(bool on);
    void setLoadingMessages(bool on);
    void setHasMoreHistory(bool on);
    void setSelectedSessionID(std::optional<qint64> id);
    void setAppLocked(bool on);
    void setUnlockRequestPending(bool on);
    void setUnlockRequestBusy(bool on);
    void setWsConnected(bool on);
    void setUpdateAvailable(std::optional<AppUpdateCheckResult> result);
    void setUserSettings(const UserSettings& settings);
    void setEnterToSend(bool on);
    void applyToast(const QString& text);

    // Chat settings and extras (app_state_chat_settings.cpp, app_state_extras.cpp).
    void setLiveLocationSessionId(std::optional<qint64> id);
    void setTranslation(const QString& key, const QString& text);
    std::optional<qint64> callPeerUid(const ChatSession& row) const;
    QCoro::Task<> openChatWith(std::optional<qint64> touid, std::optional<qint64> groupid);

    // Feeds (app_state_moments.cpp, app_state_channels.cpp).
    QString momentsFocusKey() const;
    void setMomentsFocus(std::optional<qint64> uid, std::optional<QString> nick,
                         std::optional<QString> avatar);
    void setMomentsLoading(bool on);
    void setMomentsHasMore(bool on);
    void setMomentsCoverURL(std::optional<QString> url);
    void resetMoments();
    void setChannelsLoading(bool on);
    void setChannelsHasMore(bool on);
    void setChannelsFeedTypeValue(int feedType);
    void resetChannels();

    AppStateOptions m_options;

    // Session and user.
    bool m_isBootstrapping = true;
    bool m_isLoggedIn = false;
    std::optional<User> m_currentUser;
    bool m_loginBusy = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_toastMessage;
    QTimer m_toastTimer; // clears the toast; stopping it cancels the clearing
    std::optional<AppUpdateCheckResult> m_updateAvailable;
    bool m_bootstrapStarted = false;

    Tab m_selectedTab = Tab::chat;

    // Session list.
    SessionListModel* m_sessions = nullptr;
    std::optional<QDateTime> m_sessionsFetchedAt;
    QTimer m_cacheWriteTimer; // runs while a session-cache write is due
    std::optional<qint64> m_cacheOwner;
    bool m_sessionsRefreshing = false;

    // Open conversation.
    std::optional<qint64> m_selectedSessionID;
    bool m_selectedIsGroup = false;
    MessageListModel* m_messages = nullptr;
    bool m_isLoadingMessages = false;
    std::optional<qint64> m_historyStartMid;
    bool m_hasMoreHistory = true;
    int m_historyAttempt = 0;
    // History pages are built off the main thread and applied in arrival
    // order: pages issued, pages applied, and the built ones waiting.
    quint64 m_historyPagesIssued = 0;
    quint64 m_historyPagesApplied = 0;
    QMap<quint64, PendingHistoryPage> m_decodedHistoryPages;

    // Composer and selection.
    bool m_isUploading = false;
    std::optional<QuotePayload> m_pendingQuote;
    QList<qint64> m_pendingAtUids;
    std::optional<QString> m_reeditDraft;
    bool m_burnAfterReadEnabled = false;
    QHash<QString, QString> m_translations;
    bool m_multiSelectMode = false;
    QSet<qint64> m_selectedMessageMids;
    std::optional<qint64> m_liveLocationSessionId;
    bool m_collectInFlight = false;

    // Sending.
    std::optional<QString> m_lastSendFingerprint;
    std::optional<QDateTime> m_lastSendAt;
    qint64 m_nextLocalKey = 0;
    // Text frames handed to the connection whose server copy has not come
    // back yet, oldest first, so that a dropped frame finds its row.
    struct SentFrame {
        IMCommand command;
        QJsonObject body;
        qint64 localKey = 0;
    };
    QList<SentFrame> m_sentFrames;

    // The last pat sent.
    std::optional<qint64> m_lastPatChatLinkId;
    qint64 m_lastPatTargetUid = 0;
    std::optional<qint64> m_lastPatMid;
    std::optional<QDateTime> m_lastPatAt;

    // Moments.
    MomentListModel* m_moments = nullptr;
    std::optional<QString> m_momentsCoverURL;
    std::optional<qint64> m_momentsFocusUid;
    std::optional<QString> m_momentsFocusNick;
    std::optional<QString> m_momentsFocusAvatar;
    std::optional<qint64> m_momentsLastId;
    bool m_momentsHasMore = true;
    bool m_momentsLoading = false;
    std::optional<QDateTime> m_momentsFetchedAt;
    std::optional<QString> m_momentsLoadedFocusKey;

    // Channels.
    ChannelVideoListModel* m_channels = nullptr;
    int m_channelsFeedType = 0;
    std::optional<qint64> m_channelsLastId;
    bool m_channelsHasMore = true;
    bool m_channelsLoading = false;
    std::optional<QDateTime> m_channelsFetchedAt;

    // Moved on by every logout: a feed page asked for before it belongs to
    // another sign-in and is dropped.
    quint64 m_feedEpoch = 0;

    // Contacts and settings.
    FriendListModel* m_friends = nullptr;
    GroupListModel* m_groups = nullptr;
    std::optional<QDateTime> m_contactsFetchedAt;
    bool m_contactsRefreshing = false;
    UserSettings m_userSettings;
    bool m_enterToSend = true;
    std::optional<QDateTime> m_settingsFetchedAt;

    // App lock, IM connection, capture.
    bool m_isAppLocked = false;
    bool m_unlockRequestPending = false;
    bool m_unlockRequestBusy = false;
    bool m_wsConnected = false;
    bool m_isCapturingScreenshot = false;

    // Owned objects.
    IMSocketClient* m_im = nullptr;
    CallController* m_calls = nullptr;

    // Frames that arrived in one event-loop turn, applied together.
    struct PendingFrame {
        std::optional<IMCommand> command;
        int rawCmd = 0;
        std::optional<QJsonObject> body;
        QByteArray pageText; // a page of history left as text
    };
    QList<PendingFrame> m_pendingFrames;
    bool m_flushScheduled = false;
};

} // namespace kivo
