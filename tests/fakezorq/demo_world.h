#pragma once

#include "fakezorq/demo_emotions.h"
#include "fakezorq/demo_feeds.h"
#include "fakezorq/demo_mini_programs.h"
#include "fakezorq/demo_money.h"
#include "fakezorq/demo_official_accounts.h"
#include "fakezorq/demo_settings.h"
#include "fakezorq/demo_uploads.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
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
// Like a server it keeps per member what was read: a message that arrives in
// a chat the member has entered counts as read by that member.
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
    // The account whose session cookie the request carries.
    std::optional<Account> accountOf(const RecordedRequest& request) const;

    // A person of the world: the two accounts and users who cannot sign in
    // but can be found, befriended, asked to groups and chatted with.
    struct Person {
        qint64 uid = 0;
        QString nick; // empty: none
        QString loginname;
        QString letter; // the friend list's index letter; empty: none
        QString sign;
        QString avatar;
    };
    static QList<Person> people();
    static std::optional<Person> person(qint64 uid);
    // The demo account's friends in the server's order (lilei first), with
    // the remark the demo account gave each (empty: none).
    static QList<QPair<qint64, QString>> demoFriends();
    // Friend requests received, as (from, to, greeting).
    struct Apply {
        qint64 from = 0;
        qint64 to = 0;
        QString greet;
    };
    const QList<Apply>& applies() const { return m_applies; }
    static constexpr qint64 kFirstCreatedGroupId = 20100;
    // The chat-link id of a conversation as one account sees it.
    static qint64 chatOf(qint64 uid, const QString& conversation);
    int historySize(const QString& conversation) const;

    // The moments and channels of the world.
    DemoFeeds& feeds() { return m_feeds; }
    // The generic file upload and the files it serves back.
    DemoUploads& uploads() { return m_uploads; }
    // Red packets and transfers.
    DemoMoney& money() { return m_money; }
    // Puts the demo's red packets into its chats: a lucky group packet partly
    // claimed, a private one to open, an expired one and one sent by demo.
    void seedMoney();
    // Serial numbers of the seeded packets.
    static constexpr const char* kLuckyGroupPacket = "RP-team-lucky";
    static constexpr const char* kPrivatePacket = "RP-private";
    static constexpr const char* kExpiredPacket = "RP-hiking-expired";
    static constexpr const char* kOwnPacket = "RP-team-own";
    // The accounts' server-side settings, devices and passwords.
    DemoSettings& settings() { return m_settings; }
    // The official accounts of the world.
    DemoOfficialAccounts& officialAccounts() { return m_officialAccounts; }
    // The sticker store, installed packs and favourites of the world.
    DemoEmotions& emotions() { return m_emotions; }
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

    struct Group {
        qint64 groupid = 0;
        QString name;
        QList<qint64> members;
    };

    void seed();
    // The contact lists, user search and profiles, friend requests and
    // group creation (demo_world_contacts.cpp).
    void installContacts();
    QString nameOf(const Link& link) const;
    // The account's one-to-one chat with `peer`, made when missing.
    const Link& privateLink(qint64 owner, qint64 peer);
    // Pin, mute, reminders, remarks, clearing and reporting, chat activation,
    // burn acknowledgements and locations (demo_world_chat_ops.cpp).
    void installChatOperations();
    void addMessage(const QString& conversation, qint64 uid, qint64 ct, const QString& c,
                    const QString& t);
    QJsonObject sessionRow(const Link& link) const;
    std::optional<Account> accountOfToken(const QByteArray& token) const;
    void onFrame(int connectionId, const WsFrame& frame);
    void answerHistory(int connectionId, const Link& link, const QJsonObject& body, int code);
    // The chat-media uploads and the message operations of the HTTP API.
    void installMessageRoutes();
    const Link* linkOf(qint64 owner, qint64 chatlinkid) const;
    // The account signed in on an IM socket, and an account's open sockets.
    std::optional<Account> accountOfConnection(int connectionId) const;
    QList<int> openConnectionsOf(qint64 uid) const;
    // Tells every member's open sockets that their chat list changed (a 738
    // the app lock does not claim).
    void noticeChatListChanged(const QList<qint64>& members, const QJsonValue& bizdata);
    void deliver(int fromConnection, const Link& link, const Account& sender, QJsonObject body,
                 int requestCode);

    struct QRCode {
        QRState state = QRState::waiting;
        std::optional<QString> message;
        QString token;
    };
    void installQRLogin();
    void installMoney();

    FakeZorq& m_http;
    FakeZorqIM& m_im;
    bool m_answerHistory = true;
    qint64 m_nextMid = 5000;
    QList<Link> m_links;
    QList<Group> m_groups;
    QList<Apply> m_applies;
    qint64 m_nextChatLinkId = 300;
    qint64 m_nextGroupId = kFirstCreatedGroupId;
    QHash<QString, QList<QJsonObject>> m_history; // oldest first
    DemoFeeds m_feeds;
    DemoUploads m_uploads;
    DemoMiniPrograms m_miniPrograms;
    DemoMoney m_money;
    DemoSettings m_settings;
    DemoOfficialAccounts m_officialAccounts;
    DemoEmotions m_emotions;
    qint64 m_nextShareId = kFirstShareId;
    QHash<QString, QRCode> m_qrCodes;
    // Remark names: "<owner>:<friend uid>" → remark.
    QHash<QString, QString> m_remarks;
    // The remark the owner set for a friend, empty when cleared; none when never set.
    std::optional<QString> remarkOf(qint64 owner, qint64 friendUid) const;
    // The remark the owner gives a friend as the server shows it: the one
    // set, else the one the world shipped with; empty when none.
    QString remarkFor(qint64 owner, qint64 friendUid) const;
    // Locations sent into a chat, delivered as messages of kind 14.
    void installLocationRoutes();
    QStringList m_qrOrder;

    // Who reads what (demo_world_reading.cpp): the chats each open socket
    // has entered (710) and not left, the read acknowledgement, and the read
    // marks of what arrives in an entered chat.
    void installReading();
    void applySessionOper(int connectionId, const Account& account, const QJsonObject& body);
    void leaveChatsOf(int connectionId);
    // Whether one of the owner's open sockets is in that chat of the owner's.
    bool isInChat(qint64 owner, qint64 chatlinkid) const;
    // The owner has read the chat: no unread count, and in a one-to-one chat
    // every message of the peer marked read.
    void markRead(Link& link);
    QHash<int, QSet<qint64>> m_enteredChats;
};

} // namespace fakezorq
