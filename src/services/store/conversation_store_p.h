#pragma once

// ConversationStore's state, shared by its source files.

#include "network/im_command.h"
#include "services/store/conversation_store.h"
#include "services/store/store_property.h"

#include <QJsonObject>
#include <QMap>

#include <functional>

namespace kivo {

struct MessagePage;

struct ConversationStore::Private {
    Private(ConversationStore* owner, const AppStateOptions& storeOptions, const Peers& storePeers);

    QDateTime now() const;
    template <class T, class U>
    bool set(T& field, U&& value, void (ConversationStore::*changed)()) {
        return assignProperty(q, field, std::forward<U>(value), changed);
    }
    std::optional<QString> currentNick() const;
    std::optional<qint64> currentUid() const;
    void setError(const QString& text);
    void toast(const QString& text);

    // Opening a chat (conversation_store_open.cpp).
    void selectSessionNow(const ChatSession& session);
    void onHistoryTimeout(qint64 chatId, bool group, std::optional<qint64> startMid,
                          int attemptSnapshot);
    void sendReadAck(qint64 chatId);
    QCoro::Task<> openChatWith(std::optional<qint64> touid, std::optional<qint64> groupid);

    // Pages of history (conversation_store_history.cpp).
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
    static DecodedHistoryPage decodedPage(std::optional<MessagePage> page,
                                          const std::optional<QString>& currentNick);
    void decodeHistoryPage(std::function<DecodedHistoryPage()> decode);
    void applyDecodedHistoryPages();
    void applyHistoryPage(PendingHistoryPage pending);
    void mergeHistoryPage(QList<MessageRow> page);
    void refreshRowFromLastMessage(std::optional<qint64> chatId);

    // Incoming messages (conversation_store_incoming.cpp).
    void announceIncoming(const ChatMessage& message, const QString& displayText,
                          const std::optional<ChatSession>& session);
    void maybeAutoDownload(const ChatMessage& message);

    // Sending (conversation_store_send.cpp, conversation_store_media.cpp).
    MessageRow makeLocalRow(const ChatSession& session) const;
    void appendLocalRow(MessageRow row);
    void trackSentFrame(IMCommand command, const QJsonObject& body, qint64 localKey);
    void forgetSentFrame(qint64 localKey);
    void setUploading(bool on);
    QCoro::Task<> sendStreamedFile(QString path, QString fileName, bool image);

    // Pat-pat (conversation_store_pat.cpp).
    bool isRecentPatTarget(qint64 chatLinkId, qint64 targetUid) const;
    bool patIsRecent() const;
    void fillPatMidFromMessagesIfNeeded();
    void recordPatPending(qint64 chatLinkId, qint64 targetUid);
    void recordPat(qint64 chatLinkId, qint64 targetUid, qint64 mid);
    void clearPatRecord();
    void syncPatMidFromIncoming(const ChatMessage& message);

    // Message operations (conversation_store_ops.cpp): the chat id of an
    // operation on one message, nothing when it is missing or 0; checked, the
    // reason shown when the message has no id or no chat.
    std::optional<qint64> operationChatId(const ChatMessage& message) const;
    std::optional<qint64> checkedChat(const ChatMessage& message);

    // Extras (conversation_store_extras.cpp).
    void setTranslation(const QString& key, const QString& text);
    std::optional<qint64> callPeerUid(const ChatSession& row) const;

    ConversationStore* q;
    AppStateOptions options;
    Peers peers;

    MessageListModel* m_messages = nullptr;

    // The open chat and its history.
    std::optional<qint64> m_selectedSessionID;
    bool m_selectedIsGroup = false;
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
    bool m_isCapturingScreenshot = false;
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
};

} // namespace kivo
