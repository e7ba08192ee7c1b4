// The native bridge with a real page: a test package whose page records
// every reply, driven through MiniNative.invoke over the web channel.

#include "services/mini_programs/mini_storage.h"
#include "support/mini_runtime_fixture.h"
#include "support/web_engine_test.h"

#include <QTest>

using namespace kivo;
using fakezorq::ZipEntry;

namespace {

// Program id that the bridge tests install their package under. Stored values are kept per program
// id, and storageKeepsValuesPerProgram builds a second program id by appending "_b" to this one.
const QString kBridgeApp = QStringLiteral("kivo.test.bridge");

QList<ZipEntry> package() {
    return {{QStringLiteral("index.html"), test::recordingPage("P")},
            {QStringLiteral("a.html"), test::recordingPage("A")},
            {QStringLiteral("b.html"), test::recordingPage("B")}};
}

// Builds a success result in the form the bridge is expected to send: the given fields plus errMsg
// set to the api name followed by ":ok". For example, ok("checkSession") is
// {errMsg:"checkSession:ok"}. result is taken by value, so the errMsg insert never touches the
// caller's object.
QJsonObject ok(const QString& api, QJsonObject result = {}) {
    result.insert(QStringLiteral("errMsg"), api + QStringLiteral(":ok"));
    return result;
}

// Full envelope the page records for one call: the echoed id, the success flag, the api name and
// the result. callsAreAnsweredByTheTable compares whole envelopes, so a field the bridge adds or
// leaves out fails the row.
QJsonObject reply(const QString& id, bool success, const QString& api, const QJsonObject& result) {
    return {{"id", id}, {"ok", success}, {"api", api}, {"result", result}};
}

// A failure keeps the same envelope with ok false and a result that carries only errMsg. The id
// and api are still echoed, so the page can match the failure to its call.
QJsonObject failure(const QString& id, const QString& api, const QString& message) {
    return reply(id, false, api, {{"errMsg", message}});
}

} // namespace

// Every slot shares one MiniRuntimeFixture. init resets it before each test, including each data
// row, and cleanup drops the runtime afterwards. So each test must open the package itself before
// it makes any call, and nothing a test sets is left for the next one.
class TestMiniBridge : public QObject {
    Q_OBJECT

    test::MiniRuntimeFixture m_mini;

    // QVERIFY inside this helper returns only from the helper. A failed open is recorded as a
    // failure, but the calling test goes on to its next line.
    void openPackage() { QVERIFY(m_mini.open(kBridgeApp, package())); }

    // Posts a call and waits for the page to be on `path`.
    void navigate(const QString& api, const QString& url, const QString& path) {
        // The call uses the api name as its id and is posted as a JSON value, not as text (false).
        // The helper does not wait for the navigation reply; it waits for the page's path to
        // change.
        m_mini.post(
            QString::fromUtf8(
                QJsonDocument(
                    QJsonObject{{"api", api}, {"id", api}, {"options", QJsonObject{{"url", url}}}})
                    .toJson(QJsonDocument::Compact)),
            false);
        // Reaching the path is not enough, because replies sent before the new page's script has
        // run would not be kept. Waiting until window.replies exists means later calls made on
        // this page have somewhere to record their answers.
        QTRY_COMPARE_WITH_TIMEOUT(m_mini.path(), path, test::MiniRuntimeFixture::kWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_mini.js(QStringLiteral("typeof window.replies")).toString() ==
                                     u"object",
                                 test::MiniRuntimeFixture::kWait);
    }

private Q_SLOTS:
    // The fixture is started once for the whole test case, so a failure here fails every slot that
    // follows.
    void initTestCase() { QVERIFY(m_mini.start()); }

