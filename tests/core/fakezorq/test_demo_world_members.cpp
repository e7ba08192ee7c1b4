// The demo world as its members see it, with the real store signed in as
// one account and, where another member acts, demo on a connection of its
// own (the real IM client with demo's token, and plain HTTP requests with
// demo's session cookie): a new group reaches the other member at once, a
// remark names the chat wherever the name is shown, and what arrives in an
// open chat is read there.

#include "fakezorq/demo_world.h"
#include "network/api/api_chat.h"
#include "network/api/api_contacts_groups.h"
#include "network/im/im_requests.h"
#include "network/im_socket_client.h"
#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoWorld;

namespace {

constexpr int kMemberWait = 10000;

// An account's own connection to the IM server, keeping every frame it gets.
class MemberConnection : public QObject, public IMSocketClientDelegate {
public:
    IMSocketClient socket;
    QList<QPair<int, QJsonObject>> received;
    bool handshake = false;

    explicit MemberConnection(const DemoWorld::Account& account) {
        const QString token = account.token;
        socket.setCredentialsSource([token] {
            return IMCredentials{token, QString::fromLatin1(DemoWorld::kCookieName),
                                 QString::fromLatin1(DemoWorld::kCookieName) + u'=' + token};
        });
        socket.setDelegate(this);
    }
    ~MemberConnection() override { socket.close(false); }

    void imSocketDidConnect(IMSocketClient*) override {}
    void imSocket(IMSocketClient*, std::optional<IMCommand>, int rawCmd,
                  const std::optional<QJsonObject>& body) override {
        if (rawCmd == 600) handshake = true;
        received.append({rawCmd, body.value_or(QJsonObject())});
    }
    void imSocketDidDisconnect(IMSocketClient*, const QString&) override {}
    void imSocketDidDropFrame(IMSocketClient*, IMCommand,
                              const std::optional<QJsonObject>&) override {}

    // The bodies of the frames with that code, in arrival order.
    QList<QJsonObject> bodies(int code) const {
        QList<QJsonObject> out;
        for (const auto& [rawCmd, body] : received)
            if (rawCmd == code) out << body;
        return out;
    }
    // Whether the server's copy of a text sent here has come back.
    bool echoed(const QString& text) const {
        for (const QJsonObject& body : bodies(603) + bodies(607))
            if (body.value(QLatin1StringView("c")).toString() == text) return true;
        return false;
    }
};

} // namespace

class TestDemoWorldMembers : public QObject {
    Q_OBJECT

    StoreFixture f;
    QNetworkAccessManager nam;

