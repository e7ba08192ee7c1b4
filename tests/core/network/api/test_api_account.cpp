// The profile, password, switch, device and pat operations against the local
// server.
#include "network/api/api_account.h"
#include "network/api/api_login.h"
#include "support/api_fixture.h"
#include "support/json_literals.h"
#include "support/task_runner.h"

#include <QTest>

#include <functional>

using namespace kivo;
using fakezorq::Reply;
using kivo::test::apiErrorText;
using kivo::test::jsonValue;
using kivo::test::runTask;

namespace {

using Operation = std::function<QCoro::Task<>()>;

// The one-request updates by name, so that the data table can name them.
Operation updateOperation(const QByteArray& name) {
    using namespace APIService;
    // Built once on the first call. Each entry makes a fresh task, so a row can run its operation
    // twice, first against success and then against a refusal. Texts such as "a b+c" and "hi&bye"
    // are chosen so that the encoding of the form shows in the request.
    static const QHash<QByteArray, Operation> operations{
        {"nick", [] { return updateNick(QStringLiteral("a b+c")); }},
        {"sign", [] { return updateSign(QStringLiteral("hi&bye")); }},
        {"pat suffix", [] { return updatePatSuffix(QStringLiteral("的头")); }},
        {"remind off", [] { return updateRemind(false); }},
        {"remind on", [] { return updateRemind(true); }},
        {"friend verify", [] { return updateFriendVerify(true); }},
        {"search off", [] { return updateSearchFlag(false); }},
        {"privacy switch",
         [] { return updateUserExt(QStringLiteral("uidFind"), QStringLiteral("0")); }},
        {"visible days",
         [] { return updateUserExt(QStringLiteral("momentVisibleDays"), QStringLiteral("3")); }},
        {"keep origin only", [] { return updateChatSettings(std::nullopt, std::nullopt, true); }},
        {"enter and download", [] { return updateChatSettings(true, false, std::nullopt); }},
        {"remove device", [] { return removeLoginDevice(QStringLiteral("s-1")); }},
    };
    // An unknown name gives an empty function, and calling that throws std::bad_function_call, so
    // every table row must name an entry here.
    return operations.value(name);
}

} // namespace

class TestAPIAccount : public QObject {
    Q_OBJECT

private:
    // The local server and its helpers; sent() gives each request as method, target and body in
    // one text.
    kivo::test::APIFixture m_fx;

private Q_SLOTS:
    // The server starts once for all tests and is reset before each one.
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { m_fx.reset(); }