    // Before each test, the fixture state and the whole mini program cache folder are cleared, and
    // the host, clipboard and signed-in user are replaced. Recorded titles, dialogs, stored values
    // and clipboard consent never carry over from an earlier test.
    void init() {
        m_mini.reset();
        QDir(AppCache::miniDir()).removeRecursively();
        // A fresh FakeBridgeHost starts with empty lists of titles, modals, sheets and clipboard
        // asks, and a close count of zero. The assertions count these lists, so they must start
        // empty.
        m_mini.host = test::FakeBridgeHost();
        m_mini.clipboard = std::make_shared<FakeClipboardText>();
        // Default user: id 10001 with a nick and an avatar path. The login code row and the
        // userInfo rows of the table are built from these exact values.
        m_mini.user = {10001, QStringLiteral("演示用户"), QStringLiteral("/avatars/1.png")};
    }

    // Dropping the runtime closes its page and bridge before the next init clears the folder that
    // storage and packages live in.
    void cleanup() { m_mini.runtime.reset(); }

    // Each row is an api name, its options and the exact reply expected.
    // callsAreAnsweredByTheTable calls without an id, so every expected reply carries the
    // fixture's default id "c1".
    void callsAreAnsweredByTheTable_data() {
        QTest::addColumn<QString>("api");
        QTest::addColumn<QJsonObject>("options");
        QTest::addColumn<QJsonObject>("expected");
        const QString id = QStringLiteral("c1");
        // The expected code joins a fixed prefix, this program's id and the user id 10001,
        // followed by a trailing part. loginCodesFollowTheClock shows that the trailing part
        // changes with the fixture clock.
        QTest::newRow("login") << "login" << QJsonObject()
                               << reply(id, true, "login",
                                        ok("login", {{"code", "zorq_kivo.test.bridge_10001_"
                                                              "1700000000123"}}));
        // userInfo comes only from the fixture user's nick and avatar; gender is 0 in every case.
        const QJsonObject info{
            {"nickName", "演示用户"}, {"avatarUrl", "/avatars/1.png"}, {"gender", 0}};
        // getUserInfo and getUserProfile give the same answer.
        for (const char* api : {"getUserInfo", "getUserProfile"})
            QTest::newRow(api) << api << QJsonObject()
                               << reply(id, true, api, ok(api, {{"userInfo", info}}));
        QTest::newRow("checkSession") << "checkSession" << QJsonObject()
                                      << reply(id, true, "checkSession", ok("checkSession"));
        // Reading or opening settings and authorize all report a single grant, scope.userInfo
        // true, and these rows pass no options at all.
        for (const char* api : {"getSetting", "openSetting", "authorize"})
            QTest::newRow(api) << api << QJsonObject()
                               << reply(id, true, api,
                                        ok(api, {{"authSetting",
                                                  QJsonObject{{"scope.userInfo", true}}}}));
        // These two rows compare against the bridge's own static values, so they follow
        // MiniBridge::systemInfo and menuButtonRect rather than fixed numbers written into the
        // test.
        QTest::newRow("getSystemInfo")
            << "getSystemInfo" << QJsonObject()
            << reply(id, true, "getSystemInfo", MiniBridge::systemInfo());
        QTest::newRow("menu button")
            << "getMenuButtonBoundingClientRect" << QJsonObject()
            << reply(id, true, "getMenuButtonBoundingClientRect", MiniBridge::menuButtonRect());
        // Setting a title answers with a bare ok; theTitleGoesToTheWindowOnlyWhenGiven checks what
        // reaches the window.
        QTest::newRow("title") << "setNavigationBarTitle" << QJsonObject{{"title", "标题"}}
                               << reply(id, true, "setNavigationBarTitle",
                                        ok("setNavigationBarTitle"));
        // UI and device calls that are accepted with empty options and answer success with only
        // errMsg, each under its own api name.
        for (const char* api : {"showToast", "hideToast", "showLoading", "hideLoading",
                                "vibrateShort", "vibrateLong", "makePhoneCall", "showShareMenu",
                                "openCustomerServiceChat", "previewImage", "openLocation"})
            QTest::newRow(api) << api << QJsonObject() << reply(id, true, api, ok(api));
        // The network type is always reported as wifi; bodiesAreReadInEveryForm uses this fixed
        // answer to recognise its replies.
        QTest::newRow("getNetworkType")
            << "getNetworkType" << QJsonObject()
            << reply(id, true, "getNetworkType", ok("getNetworkType", {{"networkType", "wifi"}}));
        // A freshly reset program has no keys and a current size of 0; the reported limit is
        // 10240.
        QTest::newRow("getStorageInfo")
            << "getStorageInfo" << QJsonObject()
            << reply(id, true, "getStorageInfo",
                     ok("getStorageInfo",
                        {{"keys", QJsonArray()}, {"currentSize", 0}, {"limitSize", 10240}}));
        // With the fake host's default modal answer, the modal resolves as confirmed and not
        // cancelled.
        QTest::newRow("showModal")
            << "showModal" << QJsonObject{{"title", "t"}, {"content", "c"}}
            << reply(id, true, "showModal",
                     ok("showModal", {{"cancel", false}, {"confirm", true}}));
        // With the host's default sheet answer, the first item, index 0, is picked.
        QTest::newRow("showActionSheet")
            << "showActionSheet" << QJsonObject{{"itemList", QJsonArray{"a", "b"}}}
            << reply(id, true, "showActionSheet", ok("showActionSheet", {{"tapIndex", 0}}));
        // A sheet without an itemList fails with a parameter error instead of being shown.
        QTest::newRow("an empty action sheet")
            << "showActionSheet" << QJsonObject()
            << failure(id, "showActionSheet", "showActionSheet:fail parameter error");
        // Names the bridge does not serve, including the case variant "Login" and the empty name,
        // each fail with "<api>:fail not supported". So the lookup is case-sensitive, and even an
        // empty api name gets a reply that echoes it.
        for (const char* api :
             {"requestPayment", "chooseImage", "chooseMedia", "getImageInfo",
              "saveImageToPhotosAlbum", "getLocation", "chooseLocation", "scanCode",
              "getBatteryInfo", "clearStorageSync", "hideModal", "Login", ""})
            QTest::newRow(qPrintable(QStringLiteral("unsupported %1").arg(api)))
                << api << QJsonObject()
                << failure(id, api,
                           QString::fromLatin1(api) + QStringLiteral(":fail not supported"));
    }