    // lilei signed in, its chat list loaded and its IM connection up.
    std::unique_ptr<AppState> lileiSignedIn() {
        auto store = f.makeStore();
        const DemoWorld::Account lilei = DemoWorld::lilei();
        runTask(store->account()->login(lilei.loginname, lilei.password));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, kMemberWait)) return nullptr;
        return store;
    }

    std::unique_ptr<MemberConnection> demoConnected() {
        auto member = std::make_unique<MemberConnection>(DemoWorld::demo());
        member->socket.open(f.im.host(), f.im.port(), false);
        if (!QTest::qWaitFor([&] { return member->handshake; }, kMemberWait)) return nullptr;
        return member;
    }

    // A form POST as demo, outside the store's cookie jar; the answer's data.
    QJsonValue postAsDemo(const char* path, const QByteArray& form) {
        QNetworkRequest request(QUrl(f.http.baseUrl().toString() + "/myzorq" + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        request.setRawHeader("Cookie", QByteArray(DemoWorld::kCookieName) + '=' +
                                           DemoWorld::demo().token.toUtf8());
        QNetworkReply* reply = nam.post(request, form);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(kMemberWait)) return {};
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1StringView("data"));
    }

    // demo says `text` in one of its chats; returns once the server has
    // taken it (its copy came back).
    static bool demoSays(MemberConnection& demo, qint64 chat, bool group, const QString& text) {
        ChatTextRequest request;
        request.chatlinkid = chat;
        request.group = group;
        request.text = text;
        sendRequest(demo.socket, request);
        return QTest::qWaitFor([&] { return demo.echoed(text); }, kMemberWait);
    }

    // The frames the server got on the store's own connection.
    QStringList lileiFrames(int connectionId) const {
        QStringList out;
        for (const auto& frame : f.im.frames(connectionId))
            out << QString::fromUtf8(frame.bytes);
        return out;
    }

    // lilei opens a chat of its list and the server has heard it enter and
    // acknowledge.
    bool lileiOpens(AppState& store, int connectionId, qint64 chat) {
        const QString route = QStringLiteral("/myzorq/chat/readAck");
        const int acks = f.http.callCount(route);
        const QString enter = QStringLiteral(R"(00710{"chatlinkid":"%1","oper":"1"})").arg(chat);
        store.conversation()->selectSession(*store.sessions()->list()->find(chat));
        return QTest::qWaitFor(
            [&] {
                return f.http.callCount(route) > acks && lileiFrames(connectionId).contains(enter);
            },
            kMemberWait);
    }

    // The chat's row as the server lists it now.
    static std::optional<ChatSession> rowAfterReload(AppState& store, qint64 chat) {
        runTask(store.sessions()->refreshSessions(true));
        return store.sessions()->list()->find(chat);
    }

    static std::optional<qint64> unreadAfterReload(AppState& store, qint64 chat) {
        const auto row = rowAfterReload(store, chat);
        return row ? row->notreadcount : std::nullopt;
    }

    // The readflag of demo's messages in its chat with lilei, by text, as a
    // fresh history page reports them.
    static QHash<QString, qint64> readFlags(MemberConnection& demo, qint64 chat) {
        const int pages = int(demo.bodies(605).size());
        sendRequest(demo.socket, HistoryRequest{chat, false, std::nullopt});
        QHash<QString, qint64> flags;
        if (!QTest::qWaitFor([&] { return demo.bodies(605).size() > pages; }, kMemberWait))
            return flags;
        for (const QJsonValue& message :
             demo.bodies(605).last().value(QLatin1StringView("data")).toArray())
            flags.insert(message[QLatin1StringView("c")].toString(),
                         message[QLatin1StringView("readflag")].toInteger(-1));
        return flags;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    void aNewGroupReachesTheOtherMembersChatListAtOnce() {
        auto store = lileiSignedIn();
        QVERIFY(store);
        auto demo = demoConnected();
        QVERIFY(demo);
        const QJsonValue created = postAsDemo("/chat/createGroup.zorq_x",
                                              "name=%E8%AF%BB%E4%B9%A6%E4%BC%9A&uidList=10002");
        const qint64 groupid = created[QLatin1StringView("groupid")].toInteger();
        QCOMPARE(groupid, DemoWorld::kFirstCreatedGroupId);
        // Nobody reloads on lilei's side but for the server's notice.
        auto listed = [&] {
            const SessionListModel* rows = store->sessions()->list();
            for (int i = 0; i < rows->count(); ++i)
                if (rows->at(i).isGroup() && rows->at(i).bizid == groupid)
                    return rows->at(i).name.value_or(QString());
            return QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringLiteral("读书会"), kMemberWait);
        // The maker's other windows hear of it too.
        QTRY_COMPARE_WITH_TIMEOUT(int(demo->bodies(738).size()), 1, kMemberWait);
    }

    void aNewGroupReachesTheOtherMembersGroupListAtOnce() {
        auto store = lileiSignedIn();
        QVERIFY(store);
        ContactsStore* contacts = store->contacts();
        // The sign-in's own contacts load has ended: what follows is not it.
        QTRY_VERIFY_WITH_TIMEOUT(!contacts->groups()->isEmpty(), kMemberWait);
        const QJsonValue created = postAsDemo("/chat/createGroup.zorq_x",
                                              "name=%E8%AF%BB%E4%B9%A6%E4%BC%9A&uidList=10002");
        const qint64 groupid = created[QLatin1StringView("groupid")].toInteger();
        QCOMPARE(groupid, DemoWorld::kFirstCreatedGroupId);
        // Nobody asks lilei's contacts to reload: the 群聊 tab is not shown.
        QTRY_VERIFY_WITH_TIMEOUT(contacts->groups()->find(groupid), kMemberWait);
        QCOMPARE(contacts->groups()->find(groupid)->name, std::optional<QString>("读书会"));
    }

    void aRemarkNamesTheChatAfterAReload_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<qint64>("friendUid");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("shown");
        QTest::newRow("demo names lilei") << "demo" << qint64(10002) << "小李"
                                          << "小李";
        QTest::newRow("lilei names demo") << "lilei" << qint64(10001) << "老同学"
                                          << "老同学";
        QTest::newRow("a shipped remark cleared gives the nick back")
            << "demo" << qint64(10008) << ""
            << "张伟";
    }

    void aRemarkNamesTheChatAfterAReload() {
        QFETCH(QString, account);
        QFETCH(qint64, friendUid);
        QFETCH(QString, remark);
        QFETCH(QString, shown);
        auto store = f.makeStore();
        runTask(store->account()->login(account, account + QStringLiteral("123")));
        QVERIFY(store->account()->isLoggedIn());
        const auto chat = runTask(APIService::activateChat(friendUid, std::nullopt)).value;
        QVERIFY(chat && *chat);

        runTask(store->contacts()->updateFriendRemark(friendUid, remark));
        QVERIFY(store->account()->errorMessage().isEmpty());
        const auto listed = rowAfterReload(*store, (*chat)->id);
        QVERIFY(listed);
        QCOMPARE(listed->name.value_or(QString()), shown);
        // The friend list and the profile say the same.
        runTask(store->contacts()->refreshContacts(true));
        const auto row = store->contacts()->friends()->find(friendUid);
        QVERIFY(row);
        QCOMPARE(row->remarkname.value_or(QString()), remark);
        const auto profile = runTask(APIService::userInfo(friendUid)).value;
        QVERIFY(profile);
        QCOMPARE(profile->value(QLatin1StringView("remarkname")).toString(), remark);
    }

    void whatArrivesInTheOpenChatIsReadThere() {
        auto store = lileiSignedIn();
        QVERIFY(store);
        const int lileiConnection = f.im.connections().last().id;
        auto demo = demoConnected();
        QVERIFY(demo);
        const QString pair = QStringLiteral("p:10001:10002");
        const QString team = QStringLiteral("g:20001");
        const qint64 demoChat = DemoWorld::chatOf(DemoWorld::demo().uid, pair);
        const qint64 demoTeam = DemoWorld::chatOf(DemoWorld::demo().uid, team);
        const qint64 lileiChat = DemoWorld::chatOf(DemoWorld::lilei().uid, pair);
        const qint64 lileiTeam = DemoWorld::chatOf(DemoWorld::lilei().uid, team);

        // Before lilei looks: unread until the chat is opened.
        QVERIFY(demoSays(*demo, demoChat, false, QStringLiteral("早")));
        QCOMPARE(unreadAfterReload(*store, lileiChat), std::optional<qint64>(1));
        QVERIFY(lileiOpens(*store, lileiConnection, lileiChat));

        // While lilei looks, the chat stays read.
        for (const char* text : {"在吗", "下午开会", "别忘了带电脑"})
            QVERIFY(demoSays(*demo, demoChat, false, QString::fromUtf8(text)));
        QCOMPARE(unreadAfterReload(*store, lileiChat), std::optional<qint64>(0));

        // lilei moves to the group: the group is read as it arrives, the
        // chat it left is not.
        QVERIFY(lileiOpens(*store, lileiConnection, lileiTeam));
        QVERIFY(demoSays(*demo, demoTeam, true, QStringLiteral("群里也说一声")));
        QVERIFY(demoSays(*demo, demoChat, false, QStringLiteral("看到回我")));
        QCOMPARE(unreadAfterReload(*store, lileiTeam), std::optional<qint64>(0));
        QCOMPARE(unreadAfterReload(*store, lileiChat), std::optional<qint64>(1));

        // demo's history: read by opening, read on arrival, and unread.
        const QHash<QString, qint64> flags = readFlags(*demo, demoChat);
        for (const char* text : {"早", "在吗", "下午开会", "别忘了带电脑"})
            QCOMPARE(flags.value(QString::fromUtf8(text), -2), 1);
        QCOMPARE(flags.value(QStringLiteral("看到回我"), -2), 0);
    }
};

QTEST_MAIN(TestDemoWorldMembers)
#include "test_demo_world_members.moc"
