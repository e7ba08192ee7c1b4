// The demo world as its members see it, with the real store signed in as
// one account and, where another member acts, demo on a connection of its
// own (the real IM client with demo's token, and plain HTTP requests with
// demo's session cookie): a new group reaches the other member at once, and
// a remark names the chat wherever the name is shown.

#include "fakezorq/demo_world.h"
#include "network/api/api_chat.h"
#include "network/api/api_contacts_groups.h"
#include "network/im_socket_client.h"
#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/session_store.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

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

    // The chat's row as the server lists it now.
    static std::optional<ChatSession> rowAfterReload(AppState& store, qint64 chat) {
        runTask(store.sessions()->refreshSessions(true));
        return store.sessions()->list()->find(chat);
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
};

QTEST_MAIN(TestDemoWorldMembers)
#include "test_demo_world_members.moc"