    // Each data row opens the package anew, because init resets the fixture between rows.
    void callsAreAnsweredByTheTable() {
        QFETCH(QString, api);
        QFETCH(QJsonObject, options);
        QFETCH(QJsonObject, expected);
        openPackage();
        // The whole envelope is compared, so the id, the ok flag, the api and every result field
        // must match.
        QCOMPARE(m_mini.call(api, options), expected);
    }

    // Three calls: a title padded with blanks, a call with no title, and a title of 100
    // characters. The host receives two titles: the first with its blanks trimmed, the third cut
    // to kMaxTitleChars. The call without a title sends nothing to the window.
    void theTitleGoesToTheWindowOnlyWhenGiven() {
        openPackage();
        // The later calls use ids c2 and c3, so each reply can be told apart from the others.
        m_mini.call(QStringLiteral("setNavigationBarTitle"), {{"title", "  新标题 "}});
        m_mini.call(QStringLiteral("setNavigationBarTitle"), {}, QStringLiteral("c2"));
        m_mini.call(QStringLiteral("setNavigationBarTitle"),
                    {{"title", QStringLiteral("长").repeated(100)}}, QStringLiteral("c3"));
        QCOMPARE(m_mini.host.titles,
                 (QStringList{QStringLiteral("新标题"),
                              QStringLiteral("长").repeated(MiniBridge::kMaxTitleChars)}));
    }