    void updates_data() {
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<QByteArray>("request");
        // The expected line is method, path and form body: the space becomes %20 and + becomes
        // %2B, so the values can't be misread as form syntax.
        QTest::newRow("nick") << QByteArray("nick")
                              << QByteArray("POST /myzorq/user/updateNick nick=a%20b%2Bc");
        QTest::newRow("sign") << QByteArray("sign")
                              << QByteArray("POST /myzorq/user/updatSign sign=hi%26bye");
        // This route carries the .zorq_x suffix, and the suffix text is sent percent-encoded as
        // UTF-8.
        QTest::newRow("pat suffix")
            << QByteArray("pat suffix")
            << QByteArray("POST /myzorq/user/updatePatSuffix.zorq_x suffix=%E7%9A%84%E5%A4%B4");
        // Booleans go out as 1 for on and 2 for off, never as 0.
        QTest::newRow("remind off")
            << QByteArray("remind off") << QByteArray("POST /myzorq/user/updatRemind remindflag=2");
        QTest::newRow("remind on")
            << QByteArray("remind on") << QByteArray("POST /myzorq/user/updatRemind remindflag=1");
        QTest::newRow("friend verify") << QByteArray("friend verify")
                                       << QByteArray("POST /myzorq/user/updatValid fdvalidtype=1");
        QTest::newRow("search off") << QByteArray("search off")
                                    << QByteArray("POST /myzorq/user/updatSearchFlag searchflag=2");
        // Extension settings send the name and the value as two separate fields.
        QTest::newRow("privacy switch")
            << QByteArray("privacy switch")
            << QByteArray("POST /myzorq/user/updateUserExt extName=uidFind&extValue=0");
        QTest::newRow("visible days")
            << QByteArray("visible days")
            << QByteArray("POST /myzorq/user/updateUserExt extName=momentVisibleDays&extValue=3");
        // Only the arguments given are sent; the nullopt ones are left out of the form.
        QTest::newRow("keep origin only")
            << QByteArray("keep origin only")
            << QByteArray("POST /myzorq/user/updateChatSettings keeporiginmediaflag=1");
        // Form keys come sorted by name, and false is sent as 2.
        QTest::newRow("enter and download")
            << QByteArray("enter and download")
            << QByteArray("POST /myzorq/user/updateChatSettings "
                          "autodownloadotherflag=2&entertosendflag=1");
        QTest::newRow("remove device")
            << QByteArray("remove device")
            << QByteArray("POST /myzorq/user/removeLoginDevice sessionid=s-1");
    }
    void updates() {
        QFETCH(QByteArray, operation);
        QFETCH(QByteArray, request);
        // Every route answers success, so this test doesn't need to know each operation's own
        // path.
        m_fx.server.setDefaultReply(Reply::success());
        QVERIFY(runTask(updateOperation(operation)()).value);
        // Each operation makes exactly one request, sent as a URL-encoded form with UTF-8 charset.
        QCOMPARE(m_fx.sent(), QList<QByteArray>{request});
        QCOMPARE(m_fx.server.requests().first().header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded; charset=UTF-8"));

        // A refusal is thrown as it comes, with no second request.
        m_fx.server.clearRequests();
        m_fx.server.setDefaultReply(Reply::failure(QStringLiteral("不允许")));
        QCOMPARE(apiErrorText(runTask(updateOperation(operation)())), QStringLiteral("不允许"));
        // sent() counts one after clearRequests, which shows the refusal made no retry.
        QCOMPARE(m_fx.sent().size(), 1);
    }

    // With all three settings absent, the call succeeds without touching the server.
    void chatSettingsWithoutArgumentsSendNothing() {
        const auto outcome =
            runTask(APIService::updateChatSettings(std::nullopt, std::nullopt, std::nullopt));
        QVERIFY(outcome.value);
        QVERIFY(m_fx.sent().isEmpty());
    }

    // Three fields are sent: the old password's protected form and the new one's twice. The third
    // argument never appears in the body.
    void passwordChangeSendsProtectedForms() {
        m_fx.server.setReply(m_fx.route("/user/updatePwd"), Reply::success());
        const auto outcome = runTask(APIService::updatePassword(
            QStringLiteral("old pw"), QStringLiteral("new pw"), QStringLiteral("zhang")));
        QVERIFY(outcome.value);
        const auto requests = m_fx.server.requests();
        QCOMPARE(requests.size(), 1);
        const auto items = requests.first().formItems();
        QCOMPARE(items.size(), 3);
        // The expected values come from the same protectedPasswordForm, so this checks which field
        // gets which value, not the transform itself.
        const QString newForm = api::protectedPasswordForm(QStringLiteral("new pw"));
        QCOMPARE(requests.first().param("initPwd"),
                 api::protectedPasswordForm(QStringLiteral("old pw")));
        QCOMPARE(requests.first().param("newPwd"), newForm);
        QCOMPARE(requests.first().param("emailpwd"), newForm);
        QVERIFY(!requests.first().body.contains("zhang"));
    }

    // The part's Content-Type follows the file extension regardless of case, and an unknown
    // extension is sent as image/jpeg.
    void avatarUpload_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("mime");
        QTest::newRow("png") << "me.PNG" << QByteArray("image/png");
        QTest::newRow("unknown") << "me.bin" << QByteArray("image/jpeg");
    }
    void avatarUpload() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, mime);
        m_fx.server.setReply(m_fx.route("/user/updateAvatar", PathSuffix::zorq),
                             Reply::success(QStringLiteral("/avatar/1.png")));
        // The explicit length 10 makes the 0x89 byte and "PNG-bytes" the whole payload.
        const auto outcome =
            runTask(APIService::updateAvatar(QByteArray("\x89PNG-bytes", 10), fileName));
        QVERIFY(outcome.value);
        const auto requests = m_fx.server.requests();
        QCOMPARE(requests.size(), 1);
        const auto& request = requests.first();
        QCOMPARE(request.method + ' ' + request.target,
                 QByteArray("POST /myzorq/user/updateAvatar.zorq_x"));
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        // The file part must carry the name uploadFile, the file name as given and the raw bytes,
        // and it must be the only part.
        QVERIFY(request.body.contains("Content-Disposition: form-data; name=\"uploadFile\"; "
                                      "filename=\"" +
                                      fileName.toUtf8() + "\"\r\nContent-Type: " + mime +
                                      "\r\n\r\n\x89PNG-bytes\r\n"));
        QCOMPARE(request.body.count("Content-Disposition"), 1);
    }

    void pat_data() {
        // A groupId of -1 in the table means that no group argument is passed at all.
        QTest::addColumn<qint64>("groupId"); // -1: none
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mid");
        QTest::addColumn<QString>("suffix");
        // A numeric mid is returned as its text.
        QTest::newRow("one-to-one, numeric mid")
            << qint64(-1) << QByteArray("{\"text\": \"你拍了拍 A\", \"mid\": 123}")
            << QByteArray("chatmode=1&touid=42") << "你拍了拍 A"
            << "123"
            << "";
        // A group id of 0 is left out of the form as if absent, and a text mid is taken as it is.
        QTest::newRow("group id 0 is not sent") << qint64(0) << QByteArray("{\"mid\": \"m9\"}")
                                                << QByteArray("chatmode=1&touid=42") << ""
                                                << "m9"
                                                << "";
        // When the answer holds an object under data, the fields are read from that inner object
        // only, so the outer text is ignored.
        QTest::newRow("group, inner data")
            << qint64(7) << QByteArray("{\"data\": {\"suffix\": \"的肩膀\"}, \"text\": \"outer\"}")
            << QByteArray("chatmode=1&groupid=7&touid=42") << ""
            << ""
            << "的肩膀";
        // An answer that is not an object still succeeds, with all three fields absent.
        QTest::newRow("not an object")
            << qint64(-1) << QByteArray("\"done\"") << QByteArray("chatmode=1&touid=42") << ""
            << ""
            << "";
    }
    void pat() {
        QFETCH(qint64, groupId);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, mid);
        QFETCH(QString, suffix);
        m_fx.server.setReply(m_fx.route("/chat/patPat", PathSuffix::zorq),
                             Reply::success(jsonValue(data)));
        const auto outcome = runTask(
            APIService::patPat(1, 42, groupId < 0 ? std::nullopt : std::optional<qint64>(groupId)));
        QVERIFY(outcome.value);
        QCOMPARE(m_fx.sent(), QList<QByteArray>{"POST /myzorq/chat/patPat.zorq_x " + body});
        // Empty table texts stand for absent optional fields.
        auto orNone = [](const QString& s) {
            return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
        };
        QCOMPARE(outcome.value->text, orNone(text));
        QCOMPARE(outcome.value->mid, orNone(mid));
        QCOMPARE(outcome.value->suffix, orNone(suffix));
    }

    void loginDevices_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("sessionIds");
        // Elements that are not objects, and rows without a sessionid, are dropped.
        QTest::newRow("list with a number and a row without id")
            << QByteArray("[{\"sessionid\": \"a\"}, 5, {\"deviceType\": 1}]") << QStringList{"a"};
        QTest::newRow("rows under list")
            << QByteArray("{\"list\": [{\"sessionid\": \"b\"}, {\"sessionid\": \"c\"}]}")
            << QStringList{"b", "c"};
        // An object with no list gives an empty list, not an error.
        QTest::newRow("no rows") << QByteArray("{\"total\": 0}") << QStringList{};
    }
    void loginDevices() {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, sessionIds);
        m_fx.server.setReply(m_fx.route("/user/listLoginDevices"), Reply::success(jsonValue(data)));
        const auto outcome = runTask(APIService::listLoginDevices());
        QVERIFY(outcome.value);
        QStringList ids;
        for (const LoginDevice& device : *outcome.value)
            ids.append(device.sessionId);
        QCOMPARE(ids, sessionIds);
        // Listing is a plain GET with no query and no body.
        QCOMPARE(m_fx.sent(), QList<QByteArray>{"GET /myzorq/user/listLoginDevices"});
    }
};

QTEST_GUILESS_MAIN(TestAPIAccount)
#include "test_api_account.moc"
