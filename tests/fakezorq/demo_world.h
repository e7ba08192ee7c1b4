#pragma once

#include "fakezorq/demo_feeds.h"
#include "fakezorq/demo_official_accounts.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace fakezorq {

class FakeZorq;
class FakeZorqIM;
struct RecordedRequest;
struct WsFrame;

// A small believable world on the local test server: two accounts that are
// friends and chat with each other ("demo"/"demo123" and "lilei"/"lilei123"),
// two groups, and chats with a history of several message kinds. It answers
// the HTTP calls of login, the chat list, contacts, settings, the app lock
// and read acknowledgements, and on the IM side the history requests and the
// chat messages, which it stores and delivers to the other members' sockets.
class DemoWorld : public QObject {
    Q_OBJECT
public:
    struct Account {
        qint64 uid = 0;
        QString loginname;
        QString password;
        QString nick;
        QString token;
    };

    DemoWorld(FakeZorq& http, FakeZorqIM& im, QObject* parent = nullptr);

    // Routes every path of the world; tests may override single routes after.
    void install();
    // Whether history requests are answered (on by default).
    void setAnswerHistory(bool on) { m_answerHistory = on; }

    static Account demo();
    static Account lilei();
    // The chat-link id of a conversation as one account sees it.
    static qint64 chatOf(qint64 uid, const QString& conversation);
    int historySize(const QString& conversation) const;

    // The moments and channels of the world.
    DemoFeeds& feeds() { return m_feeds; }
    // The official accounts of the world.
    DemoOfficialAccounts& officialAccounts() { return m_officialAccounts; }
    // The id the next live-location share gets.
    static constexpr qint64 kFirstShareId = 7001;
    // QR-code login: the codes the client fetched, and what a phone did with
    // them. A check of an unknown code answers that it expired.
    enum class QRState { waiting, scanned, approved, expired };
    QString lastQRCode() const { return m_qrOrder.isEmpty() ? QString() : m_qrOrder.last(); }
    QStringList qrCodes() const { return m_qrOrder; }
    // Moves a code on; `message` (when given) rides along in the next
    // checks' answers. Approving signs the check's caller in as the account.
    void setQRState(const QString& uuid, QRState state,
                    const std::optional<QString>& message = std::nullopt);
    void approveQRCode(const QString& uuid, const Account& account);

    static constexpr const char* kCookieName = "zorq_session";
    static constexpr int kPageSize = 20;

private:
    struct Link {
        qint64 chatlinkid = 0;
        qint64 owner = 0;
        QString conversation; // "p:<uid>:<uid>" or "g:<groupid>"
        qint64 bizid = 0;
        bool group = false;
        qint64 unread = 0;
        qint64 top = 0;
        qint64 muted = 0;
        // The message reminder ("sessionremindflag": 1 on, 2 off).
        qint64 remind = 1;
        // Cleared history: messages up to this mid are no longer served.
        qint64 clearedThroughMid = 0;
    };

    void seed();
    // Pin, mute, reminders, remarks, clearing and reporting, chat activation,
    // burn acknowledgements and locations (demo_world_chat_ops.cpp).
    void installChatOperations();
    std::optional<Account> accountOf(const RecordedRequest& request) const;
    void addMessage(const QString& conversation, qint64 uid, qint64 ct, const QString& c,
                    const QString& t);
    QJsonObject sessionRow(const Link& link) const;
    std::optional<Account> accountOfToken(const QByteArray& token) const;
    void onFrame(int connectionId, const WsFrame& frame);
    void answerHistory(int connectionId, const Link& link, const QJsonObject& body, int code);
    // The chat-media uploads and the message operations of the HTTP API.
    void installMessageRoutes();
    const Link* linkOf(qint64 owner, qint64 chatlinkid) const;
    void deliver(int fromConnection, const Link& link, const Account& sender, QJsonObject body,
                 int requestCode);

    struct QRCode {
        QRState state = QRState::waiting;
        std::optional<QString> message;
        QString token;
    };
    void installQRLogin();

    FakeZorq& m_http;
    FakeZorqIM& m_im;
    bool m_answerHistory = true;
    qint64 m_nextMid = 5000;
    QList<Link> m_links;
    QHash<QString, QList<QJsonObject>> m_history; // oldest first
    DemoFeeds m_feeds;
    DemoOfficialAccounts m_officialAccounts;
    qint64 m_nextShareId = kFirstShareId;
    QHash<QString, QRCode> m_qrCodes;
    // Remark names: "<owner>:<friend uid>" → remark.
    QHash<QString, QString> m_remarks;
    // A friend's remark as `owner` set it; empty when none.
    QString remarkOf(qint64 owner, qint64 friendUid) const;
    // Locations sent into a chat, delivered as messages of kind 14.
    void installLocationRoutes();
    QStringList m_qrOrder;
};

} // namespace fakezorq