    // Clearing the user before opening means the runtime starts with no one signed in.
    void withoutAUserLoginFailsAndNamesAreFixed() {
        m_mini.user = {};
        openPackage();
        // login fails outright with a fixed message. checkSession, by contrast, still comes back
        // as a successful reply whose errMsg reads "checkSession:fail".
        QCOMPARE(m_mini.call(QStringLiteral("login")),
                 failure(QStringLiteral("c1"), QStringLiteral("login"), QStringLiteral("未登录")));
        QCOMPARE(m_mini.call(QStringLiteral("checkSession"), {}, QStringLiteral("c2")),
                 reply(QStringLiteral("c2"), true, QStringLiteral("checkSession"),
                       {{"errMsg", "checkSession:fail"}}));
        // getUserInfo still succeeds without a user, falling back to a fixed nick, an empty avatar
        // and gender 0.
        QCOMPARE(m_mini.call(QStringLiteral("getUserInfo"), {}, QStringLiteral("c3"))
                     ->value("result")
                     .toObject()
                     .value("userInfo")
                     .toObject(),
                 (QJsonObject{{"nickName", "用户"}, {"avatarUrl", ""}, {"gender", 0}}));
        // An empty nick is a nick.
        m_mini.user = {7, QString(), std::nullopt};
        // With a user present but an empty nick and no avatar, the empty nick is sent as it is.
        // The fallback nick is used only when there is no user at all.
        QCOMPARE(m_mini.call(QStringLiteral("getUserInfo"), {}, QStringLiteral("c4"))
                     ->value("result")
                     .toObject()
                     .value("userInfo")
                     .toObject()
                     .value("nickName"),
                 QJsonValue(""));
    }

    // Two logins at the same clock value give the same code, and the code changes once m_mini.now
    // moves by one. So the code depends on the clock, not on a counter or on the call id.
    void loginCodesFollowTheClock() {
        openPackage();
        const auto first = m_mini.call(QStringLiteral("login"), {}, QStringLiteral("l1"));
        const auto same = m_mini.call(QStringLiteral("login"), {}, QStringLiteral("l2"));
        ++m_mini.now;
        const auto later = m_mini.call(QStringLiteral("login"), {}, QStringLiteral("l3"));
        // Reads result.code from a reply. It dereferences the optional, so it assumes each login
        // was answered.
        const auto code = [](const std::optional<QJsonObject>& r) {
            return r->value("result").toObject().value("code").toString();
        };
        QCOMPARE(code(first), code(same));
        QVERIFY(code(first) != code(later));
    }

    // Each row is a raw body, whether it is posted as text or as a JSON value, and the id its
    // reply must carry.
    void bodiesAreReadInEveryForm_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<QString>("id"); // "#": no reply
        // The same object sent as a string is parsed and answered just like the object form.
        QTest::newRow("object") << R"({"api":"getNetworkType","id":"x"})" << false << "x";
        QTest::newRow("text of an object") << R"({"api":"getNetworkType","id":"x"})" << true << "x";
        // When there is no id, reqId is used as the reply id.
        QTest::newRow("reqId") << R"({"api":"getNetworkType","reqId":"r"})" << false << "r";
        // A numeric id is echoed back as the string "7".
        QTest::newRow("numeric id") << R"({"api":"getNetworkType","id":7})" << false << "7";
        // A body without any id is still answered, with an empty id.
        QTest::newRow("no id") << R"({"api":"getNetworkType"})" << false << "";
        // An id made only of blanks counts as absent, so reqId "r" is used.
        QTest::newRow("blank id, reqId")
            << R"({"api":"getNetworkType","id":" ","reqId":"r"})" << false << "r";
        // Text that is not JSON, an array in either form, and a bare number are all dropped
        // without any reply.
        QTest::newRow("text not JSON") << "not json" << true << "#";
        QTest::newRow("an array") << R"([{"api":"getNetworkType","id":"x"}])" << false << "#";
        QTest::newRow("array text") << R"([{"api":"getNetworkType","id":"x"}])" << true << "#";
        QTest::newRow("a number") << "5" << false << "#";
    }

    // After the body is posted, a marker call is made. Its answer arrives only after the earlier
    // body has been handled, so the checks below see the body's final outcome.
    void bodiesAreReadInEveryForm() {
        QFETCH(QString, body);
        QFETCH(bool, asText);
        QFETCH(QString, id);
        openPackage();
        m_mini.post(body, asText);
        // A later call is answered after this one was weighed.
        QVERIFY(m_mini.call(QStringLiteral("getNetworkType"), {}, QStringLiteral("marker")));
        // A dropped body leaves the marker's reply as the only one the page recorded.
        if (id == u"#") {
            QCOMPARE(m_mini.replyCount(), 1);
            return;
        }
        // The reply found under the expected id must hold wifi, which shows the body was
        // dispatched as getNetworkType.
        const auto answer = m_mini.replyTo(id);
        QVERIFY(answer);
        QCOMPARE(answer->value("result").toObject().value("networkType").toString(),
                 QStringLiteral("wifi"));
    }

    // Which options a call uses: a non-object "option" (here a string) is ignored in favour of
    // "options", while an object "option" wins over "options". The recorded titles B then A show
    // the pick made in each case.
    void optionsComeFromOptionOrOptions() {
        openPackage();
        // The first call has a string option and an options object whose title is B.
        m_mini.post(QStringLiteral(R"({"api":"setNavigationBarTitle","id":"o","option":"text",)"
                                   R"("options":{"title":"B"}})"),
                    false);
        QVERIFY(m_mini.replyTo(QStringLiteral("o")));
        // The second call has both objects; A comes from option.
        m_mini.post(QStringLiteral(R"({"api":"setNavigationBarTitle","id":"p",)"
                                   R"("option":{"title":"A"},"options":{"title":"B"}})"),
                    false);
        QVERIFY(m_mini.replyTo(QStringLiteral("p")));
        // The order of titles matches the order of the calls, one title per call.
        QCOMPARE(m_mini.host.titles, (QStringList{"B", "A"}));
    }

    // Stored values are kept per program and per key. Keys are trimmed and non-string keys become
    // text, sync and async names reach the same store, and clearing stays inside the program.
    void storageKeepsValuesPerProgram() {
        openPackage();
        // The key " k " is stored as "k", and the array data comes back unchanged.
        m_mini.call(QStringLiteral("setStorage"), {{"key", " k "}, {"data", QJsonArray{1, "a"}}},
                    QStringLiteral("s1"));
        QCOMPARE(
            m_mini.call(QStringLiteral("getStorageSync"), {{"key", "k"}}, QStringLiteral("s2"))
                ->value("result")
                .toObject(),
            ok(QStringLiteral("getStorageSync"), {{"data", QJsonArray{1, "a"}}}));
        // A numeric key 5 is stored under "5", so the async getStorage for "5" finds the value the
        // sync setter wrote.
        m_mini.call(QStringLiteral("setStorageSync"), {{"key", 5}, {"data", "five"}},
                    QStringLiteral("s3"));
        QCOMPARE(m_mini.call(QStringLiteral("getStorage"), {{"key", "5"}}, QStringLiteral("s4"))
                     ->value("result")
                     .toObject()
                     .value("data"),
                 QJsonValue("five"));
        // Without data the key goes.
        m_mini.call(QStringLiteral("setStorage"), {{"key", "k"}}, QStringLiteral("s5"));
        // A missing key reads back as null data in a normal reply, not as a failure.
        QCOMPARE(m_mini.call(QStringLiteral("getStorage"), {{"key", "k"}}, QStringLiteral("s6"))
                     ->value("result")
                     .toObject()
                     .value("data"),
                 QJsonValue(QJsonValue::Null));
        // Clearing spares a program whose id extends this one's.
        MiniStorage::setValue(kBridgeApp + QStringLiteral("_b"), QJsonValue("x"), QJsonValue(1));
        // clearStorage removes the only key this program still has, "5".
        m_mini.call(QStringLiteral("clearStorage"), {}, QStringLiteral("s7"));
        QCOMPARE(m_mini.call(QStringLiteral("getStorage"), {{"key", "5"}}, QStringLiteral("s8"))
                     ->value("result")
                     .toObject()
                     .value("data"),
                 QJsonValue(QJsonValue::Null));
        QCOMPARE(MiniStorage::value(kBridgeApp + QStringLiteral("_b"), QJsonValue("x")),
                 QJsonValue(1));
    }

    void storageIsBounded() {
        openPackage();
        // Under the message bound in characters, over the value bound in bytes.
        const QString big(400'000, u'字');
        // No id is given, so the reply carries "c1". The write is refused with the limit message.
        QCOMPARE(m_mini.call(QStringLiteral("setStorage"), {{"key", "big"}, {"data", big}}),
                 failure(QStringLiteral("c1"), QStringLiteral("setStorage"),
                         QStringLiteral("setStorage:fail exceed storage limit")));
        // Nothing was written: the key reads back as null.
        QCOMPARE(MiniStorage::value(kBridgeApp, QJsonValue("big")), QJsonValue(QJsonValue::Null));
    }

    // navigateTo pushes the path being left onto the history, and navigateBack pops it and loads
    // that path again. At the root, navigateBack still answers ok but starts no load.
    void navigationKeepsAHistoryOfPaths() {
        openPackage();
        // Counting loadStarted lets the last step show that a back at the root loads nothing.
        QSignalSpy loads(m_mini.page(), &QWebEnginePage::loadStarted);
        // The relative url "a" resolves to /a.html and keeps its query x=1.
        navigate(QStringLiteral("navigateTo"), QStringLiteral("a?x=1"), QStringLiteral("/a.html"));
        QCOMPARE(m_mini.page()->url().query(), QStringLiteral("x=1"));
        navigate(QStringLiteral("navigateTo"), QStringLiteral("/b.html"),
                 QStringLiteral("/b.html"));
        // The history holds the pages that were left, not the current /b.html.
        QCOMPARE(m_mini.bridge().history(), (QStringList{"/index.html", "/a.html"}));
        navigate(QStringLiteral("navigateBack"), {}, QStringLiteral("/a.html"));
        // The history keeps paths: the query is gone.
        QCOMPARE(m_mini.page()->url().query(), QString());
        // After this second back the history is empty.
        navigate(QStringLiteral("navigateBack"), {}, QStringLiteral("/index.html"));
        // Load count before the back at the root; it must still be the same afterwards.
        const int before = int(loads.count());
        QVERIFY(m_mini.call(QStringLiteral("navigateBack"), {}, QStringLiteral("back3")));
        QCOMPARE(m_mini.replyTo(QStringLiteral("back3"))->value("result").toObject(),
                 ok(QStringLiteral("navigateBack")));
        // The reply to a later call means the back has been fully handled before the load count is
        // compared.
        QVERIFY(m_mini.call(QStringLiteral("getNetworkType"), {}, QStringLiteral("after")));
        QCOMPARE(int(loads.count()), before);
        QCOMPARE(m_mini.path(), QStringLiteral("/index.html"));
    }

    // redirectTo replaces the current page and empties the history, so a following navigateBack
    // has nowhere to go.
    void redirectingEmptiesTheHistory() {
        openPackage();
        navigate(QStringLiteral("navigateTo"), QStringLiteral("a"), QStringLiteral("/a.html"));
        navigate(QStringLiteral("redirectTo"), QStringLiteral("b"), QStringLiteral("/b.html"));
        QVERIFY(m_mini.bridge().history().isEmpty());
        QVERIFY(m_mini.call(QStringLiteral("navigateBack"), {}, QStringLiteral("back")));
        // The back with an empty history leaves the page on /b.html.
        QCOMPARE(m_mini.path(), QStringLiteral("/b.html"));
        // A page that does not resolve leaves the page where it is.
        QCOMPARE(m_mini
                     .call(QStringLiteral("reLaunch"), {{"url", "../../../etc/passwd"}},
                           QStringLiteral("re"))
                     ->value("result")
                     .toObject(),
                 ok(QStringLiteral("reLaunch")));
    }

    // Clearing modalAnswer leaves the host holding the modal open, so the showModal call stays
    // unanswered while a second dialog is tried.
    void dialogsAskTheUserOneAtATime() {
        m_mini.host.modalAnswer.reset();
        openPackage();
        // The modal's title carries markup and the modal has a custom confirm text and no cancel
        // button; the host receives these values exactly as given.
        m_mini.post(QStringLiteral(R"({"api":"showModal","id":"m1","options":{"title":"<b>t</b>",)"
                                   R"("content":"c","showCancel":false,"confirmText":"好的"}})"),
                    false);
        // Waits until the host holds the pending modal callback; only then is the modal surely
        // open when the sheet is tried.
        QTRY_VERIFY_WITH_TIMEOUT(m_mini.host.pendingModal, test::MiniRuntimeFixture::kWait);
        // While the modal is open, a sheet fails at once with the "another dialog is open"
        // message.
        QCOMPARE(m_mini.call(QStringLiteral("showActionSheet"), {{"itemList", QJsonArray{"a"}}},
                             QStringLiteral("m2")),
                 failure(QStringLiteral("m2"), QStringLiteral("showActionSheet"),
                         QStringLiteral("showActionSheet:fail another dialog is open")));
        const auto modal = m_mini.host.modals.first();
        QCOMPARE(modal.title, QStringLiteral("<b>t</b>"));
        QVERIFY(!modal.showCancel);
        QCOMPARE(modal.confirmText, QStringLiteral("好的"));
        // Answering false through the stored callback resolves m1 as cancelled: cancel true,
        // confirm false.
        m_mini.host.pendingModal(false);
        QCOMPARE(m_mini.replyTo(QStringLiteral("m1"))->value("result").toObject(),
                 ok(QStringLiteral("showModal"), {{"cancel", true}, {"confirm", false}}));
        // An empty sheet answer means the user dismissed the sheet, which is reported as "fail
        // cancel".
        m_mini.host.sheetAnswer = std::optional<int>();
        QCOMPARE(m_mini.call(QStringLiteral("showActionSheet"), {{"itemList", QJsonArray{"a", 3}}},
                             QStringLiteral("m3")),
                 failure(QStringLiteral("m3"), QStringLiteral("showActionSheet"),
                         QStringLiteral("showActionSheet:fail cancel")));
        // Items that are not strings reach the host as text, so 3 becomes "3".
        QCOMPARE(m_mini.host.sheets.last(), (QStringList{"a", "3"}));
    }

    // One run where the host grants clipboard reads and one where it refuses.
    void theClipboardIsReadOnlyWithConsent_data() {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << true;
        QTest::newRow("refused") << false;
    }

    void theClipboardIsReadOnlyWithConsent() {
        QFETCH(bool, allowed);
        // The host's answer to the consent question is set before the package opens.
        m_mini.host.clipboardAnswer = allowed;
        openPackage();
        // Writing the clipboard needs no consent in either run.
        m_mini.call(QStringLiteral("setClipboardData"), {{"data", "抄"}}, QStringLiteral("w"));
        QCOMPARE(m_mini.clipboard->content, QStringLiteral("抄"));
        // Two reads: only the first may put the question to the host, and the second reuses its
        // answer.
        for (const QString& id : {QStringLiteral("r1"), QStringLiteral("r2")}) {
            const auto answer = m_mini.call(QStringLiteral("getClipboardData"), {}, id);
            if (allowed)
                QCOMPARE(answer->value("result").toObject(),
                         ok(QStringLiteral("getClipboardData"), {{"data", "抄"}}));
            else
                QCOMPARE(*answer, failure(id, QStringLiteral("getClipboardData"),
                                          QStringLiteral("getClipboardData:fail auth deny")));
        }
        // Asked once per run.
        QCOMPARE(m_mini.host.clipboardAsks, QStringList{QStringLiteral("测试程序")});
        // A refusal never touches the clipboard, while with consent both reads go through.
        QCOMPARE(m_mini.clipboard->reads, allowed ? 2 : 0);
    }

    // closeMiniProgram must call the host's close before its reply is sent. onClose checks that no
    // reply has gone out yet, and the fake host counts each close.
    void closingCallsTheWindowFirst() {
        openPackage();
        QSignalSpy replies(&m_mini.runtime->page(), &MiniWebPage::replySent);
        // A QCOMPARE failure inside the lambda returns only from the lambda, but QTest still
        // records it.
        m_mini.host.onClose = [&replies] { QCOMPARE(replies.count(), 0); };
        QCOMPARE(m_mini.call(QStringLiteral("closeMiniProgram")),
                 reply(QStringLiteral("c1"), true, QStringLiteral("closeMiniProgram"),
                       ok(QStringLiteral("closeMiniProgram"))));
        QCOMPARE(m_mini.host.closes, 1);
        // A window that goes at once takes the answer with it.
        m_mini.host.onClose = [this] { m_mini.runtime.reset(); };
        // Here the host destroys the runtime inside onClose. The test passes only if
        // exitMiniProgram survives that and the runtime ends up gone.
        m_mini.post(QStringLiteral(R"({"api":"exitMiniProgram","id":"e"})"), false);
        QTRY_VERIFY_WITH_TIMEOUT(!m_mini.runtime, test::MiniRuntimeFixture::kWait);
    }

    void callsFromElsewhereGetNothing() {
        openPackage();
        QSignalSpy replies(&m_mini.runtime->page(), &MiniWebPage::replySent);
        const QString call = QStringLiteral(R"({"api":"getNetworkType","id":"x"})");
        // Calling receive directly, with the package loaded, yields one reply.
        m_mini.bridge().receive(call);
        QCOMPARE(replies.count(), 1);
        // A runtime whose page has not reached its origin answers nothing.
        MiniProgramItem app;
        // A second runtime is built by hand on the same installed package, with its own host and a
        // page that is never loaded.
        app.appId = kBridgeApp;
        test::FakeBridgeHost host;
        // value() assumes the package is installed, which openPackage above has done.
        const QString root = MiniPackageManager::installedRoot(kBridgeApp).value();
        MiniRuntime idle(MiniRuntimeLaunch{app, root, std::nullopt},
                         std::make_unique<MiniWebPage>(kBridgeApp, root), m_mini.environment(),
                         host);
        QSignalSpy idleReplies(&idle.page(), &MiniWebPage::replySent);
        idle.bridge().receive(call);
        // With the page never loaded, the same call produces no replySent at all.
        QCOMPARE(idleReplies.count(), 0);
    }

    // Bodies of an exact character length: one character over kMaxMessageChars is dropped, and
    // exactly at the limit is answered.
    void overlongMessagesGetNothing() {
        openPackage();
        const QString head = QStringLiteral("{\"api\":\"getNetworkType\",\"id\":\"%1\",\"pad\":\"");
        // Pads the pad field so the whole text has exactly the given length. For example, a
        // 40-character head and a length of 100 add 58 x's before the closing quote and brace.
        const auto sized = [&head](const QString& id, qsizetype length) {
            QString text = head.arg(id);
            text += QString(length - text.size() - 2, u'x') + QStringLiteral("\"}");
            return text;
        };
        // The over-limit body is posted before the one at the limit, so by the time "limit" is
        // answered, "over" would have been answered too.
        m_mini.post(sized(QStringLiteral("over"), MiniBridge::kMaxMessageChars + 1), true);
        m_mini.post(sized(QStringLiteral("limit"), MiniBridge::kMaxMessageChars), true);
        QVERIFY(m_mini.replyTo(QStringLiteral("limit")));
        QVERIFY(!m_mini.replyTo(QStringLiteral("over"), 0));
        // Exactly one reply exists in total.
        QCOMPARE(m_mini.replyCount(), 1);
    }

    // The page reaches the bridge object through its own QWebChannel and asks for it to be
    // deleted.
    void thePageCannotDeleteTheBridge() {
        openPackage();
        m_mini.js(QStringLiteral("new QWebChannel(qt.webChannelTransport,function(c){"
                                 "c.objects.miniNative.deleteLater();window.asked=true;});"));
        QTRY_VERIFY_WITH_TIMEOUT(m_mini.js(QStringLiteral("window.asked===true")).toBool(),
                                 test::MiniRuntimeFixture::kWait);
        // Flushes pending deferred deletions, so the bridge would already be gone by the next call
        // if deleteLater had taken effect.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The bridge still answers after the flush.
        QVERIFY(m_mini.call(QStringLiteral("getNetworkType"), {}, QStringLiteral("still")));
    }
};

// Test entry point that sets up what a web engine test needs before running the slots.
KIVO_WEB_ENGINE_TEST_MAIN(TestMiniBridge)
#include "test_mini_bridge.moc"
