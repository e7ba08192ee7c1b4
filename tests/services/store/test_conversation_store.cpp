// The open conversation end to end against the local test server: opening
// a chat and its history pages; sending texts, media and screenshots;
// recalling, deleting, forwarding and pat-pat; red packets, transfers,
// relays and favourites; translation, burn acknowledgement, locations,
// calls and mentions; and the incoming messages and notices that reach
// it, with the notification rules and the automatic download.

#include "crypto/p2p_sm_crypto.h"
#include "fakezorq/fake_translate.h"
#include "network/api_client.h"
#include "platform/fake_notification_backend.h"
#include "platform/screen_capture_backend.h"
#include "services/calls/call_controller.h"
#include "services/media/screenshot_helper.h"
#include "services/notifications/desktop_notify.h"
#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/message_list_model.h"
#include "services/store/navigation.h"
#include "services/store/session_store.h"
#include "services/translation/translate_service.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "storage/app_cache.h"
#include "support/im_frames.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "support/test_classes.h"
#include "support/toast_recorder.h"
#include "util/api_error.h"

#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <qcoro/qcorotimer.h>

namespace opening {

using namespace kivo;
using namespace kivo::test;

namespace {

// A 605 whose body is JSON the page scanner leaves to the full parser: an
// escaped key and a code written as a fraction.
QByteArray pageOutsideScannerForm(qint64 mid) {
    return R"(00605{"chatlinkid":101,"l\u0061stPage":false,"data":[{"mid":)" +
           QByteArray::number(mid) +
           R"(,"uid":10002,"ct":1.0,"c":"\u65b0","t":"2024-06-01 10:00:00"}]})";
}

// Cut off before its closing brackets, this body is not valid JSON. The test pushes it while an
// older page is awaited and expects three results: the loading flag drops, the "[history] empty
// body" line is logged and no row is added.
QByteArray brokenPage() {
    return R"(00605{"chatlinkid":101,"data":[{"mid":1})";
}

} // namespace

// Each test logs into a fresh store and drives the open chat through selectSession or
// loadOlderHistory. It then checks the frames sent, the rows in the message model and the loading
// flags. init resets f before every test, so frames, requests and server switches from one test
// never reach the next.
class TestOpening : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Logs in as the demo user and waits up to five seconds for the socket to report connected. A
    // null result lets each caller fail with QVERIFY instead of going on with a store that never
    // connected.
    std::unique_ptr<AppState> connected() {
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

    static QStringList without(const QStringList& frames, int code) {
        QStringList out;
        for (const QString& frame : frames)
            if (!frame.startsWith(QString::number(code))) out << frame;
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Chat 101 starts with two unread. Opening it sends exactly three frames in this order: 710
    // with oper 1, then 708, then a 604 history request. The unread count drops to zero at once,
    // and a readAck form naming chat 101 follows over HTTP.
    void openingSendsEnterInfoAndHistoryThenAcknowledges() {
        auto store = connected();
        QVERIFY(store);
        const auto chat = *store->sessions()->list()->find(101);
        QCOMPARE(chat.notreadcount, std::optional<qint64>(2));
        store->conversation()->selectSession(chat);
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(),
                                  fakezorq::DemoWorld::kPageSize, 5000);
        QCOMPARE(f.sentFrames(),
                 (QStringList{R"(710 {"chatlinkid":"101","oper":"1"})",
                              R"(708 {"chatlinkid":"101"})", R"(604 {"chatlinkid":"101"})"}));
        // The zero is read as soon as the page lands, while the readAck request may still be on
        // its way, hence the separate timed wait for its path.
        QCOMPARE(store->sessions()->list()->find(101)->notreadcount, std::optional<qint64>(0));
        QTRY_VERIFY_WITH_TIMEOUT(f.paths().contains(QStringLiteral("/chat/readAck")), 5000);
        QCOMPARE(f.http.requests(QStringLiteral("/myzorq/chat/readAck")).first().body,
                 QByteArray("chatlinkid=101"));
        // A full first page leaves hasMoreHistory set, which is what lets loadOlderHistory ask for
        // a second page in later tests.
        QVERIFY(store->conversation()->hasMoreHistory());
        QVERIFY(!store->conversation()->isLoadingMessages());
        // Oldest first, and the cursor is the oldest message.
        QCOMPARE(store->conversation()->historyStartMid(),
                 store->conversation()->messages()->at(0).mid);
        QVERIFY(*store->conversation()->messages()->at(0).mid <
                *store->conversation()->messages()->at(19).mid);
    }

    // Leaving chat 101 for group 102 sends 710 with oper 2 for the old chat before 710 with oper 1
    // for the new one, then 708. The group's history is asked with 620 rather than 604. Slicing
    // from before keeps the first chat's frames out of the comparison.
    void switchingLeavesTheFirstChatFirstAndAGroupAsksWith620() {
        auto store = connected();
        QVERIFY(store);
        store->conversation()->selectSession(*store->sessions()->list()->find(101));
        QTRY_VERIFY_WITH_TIMEOUT(!store->conversation()->messages()->isEmpty(), 5000);
        const int before = int(f.sentFrames().size());
        store->conversation()->selectSession(*store->sessions()->list()->find(102));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 102, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!store->conversation()->messages()->isEmpty(), 5000);
        QCOMPARE(f.sentFrames().mid(before),
                 (QStringList{R"(710 {"chatlinkid":"101","oper":"2"})",
                              R"(710 {"chatlinkid":"102","oper":"1"})",
                              R"(708 {"chatlinkid":"102"})", R"(620 {"chatlinkid":"102"})"}));
        QVERIFY(!store->conversation()->hasMoreHistory());
    }

    // Turning burn on and then opening chat 103 shows that selecting a chat resets the burn
    // switch. The frameReceived spy then waits 200 ms after the same chat is selected again. No
    // frame may arrive and the recorded list must not change, so re-selecting the chat already
    // shown sends nothing.
    void reopeningAShownChatSendsNothing() {
        auto store = connected();
        QVERIFY(store);
        store->conversation()->setBurnAfterReadEnabled(true);
        store->conversation()->selectSession(*store->sessions()->list()->find(103));
        QTRY_VERIFY_WITH_TIMEOUT(!store->conversation()->messages()->isEmpty(), 5000);
        QVERIFY(!store->conversation()->burnAfterReadEnabled());
        const QStringList frames = f.sentFrames();
        QSignalSpy sent(&f.im, &fakezorq::FakeZorqIM::frameReceived);
        store->conversation()->selectSession(*store->sessions()->list()->find(103));
        QVERIFY(!sent.wait(200));
        QCOMPARE(f.sentFrames(), frames);
    }

    // The second page adds fourteen older rows, 20 + 14 = 34, and ends the history. The rows must
    // go in front by insertion, not by a model reset, which the modelReset spy proves by staying
    // at zero. The loop then checks that each mid is strictly greater than the one before it, so
    // no mid appears twice and the order is oldest first.
    void olderPageGoesInFrontWithoutDuplicates() {
        auto store = connected();
        QVERIFY(store);
        store->conversation()->selectSession(*store->sessions()->list()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 20, 5000);
        QSignalSpy reset(store->conversation()->messages(), &QAbstractItemModel::modelReset);
        store->conversation()->loadOlderHistory();
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 34, 5000);
        QVERIFY(!store->conversation()->hasMoreHistory());
        QCOMPARE(reset.count(), 0);
        for (int i = 1; i < store->conversation()->messages()->count(); ++i)
            QVERIFY(*store->conversation()->messages()->at(i - 1).mid <
                    *store->conversation()->messages()->at(i).mid);
    }

    // A 605 is pushed without being asked for, and its only row has a mid fifty above the newest
    // shown. That row is placed at index 20, after all twenty shown rows, rather than in front as
    // an older page would be.
    void newerPageLandsAfterTheShownMessages() {
        auto store = connected();
        QVERIFY(store);
        store->conversation()->selectSession(*store->sessions()->list()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 20, 5000);
        const qint64 newest = *store->conversation()->messages()->at(19).mid;
        f.im.push(605,
                  QJsonObject{{"chatlinkid", 101},
                              {"lastPage", false},
                              {"data", QJsonArray{QJsonObject{{"mid", newest + 50},
                                                              {"uid", 10002},
                                                              {"ct", 1},
                                                              {"c", "新消息"},
                                                              {"t", "2024-06-01 10:00:00"}}}}});
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 21, 5000);
        QCOMPARE(store->conversation()->messages()->at(20).mid, std::optional<qint64>(newest + 50));
    }

    // A page the scanner leaves to the full parser (a fraction, an escaped
    // key) lands like any other; a body that is not JSON ends the loading.
    void pagesOutsideTheScannersFormStillLand() {
        auto store = connected();
        QVERIFY(store);
        store->conversation()->selectSession(*store->sessions()->list()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 20, 5000);
        const qint64 newest = *store->conversation()->messages()->at(19).mid;
        // Seven above the newest, so the row must land at the end, and its mid, text and ct show
        // that the fallback parser read each field.
        const QByteArray page = pageOutsideScannerForm(newest + 7);
        QVERIFY(f.im.pushRaw(page, fakezorq::WsFrame::Text));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 21, 5000);
        QCOMPARE(store->conversation()->messages()->at(20).mid, std::optional<qint64>(newest + 7));
        QCOMPARE(store->conversation()->messages()->at(20).c,
                 std::optional<QString>(QStringLiteral("新")));
        QCOMPARE(store->conversation()->messages()->at(20).ct, std::optional<qint64>(1));

        // With answers off, the fake server stays silent on the 604 that loadOlderHistory sends.
        // The only page the store sees is the broken one pushed by hand.
        f.world->setAnswerHistory(false);
        LogCapture log;
        store->conversation()->loadOlderHistory();
        // The loading flag is set before any answer arrives, and it is this flag that the broken
        // page must clear.
        QVERIFY(store->conversation()->isLoadingMessages());
        QVERIFY(f.im.pushRaw(brokenPage(), fakezorq::WsFrame::Text));
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("[history] empty body")), 5000);
        QVERIFY(!store->conversation()->isLoadingMessages());
        QCOMPARE(store->conversation()->messages()->count(), 21);
    }

    // With history answers off, the first 604 goes unanswered. The store repeats it three times,
    // logging "[history] timeout, retry" each time, so 1 + 3 = 4 requests go out. It then logs the
    // give-up line for session 101, clears the loading flag and shows the timeout toast on the
    // account store.
    void unansweredHistoryIsSentFourTimesThenGivesUp() {
        auto store = connected();
        QVERIFY(store);
        f.world->setAnswerHistory(false);
        LogCapture log;
        QSignalSpy toast(store->account(), &AccountStore::toastMessageChanged);
        store->conversation()->selectSession(*store->sessions()->list()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->account()->toastMessage(),
                                  QStringLiteral("历史消息加载超时，可下拉或重新进入会话"), 5000);
        QCOMPARE(f.sentCodes().count(604), 4);
        QVERIFY(!store->conversation()->isLoadingMessages());
        QCOMPARE(log.linesStartingWith(QStringLiteral("[history] timeout, retry")).size(), 3);
        QVERIFY(log.contains(QStringLiteral("[history] give up session=101")));
        // The toast clears itself.
        QTRY_VERIFY_WITH_TIMEOUT(store->account()->toastMessage().isEmpty(), 5000);
    }

    // A 621 answer naming chat 102 arrives while chat 101 waits for its page. It must not fill the
    // open chat, which stays empty, and it must not cancel 101's timer: the count of 604 frames
    // still reaching two shows that the retry went ahead.
    void pageOfAnotherChatKeepsTheOpenChatsRetry() {
        auto store = connected();
        QVERIFY(store);
        f.world->setAnswerHistory(false);
        store->conversation()->selectSession(*store->sessions()->list()->find(101));
        QTRY_VERIFY_WITH_TIMEOUT(store->conversation()->isLoadingMessages(), 5000);
        f.im.push(621, QJsonObject{{"chatlinkid", 102}, {"data", QJsonArray{}}});
        QTRY_VERIFY_WITH_TIMEOUT(f.sentCodes().count(604) >= 2, 5000);
        QVERIFY(store->conversation()->messages()->isEmpty());
    }

    // With the handshake held back, the login opens exactly one more connection, yet wsConnected
    // stays false. Selecting chat 101 sets the loading flag and shows the connecting toast without
    // sending any 604. Only after sendHandshakes does the request go out and the twenty rows
    // arrive.
    void openingBeforeTheHandshakeWaitsForIt() {
        // The handshake comes when the test says, however slow the machine.
        f.im.setHandshake(fakezorq::FakeZorqIM::Handshake::Never);
        const int opened = f.im.connectionCount();
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QTRY_COMPARE_WITH_TIMEOUT(f.im.connectionCount(), opened + 1, 5000);
        QVERIFY(!store->wsConnected());
        store->conversation()->selectSession(*store->sessions()->list()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->account()->toastMessage(),
                                  QStringLiteral("正在连接消息服务…"), 5000);
        QVERIFY(store->conversation()->isLoadingMessages());
        QCOMPARE(f.sentCodes().count(604), 0);
        f.im.sendHandshakes();
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 20, 5000);
    }

    // The chat id arrives as a QVariant. An integer and an all-digit string both open chat 103,
    // while a string with a letter or a blank inside opens nothing. An expected 0 marks the rows
    // where no chat may open.
    void notificationClickOpensTheChat_data() {
        QTest::addColumn<QVariant>("chatlinkid");
        QTest::addColumn<qint64>("opened");
        QTest::newRow("number") << QVariant(qint64(103)) << qint64(103);
        QTest::newRow("digits") << QVariant(QStringLiteral("103")) << qint64(103);
        QTest::newRow("letter inside") << QVariant(QStringLiteral("10a3")) << qint64(0);
        QTest::newRow("blank inside") << QVariant(QStringLiteral("10 3")) << qint64(0);
    }

    // A click that opens a chat switches the navigation from settings to the chat tab at once,
    // before the selection settles. A refused click leaves both the tab and the selected id, 0, as
    // they were.
    void notificationClickOpensTheChat() {
        QFETCH(QVariant, chatlinkid);
        QFETCH(qint64, opened);
        auto store = connected();
        QVERIFY(store);
        store->navigation()->setSelectedTab(Navigation::Tab::settings);
        store->conversation()->openSessionFromNotify(chatlinkid);
        if (opened) {
            QCOMPARE(store->navigation()->selectedTab(), Navigation::Tab::chat);
            QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), opened,
                                      5000);
        } else {
            QCOMPARE(store->navigation()->selectedTab(), Navigation::Tab::settings);
            QCOMPARE(store->conversation()->selectedSessionIDValue(), 0);
        }
    }
};

} // namespace opening

namespace sending {

using namespace kivo;
using namespace kivo::test;

// Tests how sendText builds the local row and the 602 or 606 frame. It also checks how duplicates,
// quotes, mentions and the burn switch shape that frame, and how rows behave when the socket is
// not ready or refuses them. Every test starts from a chat already shown by openChat.
class TestSending : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Logs in, waits for the socket, selects the chat and waits until its first page is shown, so
    // every send starts from a loaded chat. If any of the waits runs out, the result is null.
    std::unique_ptr<AppState> openChat(qint64 chat) {
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        store->conversation()->selectSession(*store->sessions()->list()->find(chat));
        if (!QTest::qWaitFor([&] { return !store->conversation()->messages()->isEmpty(); }, 5000))
            return nullptr;
        return store;
    }

    // The bodies of the chat frames (602/606) the client sent, in order.
    QList<QPair<int, QJsonObject>> chatFrames() const {
        QList<QPair<int, QJsonObject>> out;
        for (const auto& frame : f.im.frames()) {
            if (frame.code() != 602 && frame.code() != 606) continue;
            // The first five bytes of each recorded frame come before the JSON body and are
            // skipped, leaving the object that the assertions compare key by key.
            out.append({frame.code(), QJsonDocument::fromJson(frame.bytes.mid(5)).object()});
        }
        return out;
    }

    // Builds a quote of a text by 10002 with the mid passed in, so tests can vary only the mid:
    // numeric, a word, or absent.
    static QuotePayload quoteOf(const std::optional<QString>& mid) {
        QuotePayload quote;
        quote.mid = mid;
        quote.uid = QStringLiteral("10002");
        quote.nick = QStringLiteral("李雷");
        quote.content = QStringLiteral("原文");
        quote.ct = 1;
        return quote;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() {
        f.reset();
        // The encryption key is loaded afresh before each test, so the store and the decryptText
        // call in the checks work from the same key.
        P2pSmCrypto::reloadKeyForTests();
    }

    // The text goes out trimmed: "  你好，李雷 \n" becomes "你好，李雷". The local row appears synchronously
    // with no mid, sender 10001, chat 101, a time ending in Z and no encryptflag. The 602 frame is
    // different: c is encrypted and carries the P2pSmCrypto prefix, encryptflag and encryptver are
    // both 1, and the body has exactly those four keys.
    void oneToOneTextIsEncryptedAndReplacedByTheServersCopy() {
        auto store = openChat(101);
        QVERIFY(store);
        const int before = store->conversation()->messages()->count();
        store->conversation()->sendText(QStringLiteral("  你好，李雷 \n"));
        // Shown at once, in plain text, without an id.
        QCOMPARE(store->conversation()->messages()->count(), before + 1);
        const ChatMessage local = store->conversation()->messages()->at(before);
        QVERIFY(!local.mid);
        QCOMPARE(local.c, std::optional<QString>(QStringLiteral("你好，李雷")));
        QCOMPARE(local.ct, std::optional<qint64>(1));
        QCOMPARE(local.uid, std::optional<qint64>(10001));
        QCOMPARE(local.chatlinkid, std::optional<qint64>(101));
        QVERIFY(!local.encryptflag);
        QVERIFY(local.t && local.t->endsWith(u'Z'));

        QTRY_COMPARE_WITH_TIMEOUT(chatFrames().size(), 1, 5000);
        const auto [code, body] = chatFrames().first();
        QCOMPARE(code, 602);
        QCOMPARE(body.value("chatlinkid"), QJsonValue("101"));
        QVERIFY(body.value("c").toString().startsWith(QLatin1String(P2pSmCrypto::kPrefix)));
        QCOMPARE(P2pSmCrypto::decryptText(body.value("c").toString()),
                 std::optional<QString>(QStringLiteral("你好，李雷")));
        QCOMPARE(body.value("encryptflag"), QJsonValue(1));
        QCOMPARE(body.value("encryptver"), QJsonValue(1));
        QCOMPARE(body.keys(), (QStringList{"c", "chatlinkid", "encryptflag", "encryptver"}));

        // The server's copy takes the local row's place, at the end, once.
        QTRY_VERIFY_WITH_TIMEOUT(store->conversation()
                                     ->messages()
                                     ->at(store->conversation()->messages()->count() - 1)
                                     .mid,
                                 5000);
        // The count stays at before + 1: the server's copy took the local row's place instead of
        // adding a second row.
        QCOMPARE(store->conversation()->messages()->count(), before + 1);
        QCOMPARE(store->conversation()->messages()->rowAt(before).displayText,
                 QStringLiteral("你好，李雷"));
    }

    // In group 102 the frame is a 606 with c in plain text and no encryptflag. The send consumes
    // the pending quote and mentions, which are cleared at once. The local row and the frame both
    // carry at "10002,7" in the order given, frommsgid 5001 taken from the quote's mid, and the
    // same operbizdata, which begins with QuotePayload's prefix.
    void groupTextCarriesMentionsAndQuote() {
        auto store = openChat(102);
        QVERIFY(store);
        store->conversation()->setPendingQuote(quoteOf(QStringLiteral("5001")));
        store->conversation()->setPendingAtUids({10002, 7});
        store->conversation()->sendText(QStringLiteral("看这里"));
        QVERIFY(!store->conversation()->pendingQuote());
        QVERIFY(store->conversation()->pendingAtUids().isEmpty());
        const ChatMessage local =
            store->conversation()->messages()->at(store->conversation()->messages()->count() - 1);
        QCOMPARE(local.at, std::optional<QString>(QStringLiteral("10002,7")));
        QCOMPARE(local.frommsgid, std::optional<qint64>(5001));
        QVERIFY(local.operbizdata->startsWith(QLatin1String(QuotePayload::kPrefix)));

        QTRY_COMPARE_WITH_TIMEOUT(chatFrames().size(), 1, 5000);
        const auto [code, body] = chatFrames().first();
        QCOMPARE(code, 606);
        QCOMPARE(body.value("c"), QJsonValue(QStringLiteral("看这里")));
        QCOMPARE(body.value("chatlinkid"), QJsonValue("102"));
        QCOMPARE(body.value("at"), QJsonValue("10002,7"));
        QCOMPARE(body.value("frommsgid"), QJsonValue(5001));
        QCOMPARE(body.value("operbizdata").toString(), *local.operbizdata);
        QVERIFY(!body.contains("encryptflag"));
    }

    // The rows trace how the quote's mid and the burn switch combine. A numeric mid such as 88
    // becomes frommsgid 88 either way. A word such as "abc" gives frommsgid 0 with burn on and no
    // key with burn off. With burn on, operbizdata is {"burn":1} instead of the quote. A quote
    // without a mid and with burn off sends no operbizdata at all.
    void quoteAndBurn_data() {
        QTest::addColumn<bool>("withQuote");
        QTest::addColumn<QString>("mid"); // "-" for a quote without mid
        QTest::addColumn<bool>("burn");
        QTest::addColumn<QString>("operbizdata");  // "quote" for the encoded quote
        QTest::addColumn<QJsonValue>("frommsgid"); // Undefined: the key is absent
        QTest::newRow("numeric quote, burn off")
            << true << QStringLiteral("88") << false << QStringLiteral("quote") << QJsonValue(88);
        QTest::newRow("numeric quote, burn on")
            << true << QStringLiteral("88") << true << QStringLiteral(R"({"burn":1})")
            << QJsonValue(88);
        QTest::newRow("word quote, burn off")
            << true << QStringLiteral("abc") << false << QStringLiteral("quote")
            << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("word quote, burn on") << true << QStringLiteral("abc") << true
                                             << QStringLiteral(R"({"burn":1})") << QJsonValue(0);
        QTest::newRow("quote without mid, burn on")
            << true << QStringLiteral("-") << true << QStringLiteral(R"({"burn":1})")
            << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("quote without mid, burn off")
            << true << QStringLiteral("-") << false << QStringLiteral("")
            << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("burn alone")
            << false << QStringLiteral("") << true << QStringLiteral(R"({"burn":1})")
            << QJsonValue(QJsonValue::Undefined);
    }

    // Sending leaves the burn switch as it was, unlike opening a chat, and the check after
    // sendText confirms this. The local row keeps the quote in operbizdata whenever the quote has
    // a mid. So with mid 88 and burn on, the row shows the quote while the frame carries only the
    // burn marker.
    void quoteAndBurn() {
        QFETCH(bool, withQuote);
        QFETCH(QString, mid);
        QFETCH(bool, burn);
        QFETCH(QString, operbizdata);
        QFETCH(QJsonValue, frommsgid);
        auto store = openChat(101);
        QVERIFY(store);
        if (withQuote)
            store->conversation()->setPendingQuote(
                quoteOf(mid == u"-" ? std::nullopt : std::optional(mid)));
        store->conversation()->setBurnAfterReadEnabled(burn);
        store->conversation()->sendText(QStringLiteral("引用"));
        const ChatMessage local =
            store->conversation()->messages()->at(store->conversation()->messages()->count() - 1);
        QVERIFY(store->conversation()->burnAfterReadEnabled() == burn);
        QTRY_COMPARE_WITH_TIMEOUT(chatFrames().size(), 1, 5000);
        const QJsonObject body = chatFrames().first().second;
        // The encoded quote's exact text depends on the payload encoding, so only its prefix is
        // compared.
        if (operbizdata == u"quote") {
            QVERIFY(body.value("operbizdata").toString().startsWith(u"zorq_quote:"));
        } else if (operbizdata.isEmpty()) {
            QVERIFY(!body.contains("operbizdata"));
        } else {
            QCOMPARE(body.value("operbizdata"), QJsonValue(operbizdata));
        }
        // The row shows the quote whatever the burn switch says.
        QCOMPARE(local.operbizdata.has_value(), withQuote && mid != u"-");
        QCOMPARE(body.value("frommsgid"), frommsgid);
    }

    // The duplicate guard compares a fingerprint of chat, text, quote and mentions against the
    // last accepted send time. At +500 ms the same text is dropped and logged once. At +1000 ms it
    // goes, because the drop left the reference time at the first send and 1000 ms is more than
    // 900 ms. Had the drop refreshed the time, only 500 ms would have passed and the third press
    // would be dropped too.
    void secondPressWithin900msIsDropped() {
        auto store = openChat(101);
        QVERIFY(store);
        LogCapture log;
        store->conversation()->sendText(QStringLiteral("一次"));
        f.clock = f.clock.addMSecs(500);
        store->conversation()->sendText(QStringLiteral("一次"));
        QCOMPARE(log.linesStartingWith(QStringLiteral("[send] drop duplicate within 0.9s")).size(),
                 1);
        // The dropped press did not move the time: 1.0 s after the first goes.
        f.clock = f.clock.addMSecs(500);
        store->conversation()->sendText(QStringLiteral("一次"));
        QTRY_COMPARE_WITH_TIMEOUT(chatFrames().size(), 2, 5000);
        // Mentions are consumed by the first press, so the second differs.
        store->conversation()->setPendingAtUids({10002});
        store->conversation()->sendText(QStringLiteral("两次"));
        store->conversation()->sendText(QStringLiteral("两次"));
        QTRY_COMPARE_WITH_TIMEOUT(chatFrames().size(), 4, 5000);
        // A blank text sends nothing and shows nothing.
        store->conversation()->sendText(QStringLiteral(" \n\t "));
        // The fingerprint is still the one from the second "两次", with empty quote and mention
        // parts, so the blank text did not replace it.
        QCOMPARE(store->conversation()->lastSendFingerprint(),
                 std::optional<QString>(u"101|两次||[]"_qs));
    }

    // Traced: chat 101, text hi, quote mid 9 and mentions 5 and 7 give "101|hi|9|[5, 7]". The
    // parts are joined by bars in that order, and the mentions are listed with a comma and a
    // space.
    void fingerprintNamesChatTextQuoteAndMentions() {
        auto store = openChat(101);
        QVERIFY(store);
        store->conversation()->setPendingQuote(quoteOf(QStringLiteral("9")));
        store->conversation()->setPendingAtUids({5, 7});
        store->conversation()->sendText(QStringLiteral("hi"));
        QCOMPARE(store->conversation()->lastSendFingerprint(),
                 std::optional<QString>(u"101|hi|9|[5, 7]"_qs));
    }

    // The row is shown at once even though the socket is not ready, and the toast promises later
    // delivery. No 602 or 606 exists until sendHandshakes; after that the queued frame goes out on
    // its own, without a second sendText.
    void beforeTheHandshakeTheToastComesAndTheFrameWaits() {
        // The test decides when the handshake completes, so a slow machine
        // cannot complete it before the send.
        f.im.setHandshake(fakezorq::FakeZorqIM::Handshake::Never);
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QTRY_VERIFY_WITH_TIMEOUT(f.im.openConnectionCount() == 1, 5000);
        QVERIFY(!store->wsConnected());
        store->conversation()->selectSession(*store->sessions()->list()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 101, 5000);
        const int before = store->conversation()->messages()->count();
        ToastRecorder toasts(*store);
        store->conversation()->sendText(QStringLiteral("等一下"));
        QCOMPARE(store->conversation()->messages()->count(), before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"消息服务连接中，发出后将自动送达"_qs), 5000);
        QVERIFY(chatFrames().isEmpty());
        f.im.sendHandshakes();
        QTRY_COMPARE_WITH_TIMEOUT(chatFrames().size(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 15000);
    }

    // Refusing and dropping every connection leaves the client with no socket, so the send cannot
    // go out. The row gets SendFailedRole, a toast asks for a resend and the row keeps no mid.
    // Once connections are accepted again, a 603 with the same text from the same user, mid 99001,
    // arrives as a separate row, and the failed row is not matched to it.
    void aDroppedFrameMarksTheRowNotSent() {
        auto store = openChat(101);
        QVERIFY(store);
        ToastRecorder toasts(*store);
        f.im.setRefusing(true);
        f.im.dropConnections();
        QTRY_VERIFY_WITH_TIMEOUT(!store->wsConnected(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(f.im.openConnectionCount(), 0, 5000);
        store->conversation()->sendText(QStringLiteral("发不出去"));
        const int row = store->conversation()->messages()->count() - 1;
        const QModelIndex index = store->conversation()->messages()->index(row);
        // The QModelIndex is taken once and read again at the end, so the failed mark must still
        // be on that same row after the later arrival.
        QTRY_VERIFY_WITH_TIMEOUT(index.data(MessageListModel::SendFailedRole).toBool(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"消息未发出，请检查网络连接后重新发送"_qs), 5000);
        QVERIFY(!store->conversation()->messages()->at(row).mid);
        // A later copy of the same text from elsewhere leaves the unsent row.
        f.im.setRefusing(false);
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), 5000);
        f.im.push(603, QJsonObject{{"chatlinkid", 101},
                                   {"mid", 99001},
                                   {"uid", 10001},
                                   {"c", "发不出去"},
                                   {"ct", 1},
                                   {"t", "2024-06-01 10:00:00"}});
        QTRY_VERIFY_WITH_TIMEOUT(store->conversation()->messages()->containsMid(99001), 5000);
        QVERIFY(index.data(MessageListModel::SendFailedRole).toBool());
    }

    // The two sends are two seconds apart so the duplicate guard lets both through. Each local row
    // must be taken over by its own copy: both rows end up with a mid and the count stays at
    // before + 2, so no copy replaced the wrong row or was appended beside it.
    void twoEqualTextsEachFindTheirCopy() {
        auto store = openChat(101);
        QVERIFY(store);
        const int before = store->conversation()->messages()->count();
        store->conversation()->sendText(QStringLiteral("同样"));
        f.clock = f.clock.addSecs(2);
        store->conversation()->sendText(QStringLiteral("同样"));
        QCOMPARE(store->conversation()->messages()->count(), before + 2);
        QTRY_VERIFY_WITH_TIMEOUT(store->conversation()->messages()->at(before).mid &&
                                     store->conversation()->messages()->at(before + 1).mid,
                                 5000);
        QCOMPARE(store->conversation()->messages()->count(), before + 2);
    }

    // Logged in but with no chat selected, sendText adds no row and sets no fingerprint.
    void withoutAnOpenChatNothingHappens() {
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        store->conversation()->sendText(QStringLiteral("无处可发"));
        QVERIFY(store->conversation()->messages()->isEmpty());
        QVERIFY(!store->conversation()->lastSendFingerprint());
    }
};

} // namespace sending

namespace media {

using namespace kivo;
using namespace kivo::test;

namespace {

// Encodes a solid 64×32 picture as PNG in memory through a QBuffer, giving tests real image bytes
// without touching disk.
QByteArray pngBytes(int width = 64, int height = 32) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Captures by writing the picture it was given, or ends as told.
class FakeCapture : public ScreenCaptureBackend {
public:
    // Only finished writes png to the path handed to capture; cancelled and refused captures leave
    // no file behind.
    CaptureOutcome::Kind outcome = CaptureOutcome::Kind::finished;
    QByteArray png = pngBytes();
    bool hold = false; // wait until released
    // A test sets released to let a held capture finish; capture checks it every 10 ms.
    bool released = false;
    // Counts every call, including those that end without a file, so a test can prove that a
    // second shortcut press started no second capture.
    int captures = 0;

    // Counts the call first, then sleeps in 10 ms steps while held. This lets a test observe the
    // store in its capturing state before the outcome is known.
    QCoro::Task<CaptureOutcome> capture(QString pngPath) override {
        ++captures;
        while (hold && !released)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        if (outcome == CaptureOutcome::Kind::finished) {
            QFile file(pngPath);
            if (file.open(QIODevice::WriteOnly)) file.write(png);
        }
        co_return CaptureOutcome{outcome, {}};
    }
};

} // namespace

// Uploads go over HTTP, so the checks read the recorded multipart requests: field names, file
// name, content type and bytes. initTestCase points f.screenshots at the helper once, and init
// restores the capture's default settings before every test.
class TestMediaSending : public QObject {
    Q_OBJECT

    StoreFixture f;
    FakeCapture capture;
    ScreenshotHelper screenshots{capture};

    std::unique_ptr<AppState> loggedIn() {
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

    std::unique_ptr<AppState> openChat(qint64 chat) {
        auto store = loggedIn();
        if (!store) return nullptr;
        store->conversation()->selectSession(*store->sessions()->list()->find(chat));
        if (!QTest::qWaitFor([&] { return !store->conversation()->messages()->isEmpty(); }, 5000))
            return nullptr;
        return store;
    }

    // Returns the first request recorded for the path under /myzorq, or an empty request. A
    // missing upload then fails on the next check instead of on an empty list.
    fakezorq::RecordedRequest onlyUpload(const QString& path) const {
        const auto requests = f.http.requests(QStringLiteral("/myzorq") + path);
        return requests.isEmpty() ? fakezorq::RecordedRequest() : requests.first();
    }

    // The file is the first multipart part that has a file name; plain fields have none.
    static std::optional<fakezorq::MultipartPart> filePart(const fakezorq::RecordedRequest& r) {
        for (const auto& part : r.multipartParts())
            if (part.fileName) return part;
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(f.start());
        f.screenshots = &screenshots;
    }
    void init() {
        f.reset();
        capture = FakeCapture();
    }

    // A PNG named pic.png is re-encoded: the upload carries pic.jpg as image/jpeg, and its bytes
    // begin with FF D8, the JPEG start marker. With burn off, chatlinkid is the only plain field.
    // No row exists until the server's message comes back over the socket, and that row's ct is 6.
    void pictureIsScaledToJpegAndArrivesAsAMessage() {
        auto store = openChat(101);
        QVERIFY(store);
        const int before = store->conversation()->messages()->count();
        runTask(store->conversation()->sendImageData(pngBytes(), QStringLiteral("pic.png")));
        QVERIFY(!store->conversation()->isUploading());
        QVERIFY(store->account()->errorMessage().isEmpty());
        const auto request = onlyUpload(QStringLiteral("/chat/img"));
        QCOMPARE(request.multipartFields(),
                 (QMap<QString, QString>{{QStringLiteral("chatlinkid"), QStringLiteral("101")}}));
        const auto file = filePart(request);
        QVERIFY(file);
        QCOMPARE(file->name, QStringLiteral("uploadFile"));
        QCOMPARE(file->fileName, std::optional<QString>(QStringLiteral("pic.jpg")));
        QCOMPARE(file->contentType, QByteArray("image/jpeg"));
        QVERIFY(file->data.startsWith("\xFF\xD8"));
        // No row before the server's message.
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), before + 1, 5000);
        QCOMPARE(store->conversation()->messages()->at(before).ct, std::optional<qint64>(6));
    }

    void keepOriginSendsTheBytesUnchanged() {
        auto store = openChat(101);
        QVERIFY(store);
        // After the settings reload with keeporiginmediaflag 1, the same PNG goes up unchanged:
        // same name, image/png and identical bytes. With burn on, the form also gets burn=1.
        f.reloadSettingsWith(*store, QJsonObject{{"keeporiginmediaflag", 1}});
        QVERIFY(store->account()->userSettings().keepOriginMedia);
        store->conversation()->setBurnAfterReadEnabled(true);
        const QByteArray png = pngBytes();
        runTask(store->conversation()->sendImageData(png, QStringLiteral("pic.png")));
        const auto request = onlyUpload(QStringLiteral("/chat/img"));
        QCOMPARE(request.multipartFields().value(QStringLiteral("burn")), QStringLiteral("1"));
        const auto file = filePart(request);
        QVERIFY(file);
        QCOMPARE(file->fileName, std::optional<QString>(QStringLiteral("pic.png")));
        QCOMPARE(file->contentType, QByteArray("image/png"));
        QCOMPARE(file->data, png);
    }

    // The extension picks the path and the type, whatever its case. MOV in capitals still goes to
    // /chat/video as video/quicktime, and m4v goes there as video/mp4. pdf goes to /chat/file, and
    // an unknown or missing extension goes there as application/octet-stream.
    void fileRouting_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("mime");
        QTest::newRow("MOV in capitals")
            << QStringLiteral("clip.MOV") << QStringLiteral("/chat/video")
            << QByteArray("video/quicktime");
        QTest::newRow("m4v") << QStringLiteral("clip.m4v") << QStringLiteral("/chat/video")
                             << QByteArray("video/mp4");
        QTest::newRow("pdf") << QStringLiteral("plan.pdf") << QStringLiteral("/chat/file")
                             << QByteArray("application/pdf");
        QTest::newRow("unknown") << QStringLiteral("data.xyz") << QStringLiteral("/chat/file")
                                 << QByteArray("application/octet-stream");
        QTest::newRow("no extension") << QStringLiteral("README") << QStringLiteral("/chat/file")
                                      << QByteArray("application/octet-stream");
    }

    void fileRouting() {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QByteArray, mime);
        auto store = openChat(101);
        QVERIFY(store);
        runTask(store->conversation()->sendFileData(QByteArray("contents"), name));
        const auto file = filePart(onlyUpload(path));
        QVERIFY(file);
        QCOMPARE(file->fileName, std::optional<QString>(name));
        QCOMPARE(file->contentType, mime);
        QCOMPARE(file->data, QByteArray("contents"));
        // Besides the routing, the file name is kept as given and no burn field is added while
        // burn is off.
        QVERIFY(!onlyUpload(path).multipartFields().contains(QStringLiteral("burn")));
    }

    // Eight 1 MiB chunks, filled in turn with the letters a to h, make an 8 MiB file of 8 << 20
    // bytes. The SHA-256 built while writing is compared with the hash of what arrived, so any
    // reordered, lost or repeated chunk fails. The 90 s limit on runTask leaves room for a slow
    // machine.
    void aLargeFileIsStreamedFromDisk() {
        auto store = openChat(101);
        QVERIFY(store);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("大文件.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray chunk(1 << 20, '\0');
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (int i = 0; i < 8; ++i) {
            chunk.fill(char('a' + i));
            file.write(chunk);
            hash.addData(chunk);
        }
        file.close();
        const auto sent = runTask(store->conversation()->sendFileFromPath(path), 90000);
        QVERIFY(sent.finished);
        QVERIFY2(store->account()->errorMessage().isEmpty(),
                 qPrintable(store->account()->errorMessage()));
        const auto part = filePart(onlyUpload(QStringLiteral("/chat/file")));
        QVERIFY(part);
        QCOMPARE(part->fileName, std::optional<QString>(QStringLiteral("大文件.bin")));
        QCOMPARE(part->data.size(), 8 << 20);
        QCOMPARE(QCryptographicHash::hash(part->data, QCryptographicHash::Sha256), hash.result());
    }

    // sendImageFromPath prepares the file like sendImageData, so shot.png arrives as shot.jpg. A
    // path that does not exist is reported by its file name alone and leaves isUploading false.
    void pictureFromPathIsPrepared() {
        auto store = openChat(101);
        QVERIFY(store);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shot.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngBytes());
        file.close();
        runTask(store->conversation()->sendImageFromPath(path));
        const auto part = filePart(onlyUpload(QStringLiteral("/chat/img")));
        QVERIFY(part);
        QCOMPARE(part->fileName, std::optional<QString>(QStringLiteral("shot.jpg")));
        // A missing file is reported, not uploaded.
        runTask(store->conversation()->sendFileFromPath(dir.filePath(QStringLiteral("gone.txt"))));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("无法读取文件：gone.txt"));
        QVERIFY(!store->conversation()->isUploading());
    }

    // The failure reply's message reaches errorMessage unchanged, and isUploading is cleared even
    // though the upload failed.
    void uploadRefusalGoesToTheAlert() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/chat/file"),
                        fakezorq::Reply::failure(QStringLiteral("文件过大")));
        runTask(store->conversation()->sendFileData(QByteArray("x"), QStringLiteral("a.txt")));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("文件过大"));
        QVERIFY(!store->conversation()->isUploading());
    }

    // The voice row is added before the task is awaited: ct 4, the burn marker in operbizdata, and
    // c a JSON object whose url is empty until the upload ends. The file name holds quotes and a
    // backslash, so parsing c back proves the name was escaped. The row records 0 seconds, yet the
    // form sends seconds=1, plus burn=1 and audio/mp4 for the .m4a.
    void voiceRowAndSecondsField() {
        auto store = openChat(101);
        QVERIFY(store);
        store->conversation()->setBurnAfterReadEnabled(true);
        const int before = store->conversation()->messages()->count();
        const QString name = QStringLiteral(R"(say "hi"\.m4a)");
        auto sending = store->conversation()->sendAudioData(QByteArray("voice"), name, 0);
        QCOMPARE(store->conversation()->messages()->count(), before + 1);
        const ChatMessage row = store->conversation()->messages()->at(before);
        QCOMPARE(row.ct, std::optional<qint64>(4));
        QCOMPARE(row.operbizdata, std::optional<QString>(QStringLiteral(R"({"burn":1})")));
        QJsonParseError error;
        const QJsonObject content = QJsonDocument::fromJson(row.c->toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(content.value("filename").toString(), name);
        QCOMPARE(content.value("seconds"), QJsonValue(0));
        QVERIFY(row.c->startsWith(QStringLiteral(R"({"url":"","seconds":0,"filename":)")));
        runTask(std::move(sending));
        const auto request = onlyUpload(QStringLiteral("/chat/audio"));
        QCOMPARE(request.multipartFields(),
                 (QMap<QString, QString>{{QStringLiteral("chatlinkid"), QStringLiteral("101")},
                                         {QStringLiteral("seconds"), QStringLiteral("1")},
                                         {QStringLiteral("burn"), QStringLiteral("1")}}));
        QCOMPARE(filePart(request)->contentType, QByteArray("audio/mp4"));
    }

    // The sticker first goes to emotion.zorq_x; when that is refused, the same form is repeated on
    // the plain emotion path, with the fields sorted by name. The row, ct 15, ignores the burn
    // switch and has no operbizdata, and its c holds exactly the four fields. With both paths
    // refused, the second refusal is shown and the row already added stays, giving before + 2.
    void stickerRetriesThePlainPath() {
        auto store = openChat(102);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/chat/emotion.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("旧接口")));
        f.http.setReply(QStringLiteral("/myzorq/chat/emotion"), fakezorq::Reply::success());
        store->conversation()->setBurnAfterReadEnabled(true);
        const int before = store->conversation()->messages()->count();
        runTask(store->conversation()->sendEmotion(2, QStringLiteral("/emoji/cat.gif"), 120, 80));
        QVERIFY(store->account()->errorMessage().isEmpty());
        QVERIFY(!store->conversation()->isUploading());
        const ChatMessage row = store->conversation()->messages()->at(before);
        QCOMPARE(row.ct, std::optional<qint64>(15));
        QVERIFY(!row.operbizdata);
        QCOMPARE(QJsonDocument::fromJson(row.c->toUtf8()).object(),
                 (QJsonObject{
                     {"type", 2}, {"emotion", "/emoji/cat.gif"}, {"width", 120}, {"height", 80}}));
        const auto plain = onlyUpload(QStringLiteral("/chat/emotion"));
        QCOMPARE(plain.body, QByteArray("chatlinkid=102&emotion=/emoji/cat.gif&height=80&"
                                        "type=2&width=120"));
        // Both refused: the second refusal is shown, the row stays.
        f.http.setReply(QStringLiteral("/myzorq/chat/emotion"),
                        fakezorq::Reply::failure(QStringLiteral("表情不可用")));
        runTask(store->conversation()->sendEmotion(2, QStringLiteral("/emoji/dog.gif"), 120, 80));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("表情不可用"));
        QCOMPARE(store->conversation()->messages()->count(), before + 2);
    }

    // With no chat selected, none of the four senders may start: the isUploadingChanged spy stays
    // silent and no recorded path begins with an upload path. clearRequests removes the login's
    // traffic, so only these calls are checked.
    void withoutAChatNothingIsSent() {
        auto store = loggedIn();
        QVERIFY(store);
        f.http.clearRequests();
        QSignalSpy uploading(store->conversation(), &ConversationStore::isUploadingChanged);
        runTask(store->conversation()->sendImageData(pngBytes(), QStringLiteral("a.png")));
        runTask(store->conversation()->sendFileData("x", QStringLiteral("a.txt")));
        runTask(store->conversation()->sendAudioData("x", QStringLiteral("a.m4a"), 3));
        runTask(store->conversation()->sendEmotion(1, QStringLiteral("e"), 1, 1));
        QCOMPARE(uploading.count(), 0);
        for (const QString& path : f.paths())
            QVERIFY2(!path.startsWith(u"/chat/img") && !path.startsWith(u"/chat/file") &&
                         !path.startsWith(u"/chat/audio") && !path.startsWith(u"/chat/emotion"),
                     qPrintable(path));
    }

    // With a chat open, the capture is sent as an image even while the settings tab shows, and the
    // tab switches to chat. The file name uses the test clock's seconds since the epoch, so
    // screenshot-<seconds>.jpg is predictable.
    void screenshotGoesIntoTheOpenChat() {
        auto store = openChat(101);
        QVERIFY(store);
        store->navigation()->setSelectedTab(Navigation::Tab::settings);
        runTask(store->conversation()->captureScreenshotAndSendOrCopy());
        QCOMPARE(store->navigation()->selectedTab(), Navigation::Tab::chat);
        QVERIFY(!store->conversation()->isCapturingScreenshot());
        const auto file = filePart(onlyUpload(QStringLiteral("/chat/img")));
        QVERIFY(file);
        QCOMPARE(*file->fileName,
                 QStringLiteral("screenshot-%1.jpg").arg(f.clock.toSecsSinceEpoch()));
    }

    // Without a chat, or with the app locked even though a chat is open, the capture is copied
    // instead of sent, and each case shows its own toast.
    void screenshotIsCopiedWhenNoChatCanTakeIt_data() {
        QTest::addColumn<bool>("lock");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no chat open") << false << u"截图已复制，打开会话后可粘贴发送"_qs;
        QTest::newRow("locked") << true << u"截图已复制到剪贴板"_qs;
    }

    void screenshotIsCopiedWhenNoChatCanTakeIt() {
        QFETCH(bool, lock);
        QFETCH(QString, toast);
        auto store = lock ? openChat(101) : loggedIn();
        QVERIFY(store);
        if (lock) store->account()->lockApp();
        // The clipboard is cleared first, so the PNG found afterwards must come from this capture.
        // It equals capture.png byte for byte, and no image upload happens.
        QGuiApplication::clipboard()->clear();
        ToastRecorder toasts(*store);
        runTask(store->conversation()->captureScreenshotAndSendOrCopy());
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(toast), 5000);
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")),
                 capture.png);
        QVERIFY(f.http.requests(QStringLiteral("/myzorq/chat/img")).isEmpty());
    }

    // The held capture keeps isCapturingScreenshot true while a second shortcut and a direct
    // capture call arrive. Both are ignored, so captures stays at 1. A cancel ends silently, with
    // no error and no toast.
    void cancelledScreenshotIsSilentAndReentryIgnored() {
        auto store = openChat(101);
        QVERIFY(store);
        capture.outcome = CaptureOutcome::Kind::cancelled;
        capture.hold = true;
        ToastRecorder toasts(*store);
        store->conversation()->handleScreenshotShortcut();
        QTRY_VERIFY_WITH_TIMEOUT(store->conversation()->isCapturingScreenshot(), 5000);
        store->conversation()->handleScreenshotShortcut();
        runTask(store->conversation()->captureScreenshotAndSendOrCopy());
        capture.released = true;
        QTRY_VERIFY_WITH_TIMEOUT(!store->conversation()->isCapturingScreenshot(), 5000);
        QCOMPARE(capture.captures, 1);
        QVERIFY(store->account()->errorMessage().isEmpty());
        QVERIFY(toasts.shown.isEmpty());
        // A refused capture shows the hint.
        capture = FakeCapture();
        capture.outcome = CaptureOutcome::Kind::refused;
        runTask(store->conversation()->captureScreenshotAndSendOrCopy());
        QCOMPARE(store->account()->errorMessage(), ScreenshotHelper::kRefusedHint);
    }
};

} // namespace media

namespace operations {

using namespace kivo;
using namespace kivo::test;

namespace {

// Builds a message from 10002 with a fixed time. The chat is unset by default, so tests can check
// which chat id an operation falls back to.
ChatMessage message(std::optional<qint64> mid, std::optional<qint64> ct, const QString& c,
                    std::optional<qint64> chat = std::nullopt) {
    ChatMessage m;
    m.mid = mid;
    m.ct = ct;
    m.c = c;
    m.chatlinkid = chat;
    m.uid = 10002;
    m.t = QStringLiteral("2024-06-01 10:00:00");
    return m;
}

} // namespace

class TestMessageOperations : public QObject {
    Q_OBJECT

    StoreFixture f;

    std::unique_ptr<AppState> loggedIn() {
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

    std::unique_ptr<AppState> openChat(qint64 chat) {
        auto store = loggedIn();
        if (!store) return nullptr;
        store->conversation()->selectSession(*store->sessions()->list()->find(chat));
        if (!QTest::qWaitFor([&] { return !store->conversation()->messages()->isEmpty(); }, 5000))
            return nullptr;
        return store;
    }

    QList<QByteArray> bodies(const QString& path) const {
        QList<QByteArray> out;
        for (const auto& request : f.http.requests(QStringLiteral("/myzorq") + path))
            out << request.body;
        return out;
    }

    // Appends a row straight to the model, bypassing the server, so tests can place two rows with
    // one mid and see an operation remove both.
    static void pushRow(AppState& store, qint64 mid, const QString& text) {
        store.conversation()->messages()->append(
            MessageRow::make(message(mid, 1, text, 101), store.account()->currentNick()));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // Two rows share mid 777. withdrawMessage puts the text into the reedit draft before its task
    // runs, so the draft exists before any answer. The form is chatlinkid=101&mids=777&oper=9, and
    // on success both rows go, leaving before - 2.
    void recallOffersTheTextAndRemovesEveryRowOfTheMid() {
        auto store = openChat(101);
        QVERIFY(store);
        pushRow(*store, 777, QStringLiteral("说错了"));
        pushRow(*store, 777, QStringLiteral("说错了"));
        const int before = store->conversation()->messages()->count();
        auto recalling =
            store->conversation()->withdrawMessage(message(777, 1, QStringLiteral("说错了")));
        // Offered before the answer.
        QCOMPARE(store->conversation()->reeditDraft(), QStringLiteral("说错了"));
        runTask(std::move(recalling));
        QCOMPARE(bodies(QStringLiteral("/chat/msgOper.zorq_x")),
                 QList<QByteArray>{"chatlinkid=101&mids=777&oper=9"});
        QCOMPARE(store->conversation()->messages()->count(), before - 2);
        QVERIFY(!store->conversation()->messages()->containsMid(777));
    }

    // The text is offered back when ct is 1, missing, or an unknown 77. It is not offered when the
    // text starts with a bracket such as [图片], or for ct 6 and 15, whose c is JSON.
    void reeditOffer_data() {
        QTest::addColumn<QVariant>("ct");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("offered");
        QTest::newRow("text") << QVariant(qint64(1)) << QStringLiteral("你好") << true;
        QTest::newRow("no ct") << QVariant() << QStringLiteral("你好") << true;
        QTest::newRow("unknown kind") << QVariant(qint64(77)) << QStringLiteral("你好") << true;
        QTest::newRow("bracket") << QVariant(qint64(1)) << QStringLiteral("[图片]看") << false;
        QTest::newRow("image") << QVariant(qint64(6)) << QStringLiteral(R"({"url":"/a.jpg"})")
                               << false;
        QTest::newRow("sticker") << QVariant(qint64(15))
                                 << QStringLiteral(R"({"emotion":"/a.gif"})") << false;
    }

    // Both paths refuse, yet the draft set at the start stays. The error shows the server's
    // reason, and the row with mid 555 remains.
    void reeditOffer() {
        QFETCH(QVariant, ct);
        QFETCH(QString, text);
        QFETCH(bool, offered);
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/chat/msgOper.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("超过撤回时限")));
        f.http.setReply(QStringLiteral("/myzorq/chat/msgOper"),
                        fakezorq::Reply::failure(QStringLiteral("超过撤回时限")));
        pushRow(*store, 555, text);
        const auto ctValue = ct.isValid() ? std::optional<qint64>(ct.toLongLong()) : std::nullopt;
        runTask(store->conversation()->withdrawMessage(message(555, ctValue, text)));
        QCOMPARE(store->conversation()->reeditDraft(), offered ? text : QString());
        // Refused: the rows stay and the server's reason is shown.
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("超过撤回时限"));
        QVERIFY(store->conversation()->messages()->containsMid(555));
    }

    void missingIds_data() {
        // Operations 0, 1 and 2 are recall, delete and forward. A missing mid is reported before a
        // missing chat id. A message with a mid but no chat of its own, with no chat open, gets
        // the chat-id error. A forward with a mid and an open chat but no targets asks for a
        // target.
        QTest::addColumn<int>("operation"); // 0 recall, 1 delete, 2 forward
        QTest::addColumn<bool>("withMid");
        QTest::addColumn<bool>("openChat");
        QTest::addColumn<QString>("error");
        for (int op = 0; op < 3; ++op) {
            const QByteArray name = QByteArray::number(op);
            QTest::newRow(name + " no mid") << op << false << false << u"消息ID为空"_qs;
            QTest::newRow(name + " no chat id") << op << true << false << u"会话id参数为空"_qs;
        }
        QTest::newRow("forward, no target") << 2 << true << true << u"请选择转发目标"_qs;
    }

    void missingIds() {
        QFETCH(int, operation);
        QFETCH(bool, withMid);
        QFETCH(bool, openChat);
        QFETCH(QString, error);
        auto store = openChat ? this->openChat(101) : loggedIn();
        QVERIFY(store);
        // Clearing the login's traffic lets the loop prove that no /chat/msg request, operation or
        // forward, went out in any row.
        f.http.clearRequests();
        const ChatMessage m =
            message(withMid ? std::optional<qint64>(5) : std::nullopt, 1, QStringLiteral("x"));
        if (operation == 0) runTask(store->conversation()->withdrawMessage(m));
        if (operation == 1) runTask(store->conversation()->deleteMessage(m));
        if (operation == 2) runTask(store->conversation()->forwardMessage(m, {}, {}));
        QCOMPARE(store->account()->errorMessage(), error);
        for (const QString& path : f.paths())
            QVERIFY2(!path.startsWith(u"/chat/msg"), qPrintable(path));
    }

    // No chat is open, so the chat id 103 comes from the message itself. Delete sends oper=1,
    // where recall sends oper=9.
    void withoutAnOpenChatTheMessagesOwnChatIsUsed() {
        auto store = loggedIn();
        QVERIFY(store);
        runTask(store->conversation()->deleteMessage(message(42, 1, QStringLiteral("x"), 103)));
        QCOMPARE(bodies(QStringLiteral("/chat/msgOper.zorq_x")),
                 QList<QByteArray>{"chatlinkid=103&mids=42&oper=1"});
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    void deleteRemovesBothRowsOfTheMid() {
        auto store = openChat(101);
        QVERIFY(store);
        pushRow(*store, 888, QStringLiteral("a"));
        pushRow(*store, 888, QStringLiteral("a"));
        const int before = store->conversation()->messages()->count();
        runTask(store->conversation()->deleteMessage(message(888, 1, QStringLiteral("a"))));
        QCOMPARE(store->conversation()->messages()->count(), before - 2);
        // A refusal leaves the rows.
        pushRow(*store, 889, QStringLiteral("b"));
        // The .zorq_x path refuses with one text and the plain path with another. The error shown
        // is the plain path's, proving the fallback ran and that its refusal is the one reported.
        f.http.setReply(QStringLiteral("/myzorq/chat/msgOper.zorq_x"),
                        fakezorq::Reply::failure("x"));
        f.http.setReply(QStringLiteral("/myzorq/chat/msgOper"),
                        fakezorq::Reply::failure("不能删除"));
        runTask(store->conversation()->deleteMessage(message(889, 1, QStringLiteral("b"))));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("不能删除"));
        QVERIFY(store->conversation()->messages()->containsMid(889));
    }

    // After the first path refuses, the same form goes to both paths: the mid, the user ids joined
    // by commas and an empty groupids. The second forward names only group 20001; both paths
    // refuse it and the plain path's reason is shown.
    void forwardSendsOneFormAndFallsBackToThePlainPath() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/chat/msgForward.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("旧接口")));
        f.http.setReply(QStringLiteral("/myzorq/chat/msgForward"), fakezorq::Reply::success());
        runTask(
            store->conversation()->forwardMessage(message(31, 1, QStringLiteral("x")), {7, 9}, {}));
        const QByteArray form = "chatlinkid=101&groupids=&mids=31&uids=7,9";
        QCOMPARE(bodies(QStringLiteral("/chat/msgForward.zorq_x")), QList<QByteArray>{form});
        QCOMPARE(bodies(QStringLiteral("/chat/msgForward")), QList<QByteArray>{form});
        QVERIFY(store->account()->errorMessage().isEmpty());
        // Both refused: the second refusal is shown.
        f.http.setReply(QStringLiteral("/myzorq/chat/msgForward"),
                        fakezorq::Reply::failure(QStringLiteral("对方已拒收")));
        runTask(store->conversation()->forwardMessage(message(31, 1, QStringLiteral("x")), {},
                                                      {20001}));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("对方已拒收"));
    }

    // Selected mids 30, 12 and 25 go out sorted as 12,25,30. A friend, 10002, and a group, 20001,
    // are both offered, and the friend wins: actChat is asked once with touid=10002. Its reply's
    // chatlinkid 101 and chatmode 1 fill the transSend form along with bizid 10002. Success turns
    // multi-select off, empties the selection and keeps chat 101 selected.
    void mergeForwardSortsTheSelectionAndPrefersTheFriend() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(
            QStringLiteral("/myzorq/chat/actChat"),
            fakezorq::Reply::success(QJsonObject{{"chatlinkid", 101}, {"chatmode", 1}}));
        f.http.setDefaultReply(fakezorq::Reply::success());
        store->conversation()->toggleMultiSelect();
        store->conversation()->setSelectedMessageMids({30, 12, 25});
        runTask(store->conversation()->mergeForwardSelected(10002, 20001));
        const auto opened = f.http.requests(QStringLiteral("/myzorq/chat/actChat"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().query, QByteArray("touid=10002"));
        QCOMPARE(bodies(QStringLiteral("/chat/transSend.zorq_x")),
                 QList<QByteArray>{"bizid=10002&chatMode=1&chatlinkid=101&msgIds=12,25,30"});
        QVERIFY(!store->conversation()->multiSelectMode());
        QVERIFY(store->conversation()->selectedMessageMids().isEmpty());
        QCOMPARE(store->conversation()->selectedSessionIDValue(), 101);
    }

    // An empty selection returns before anything else, even with no target. With mid 1 selected,
    // no target gives the target error. An actChat answer without a chat gives either the group
    // error or the chat error, depending on the target named. After these failures multi-select
    // stays on and the selection is kept.
    void mergeForwardFailures() {
        auto store = openChat(101);
        QVERIFY(store);
        // Nothing selected: nothing at all, even without a target.
        runTask(store->conversation()->mergeForwardSelected(std::nullopt, std::nullopt));
        QVERIFY(store->account()->errorMessage().isEmpty());
        store->conversation()->toggleMultiSelect();
        store->conversation()->setSelectedMessageMids({1});
        runTask(store->conversation()->mergeForwardSelected(std::nullopt, std::nullopt));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("请选择转发目标"));
        f.http.setReply(QStringLiteral("/myzorq/chat/actChat"), fakezorq::Reply::success());
        runTask(store->conversation()->mergeForwardSelected(std::nullopt, 20001));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("无法打开目标群"));
        runTask(store->conversation()->mergeForwardSelected(10002, std::nullopt));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("无法打开目标会话"));
        QVERIFY(store->conversation()->multiSelectMode());
        QCOMPARE(store->conversation()->selectedMessageMids(), QSet<qint64>{1});
        // Switching on keeps an old selection; switching off empties it.
        store->conversation()->toggleMultiSelect();
        QVERIFY(store->conversation()->selectedMessageMids().isEmpty());
        store->conversation()->setSelectedMessageMids({4});
        store->conversation()->toggleMultiSelect();
        QCOMPARE(store->conversation()->selectedMessageMids(), QSet<qint64>{4});
    }

    // The first pat at 10002 returns false, so no recall is offered. lastPatMid is filled shortly
    // after, and a local patPat row appears with sendbysys 1 and no mid. Sixty seconds later the
    // same member is within the two-minute window, so handlePatAvatar returns true. Confirming
    // recalls the remembered mid with oper=9 and clears the record; the local row has no mid, so
    // it is not removed.
    void patThenRecallWithinTwoMinutes() {
        auto store = openChat(101);
        QVERIFY(store);
        const int before = store->conversation()->messages()->count();
        const ChatMessage peer = message(5001, 1, QStringLiteral("hi"));
        QVERIFY(!store->conversation()->handlePatAvatar(peer));
        QCOMPARE(store->conversation()->lastPatTargetUid(), 10002);
        QTRY_VERIFY_WITH_TIMEOUT(store->conversation()->lastPatMid().has_value(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), before + 1, 5000);
        const ChatMessage row = store->conversation()->messages()->at(before);
        QCOMPARE(row.sysmsgkey, std::optional<QString>(QStringLiteral("patPat")));
        QCOMPARE(row.sendbysys, std::optional<qint64>(1));
        QVERIFY(!row.mid);
        QCOMPARE(f.http.requests(QStringLiteral("/myzorq/chat/patPat.zorq_x")).first().body,
                 QByteArray("chatmode=1&touid=10002"));

        f.clock = f.clock.addSecs(60);
        QVERIFY(store->conversation()->handlePatAvatar(peer));
        const qint64 mid = *store->conversation()->lastPatMid();
        runTask(store->conversation()->confirmRecallLastPat());
        QVERIFY(!store->conversation()->lastPatChatLinkId());
        QCOMPARE(bodies(QStringLiteral("/chat/msgOper.zorq_x")).last(),
                 QByteArray("chatlinkid=101&mids=" + QByteArray::number(mid) + "&oper=9"));
        // The local row has no mid and stays.
        QCOMPARE(store->conversation()->messages()->count(), before + 1);
    }

    void patRules() {
        auto store = openChat(101);
        QVERIFY(store);
        ToastRecorder toasts(*store);
        ChatMessage own = message(1, 1, QStringLiteral("x"));
        own.uid = 10001;
        // Own uid 10001, a missing uid and uid 0 each return false without sending any request.
        QVERIFY(!store->conversation()->handlePatAvatar(own));
        ChatMessage noUid = message(1, 1, QStringLiteral("x"));
        noUid.uid.reset();
        QVERIFY(!store->conversation()->handlePatAvatar(noUid));
        noUid.uid = 0;
        QVERIFY(!store->conversation()->handlePatAvatar(noUid));
        QVERIFY(f.http.requests(QStringLiteral("/myzorq/chat/patPat.zorq_x")).isEmpty());

        // 121 s later the same member is patted again.
        const ChatMessage peer = message(5001, 1, QStringLiteral("hi"));
        f.http.setReply(QStringLiteral("/myzorq/chat/patPat.zorq_x"),
                        fakezorq::Reply::success(QJsonObject{{"text", ""}}));
        QVERIFY(!store->conversation()->handlePatAvatar(peer));
        f.clock = f.clock.addSecs(121);
        // 121 s is past the two-minute window, so this is a fresh pat rather than a recall offer:
        // it returns false and sends a second request.
        QVERIFY(!store->conversation()->handlePatAvatar(peer));
        QTRY_COMPARE_WITH_TIMEOUT(
            f.http.requests(QStringLiteral("/myzorq/chat/patPat.zorq_x")).size(), 2, 5000);

        // No mid known: the recall asks to wait and keeps the record.
        QVERIFY(store->conversation()->handlePatAvatar(peer));
        runTask(store->conversation()->confirmRecallLastPat());
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"拍一拍消息尚未同步，请稍后再试"_qs), 5000);
        QCOMPARE(store->conversation()->lastPatChatLinkId(), std::optional<qint64>(101));

        // The server's notice by this user fills it; one naming another
        // member does not.
        QJsonObject notice{{"mid", 9100},
                           {"chatlinkid", 101},
                           {"uid", 10001},
                           {"sysmsgkey", "patPat"},
                           {"operbizdata", "12345"}};
        deliverFrame(*store, 603, notice);
        QTRY_VERIFY_WITH_TIMEOUT(store->conversation()->messages()->containsMid(9100), 5000);
        QVERIFY(!store->conversation()->lastPatMid());
        // The operbizdata names the patted uid. "12345" does not match 10002, while " 10002 " does
        // once its blanks are trimmed, so only the second delivery of mid 9100 fills lastPatMid.
        notice.insert(QStringLiteral("operbizdata"), QStringLiteral(" 10002 "));
        deliverFrame(*store, 603, notice);
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->lastPatMid(), std::optional<qint64>(9100),
                                  5000);

        // A failed pat clears the record and toasts the reason.
        f.http.setReply(QStringLiteral("/myzorq/chat/patPat.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("操作太频繁")));
        ChatMessage other = message(1, 1, QStringLiteral("x"));
        other.uid = 10003;
        // Patting 10003 starts a new record, which the refusal then clears.
        QVERIFY(!store->conversation()->handlePatAvatar(other));
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"操作太频繁"_qs), 5000);
        QVERIFY(!store->conversation()->lastPatChatLinkId());
    }

    // With its bizid removed, the group chat cannot name its group. sendPatPat toasts the failure,
    // keeps no record and sends no request.
    void patInAGroupWithoutIdToasts() {
        auto store = openChat(102);
        QVERIFY(store);
        ChatSession broken = *store->sessions()->list()->find(102);
        broken.bizid.reset();
        ToastRecorder toasts(*store);
        runTask(store->conversation()->sendPatPat(10002, broken));
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"群信息获取失败"_qs), 5000);
        QVERIFY(!store->conversation()->lastPatChatLinkId());
        QVERIFY(f.http.requests(QStringLiteral("/myzorq/chat/patPat.zorq_x")).isEmpty());
    }
};

} // namespace operations

namespace money {

using namespace kivo;
using namespace kivo::test;

namespace {

// Each message gets mid 4242, sender 10002 and chat 555 unless told otherwise; a chat of nullopt
// models a message without a chat of its own.
ChatMessage payloadMessage(qint64 ct, const QString& c, std::optional<qint64> chat = 555) {
    ChatMessage m;
    m.mid = 4242;
    m.ct = ct;
    m.c = c;
    m.chatlinkid = chat;
    m.uid = 10002;
    m.t = QStringLiteral("2024-06-01 10:00:00");
    return m;
}

ChatMessage redPacket(std::optional<qint64> chat = 555) {
    // A ct 12 message whose c carries the serial number RP-1 and a greeting.
    return payloadMessage(12, QStringLiteral(R"({"serialnumber":"RP-1","text":"恭喜发财"})"), chat);
}

} // namespace

// Covers red packets, transfers, group relays and favourites. openChat here waits only for the
// selected id, not for rows, because these tests need the chat id but not its history. queries
// joins each request's query and body, since some calls send their parameters in the URL and
// others in a form.
class TestMoneyAndFavourites : public QObject {
    Q_OBJECT

    StoreFixture f;

    std::unique_ptr<AppState> loggedIn() {
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

    std::unique_ptr<AppState> openChat(qint64 chat) {
        auto store = loggedIn();
        if (!store) return nullptr;
        store->conversation()->selectSession(*store->sessions()->list()->find(chat));
        if (!QTest::qWaitFor(
                [&] { return store->conversation()->selectedSessionIDValue() == chat; }, 5000))
            return nullptr;
        return store;
    }

    QList<QByteArray> queries(const QString& path) const {
        QList<QByteArray> out;
        for (const auto& request : f.http.requests(QStringLiteral("/myzorq") + path))
            out << request.query + request.body;
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // With no chat open, the grab names chat 555 from the message. After chat 101 is opened it
    // names 101 instead, though the message still says 555. The reply's amount of 188 comes back
    // as the outcome's value.
    void grabUsesTheOpenChatElseTheMessagesOwn() {
        auto store = loggedIn();
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/redPacket/grabRedpacket.zorq_x"),
                        fakezorq::Reply::success(QJsonObject{{"amount", 188}}));
        auto outcome = runTask(store->conversation()->grabRedPacket(redPacket()));
        QCOMPARE(outcome.value, std::optional<qint64>(188));
        store->conversation()->selectSession(*store->sessions()->list()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 101, 5000);
        outcome = runTask(store->conversation()->grabRedPacket(redPacket()));
        QCOMPARE(queries(QStringLiteral("/redPacket/grabRedpacket.zorq_x")),
                 (QList<QByteArray>{"chatlinkid=555&serialnumber=RP-1",
                                    "chatlinkid=101&serialnumber=RP-1"}));
    }

    // A reply with the success flag false and amount 0 gives no value and an APIError carrying the
    // server's text. errorMessage stays empty, leaving the caller to show the error.
    void grabRefusedReportsTheServersMessage() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/redPacket/grabRedpacket.zorq_x"),
                        fakezorq::Reply::envelope(false, 0, QStringLiteral("红包已被领完"),
                                                  QJsonObject{{"amount", 0}}));
        const auto outcome = runTask(store->conversation()->grabRedPacket(redPacket()));
        QVERIFY(!outcome.value);
        const auto error = outcome.errorAs<APIError>();
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("红包已被领完"));
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    void grabWithoutPacketOrChat_data() {
        QTest::addColumn<bool>("packet");
        QTest::newRow("not a red packet") << false;
        QTest::newRow("no chat anywhere") << true;
    }

    // A ct 1 message is not a red packet, and a red packet with no chat, while none is open, has
    // nowhere to go. Both fail with the same invalid-packet APIError before any /redPacket
    // request.
    void grabWithoutPacketOrChat() {
        QFETCH(bool, packet);
        auto store = loggedIn();
        QVERIFY(store);
        f.http.clearRequests();
        const ChatMessage m =
            packet ? redPacket(std::nullopt) : payloadMessage(1, QStringLiteral("hi"));
        const auto outcome = runTask(store->conversation()->grabRedPacket(m));
        const auto error = outcome.errorAs<APIError>();
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("红包信息无效"));
        for (const QString& path : f.paths())
            QVERIFY2(!path.startsWith(u"/redPacket"), qPrintable(path));
    }

    // A ct 16 message with id 77 is received in the open chat as chatlinkid=101&id=77. A ct 1
    // message sends nothing, so the count stays at one. A refusal puts its reason in errorMessage.
    void transfer() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/trans/reciever.zorq_x"),
                        fakezorq::Reply::success());
        const ChatMessage m = payloadMessage(16, QStringLiteral(R"({"id":77,"amount":500})"));
        runTask(store->conversation()->receiveTransfer(m));
        QCOMPARE(queries(QStringLiteral("/trans/reciever.zorq_x")),
                 QList<QByteArray>{"chatlinkid=101&id=77"});
        QVERIFY(store->account()->errorMessage().isEmpty());
        // Not a transfer: nothing at all.
        runTask(store->conversation()->receiveTransfer(payloadMessage(1, QStringLiteral("hi"))));
        QCOMPARE(f.http.requests(QStringLiteral("/myzorq/trans/reciever.zorq_x")).size(), 1);
        f.http.setReply(QStringLiteral("/myzorq/trans/reciever.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("转账已过期")));
        runTask(store->conversation()->receiveTransfer(m));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("转账已过期"));
    }

    // In one-to-one chat 101 the relay is refused locally and no request is sent. In group 102 the
    // title keeps its blanks and is percent-encoded with %20 at both ends, the example is encoded
    // too, groupid 20001 is added, and the fields are sorted by name. A refusal's reason is shown.
    void relayOnlyInGroups() {
        auto store = openChat(101);
        QVERIFY(store);
        runTask(store->conversation()->createGroupRelay(QStringLiteral("报名"),
                                                        QStringLiteral("例：张三")));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("仅支持群聊接龙"));
        QVERIFY(f.http.requests(QStringLiteral("/myzorq/chat/groupRelay/create.zorq_x")).isEmpty());
        // Cleared so the empty check after the group's relay does not pick up the earlier refusal.
        store->account()->clearErrorMessage();
        store->conversation()->selectSession(*store->sessions()->list()->find(102));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 102, 5000);
        f.http.setReply(QStringLiteral("/myzorq/chat/groupRelay/create.zorq_x"),
                        fakezorq::Reply::success());
        runTask(store->conversation()->createGroupRelay(QStringLiteral(" 报名 "),
                                                        QStringLiteral("例")));
        QVERIFY(store->account()->errorMessage().isEmpty());
        QCOMPARE(
            queries(QStringLiteral("/chat/groupRelay/create.zorq_x")),
            QList<QByteArray>{"example=%E4%BE%8B&groupid=20001&title=%20%E6%8A%A5%E5%90%8D%20"});
        f.http.setReply(QStringLiteral("/myzorq/chat/groupRelay/create.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("接龙已存在")));
        runTask(
            store->conversation()->createGroupRelay(QStringLiteral("报名"), QStringLiteral("例")));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("接龙已存在"));
    }

    // The addMsg content field carries the text. A refusal shows its reason and adds no second
    // done-toast, and collectInFlight is false again after both calls.
    void collectingAText() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/collect/addMsg.zorq_x"),
                        fakezorq::Reply::success());
        ToastRecorder toasts(*store);
        runTask(
            store->conversation()->collectMessage(payloadMessage(1, QStringLiteral("收藏这句"))));
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"已收藏"_qs), 5000);
        QVERIFY(!store->conversation()->collectInFlight());
        const auto body = f.http.requests(QStringLiteral("/myzorq/collect/addMsg.zorq_x")).first();
        QVERIFY(body.param(QStringLiteral("content")).contains(u"收藏这句"));
        f.http.setReply(QStringLiteral("/myzorq/collect/addMsg.zorq_x"),
                        fakezorq::Reply::failure(QStringLiteral("收藏夹已满")));
        runTask(store->conversation()->collectMessage(payloadMessage(1, QStringLiteral("再来"))));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("收藏夹已满"));
        QCOMPARE(toasts.shown.count(u"已收藏"_qs), 1);
        QVERIFY(!store->conversation()->collectInFlight());
    }

    // The first request is delayed 300 ms, so collectInFlight is still true when the sticker is
    // collected. That second call returns without any addEmotion request, and awaiting the first
    // then clears the flag.
    void oneFavouriteAtATime() {
        auto store = openChat(101);
        QVERIFY(store);
        f.http.setReply(QStringLiteral("/myzorq/collect/addMsg.zorq_x"),
                        fakezorq::Reply::success());
        f.http.delayNth(QStringLiteral("/myzorq/collect/addMsg.zorq_x"), 1, 300);
        auto first = store->conversation()->collectMessage(payloadMessage(1, QStringLiteral("慢")));
        QVERIFY(store->conversation()->collectInFlight());
        runTask(store->conversation()->collectMessage(
            payloadMessage(15, QStringLiteral(R"({"emotion":"/emoji/a.gif"})"))));
        runTask(std::move(first));
        QVERIFY(f.http.requests(QStringLiteral("/myzorq/collect/addEmotion.zorq_x")).isEmpty());
        QVERIFY(!store->conversation()->collectInFlight());
    }

    // A sticker c without an emotion URL fails before any request. With one, addEmotion gets width
    // 64 and height 48 from c and a url ending in the sticker's path.
    void collectingASticker() {
        auto store = openChat(101);
        QVERIFY(store);
        ToastRecorder toasts(*store);
        runTask(store->conversation()->collectMessage(
            payloadMessage(15, QStringLiteral(R"({"type":1})"))));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("无法获取表情地址"));
        QVERIFY(!store->conversation()->collectInFlight());
        f.http.setReply(QStringLiteral("/myzorq/collect/addEmotion.zorq_x"),
                        fakezorq::Reply::success());
        runTask(store->conversation()->collectMessage(payloadMessage(
            15, QStringLiteral(R"({"emotion":"/emoji/a.gif","width":64,"height":48})"))));
        QTRY_VERIFY_WITH_TIMEOUT(toasts.contains(u"已添加到表情"_qs), 5000);
        const auto request =
            f.http.requests(QStringLiteral("/myzorq/collect/addEmotion.zorq_x")).first();
        QCOMPARE(request.param(QStringLiteral("width")), QStringLiteral("64"));
        QCOMPARE(request.param(QStringLiteral("height")), QStringLiteral("48"));
        QVERIFY(request.param(QStringLiteral("url")).endsWith(u"/emoji/a.gif"));
    }
};

} // namespace money

namespace extras {

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

// Prefixes /myzorq, the root under which the requests are recorded.
QString route(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path);
}

ChatMessage message(const QJsonObject& object) {
    // Dereferences the result of ChatMessage::from directly, so every object passed in must parse.
    return *ChatMessage::from(object);
}

// Builds a chat-list row with chatmode 1. The bizid is added only when given, so the no-bizid
// cases make startCall go by the friend's name.
QJsonObject oneToOne(qint64 id, const QString& name, std::optional<qint64> bizid) {
    QJsonObject o{{"chatlinkid", id}, {"name", name}, {"chatmode", 1}, {"sendtime", "2024-01-01"}};
    if (bizid) o.insert(QStringLiteral("bizid"), *bizid);
    return o;
}

} // namespace

} // namespace extras

// Registers Reply with Qt's meta-type system so it can serve as a QTest data column. The macro
// sits outside the namespace because it must be used in the global one.
Q_DECLARE_METATYPE(fakezorq::Reply)

namespace extras {

// signedIn builds AppState from options: the burn acknowledgement waits 20 ms instead of its
// default, and a TranslateService aimed at the test server is passed in. It does not wait for the
// socket, so these tests mostly check HTTP paths.
class TestExtras : public QObject {
    Q_OBJECT

    StoreFixture f;
    // Holds the TranslateService handed to the store as a raw pointer, so the service lives at
    // least as long as the test's store; each signedIn replaces it.
    std::unique_ptr<TranslateService> m_translator;

    std::unique_ptr<AppState> signedIn() {
        AppStateOptions options = f.options();
        options.timings.burnAckDelay = std::chrono::milliseconds(20);
        m_translator = std::make_unique<TranslateService>(f.http.baseUrl());
        options.translator = m_translator.get();
        auto store = std::make_unique<AppState>(options);
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        return store;
    }

    // Waits only until the selected id equals the chat; its history may still be loading.
    static bool open(AppState& store, qint64 chat) {
        store.conversation()->selectSession(*store.sessions()->list()->find(chat));
        return QTest::qWaitFor(
            [&] { return store.conversation()->selectedSessionIDValue() == chat; }, 5000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    void theBurnAcknowledgementWaitsItsDefaultTime() {
        // signedIn shortens the delay to 20 ms for the other tests, so the default of 450 ms is
        // checked here on its own.
        QCOMPARE(AppStateTimings{}.burnAckDelay, std::chrono::milliseconds(450));
    }

    // The result is stored under "mid-5", built from the message's mid, and translationsChanged
    // fires once. An empty text asks for no translation and adds no entry.
    void translationIsKeptUnderTheMessageId() {
        fakezorq::FakeTranslate translate(f.http);
        auto store = signedIn();
        QSignalSpy changed(store->conversation(), &ConversationStore::translationsChanged);
        runTask(store->conversation()->translateMessage(
            message({{"mid", 5}, {"uid", 10002}, {"ct", 1}, {"c", "hello"}, {"t", "x"}})));
        QCOMPARE(store->conversation()->translations().value(QStringLiteral("mid-5")),
                 QStringLiteral("译:hello"));
        QCOMPARE(changed.count(), 1);
        // An empty text asks nothing and changes nothing.
        const int asked =
            f.http.callCount(QString::fromLatin1(fakezorq::FakeTranslate::kTranslatePath));
        runTask(store->conversation()->translateMessage(
            message({{"mid", 6}, {"ct", 1}, {"c", ""}, {"t", "x"}})));
        QCOMPARE(f.http.callCount(QString::fromLatin1(fakezorq::FakeTranslate::kTranslatePath)),
                 asked);
        QCOMPARE(store->conversation()->translations().size(), 1);
    }

    // A 500 answer leaves translations empty and shows an error.
    void aFailedTranslationIsShown() {
        fakezorq::FakeTranslate translate(f.http);
        f.http.setReply(QString::fromLatin1(fakezorq::FakeTranslate::kTranslatePath),
                        Reply::raw(500, "down"));
        auto store = signedIn();
        runTask(store->conversation()->translateMessage(
            message({{"mid", 5}, {"uid", 10002}, {"ct", 1}, {"c", "hello"}, {"t", "x"}})));
        QVERIFY(!store->account()->errorMessage().isEmpty());
        QVERIFY(store->conversation()->translations().isEmpty());
    }

    // Own messages, burn 0 and a missing mid are never acknowledged. A burn message from another
    // user is acknowledged each time it is passed, so two calls give two requests. While no chat
    // is open, each request names the message's own chat 101; once chat 103 is open, the third
    // names 103.
    void burnMessagesOfOthersAreAcknowledgedEveryTime() {
        auto store = signedIn();
        const QString path = route("/chat/burnViewAck.zorq_x");
        const QJsonObject burn{{"mid", 77},
                               {"uid", 10002},
                               {"ct", 1},
                               {"c", "secret"},
                               {"t", "x"},
                               {"chatlinkid", 101},
                               {"operbizdata", R"({"burn": 1})"}};
        QJsonObject own = burn;
        own.insert(QStringLiteral("uid"), 10001);
        own.insert(QStringLiteral("mid"), 78);
        QJsonObject plain = burn;
        plain.insert(QStringLiteral("operbizdata"), R"({"burn":0})");
        QJsonObject noMid = burn;
        noMid.remove(QStringLiteral("mid"));

        store->conversation()->ackBurnIfNeeded(message(own));
        store->conversation()->ackBurnIfNeeded(message(plain));
        store->conversation()->ackBurnIfNeeded(message(noMid));
        // No chat is open: the message's own chat is named.
        store->conversation()->ackBurnIfNeeded(message(burn));
        store->conversation()->ackBurnIfNeeded(message(burn));
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(path), 2, 3000);
        for (const auto& request : f.http.requests(path))
            QCOMPARE(request.body, QByteArray("chatlinkid=101&mid=77"));

        // With a chat open, that chat is named.
        QVERIFY(open(*store, 103));
        store->conversation()->ackBurnIfNeeded(message(burn));
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(path), 3, 3000);
        QCOMPARE(f.http.requests(path).last().body, QByteArray("chatlinkid=103&mid=77"));
    }

    // With no chat open, nothing is uploaded. In chat 101 with burn on, the multipart body holds
    // chatlinkid, lat, lng, the address in UTF-8, burn=1 and the map bytes as map.png with
    // image/png; each fragment is checked on its own, so the order of the parts is not compared.
    // With burn off the burn field is left out, and a refusal's reason is shown.
    void staticLocationIsUploadedWithItsFields() {
        auto store = signedIn();
        const QString path = route("/chat/location.zorq_x");
        runTask(
            store->conversation()->sendStaticLocation(39.9, 116.4, QStringLiteral("北京"), "PNG"));
        QCOMPARE(f.http.callCount(path), 0); // no chat open

        QVERIFY(open(*store, 101));
        store->conversation()->setBurnAfterReadEnabled(true);
        runTask(store->conversation()->sendStaticLocation(39.9, 116.4, QStringLiteral("北京"),
                                                          "PNGDATA"));
        QCOMPARE(f.http.callCount(path), 1);
        const QByteArray body = f.http.requests(path).first().body;
        for (const QByteArray& part :
             {QByteArray("name=\"chatlinkid\"\r\n\r\n101\r\n"),
              QByteArray("name=\"lat\"\r\n\r\n39.9\r\n"),
              QByteArray("name=\"lng\"\r\n\r\n116.4\r\n"),
              QByteArray("name=\"address\"\r\n\r\n") + QStringLiteral("北京").toUtf8(),
              QByteArray("name=\"burn\"\r\n\r\n1\r\n"),
              QByteArray("name=\"uploadFile\"; filename=\"map.png\""), QByteArray("image/png"),
              QByteArray("\r\n\r\nPNGDATA\r\n")})
            QVERIFY2(body.contains(part), part.constData());
        QVERIFY(!store->conversation()->isUploading());
        QVERIFY(store->account()->errorMessage().isEmpty());

        store->conversation()->setBurnAfterReadEnabled(false);
        runTask(store->conversation()->sendStaticLocation(1, 2, QString(), "P"));
        QVERIFY(!f.http.requests(path).last().body.contains("name=\"burn\""));

        f.http.setReply(path, Reply::failure(QStringLiteral("位置发送失败")));
        runTask(store->conversation()->sendStaticLocation(1, 2, QString(), "P"));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("位置发送失败"));
    }

    // Starting with no chat open does nothing. In chat 101 the start gives session 7001, join
    // switches it to 8123, and liveLocationSessionIdChanged has fired twice. When both join paths
    // refuse, the reason is shown and 8123 is kept.
    void liveLocationRemembersTheSharingSession() {
        auto store = signedIn();
        runTask(store->conversation()->startLiveLocation(1, 2));
        QCOMPARE(store->conversation()->liveLocationSessionId(), std::nullopt); // no chat open
        QVERIFY(open(*store, 101));
        QSignalSpy changed(store->conversation(), &ConversationStore::liveLocationSessionIdChanged);
        runTask(store->conversation()->startLiveLocation(39.9, 116.4));
        QCOMPARE(store->conversation()->liveLocationSessionId(), std::optional<qint64>(7001));
        QCOMPARE(f.http.requests(route("/chat/shareLocation/start.zorq_x")).first().body,
                 QByteArray("chatlinkid=101&lat=39.9&lng=116.4"));
        runTask(store->conversation()->joinLiveLocation(8123, 30, 120));
        QCOMPARE(store->conversation()->liveLocationSessionId(), std::optional<qint64>(8123));
        QCOMPARE(changed.count(), 2);

        for (const char* path : {"/chat/shareLocation/join.zorq_x", "/chat/shareLocation/join"})
            f.http.setReply(route(path), Reply::failure(QStringLiteral("共享已结束")));
        runTask(store->conversation()->joinLiveLocation(9000, 30, 120));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("共享已结束"));
        QCOMPARE(store->conversation()->liveLocationSessionId(), std::optional<qint64>(8123));
    }

    // The chat row and the friend list decide the peer. With a bizid the peer is 10002. Without
    // one, the title is matched against friends' names, remark names included, so "老王" finds
    // 10007. No match fails, and so do two friends sharing the name. A group chat refuses calls,
    // and peer 0 marks the rows where no call may start.
    void startCall_data() {
        QTest::addColumn<QJsonArray>("friends");
        QTest::addColumn<QJsonObject>("chat");
        QTest::addColumn<qint64>("peer"); // 0: no call
        QTest::addColumn<QString>("error");
        const QJsonObject lilei{{"uid", 10002}, {"nick", "李雷"}};
        const QJsonObject otherLilei{{"uid", 10009}, {"nick", "李雷"}};
        const QJsonObject remarked{{"uid", 10007}, {"nick", "x"}, {"remarkname", "老王"}};
        QTest::newRow("peer id") << QJsonArray{lilei} << oneToOne(501, "李雷", 10002)
                                 << qint64(10002) << QString();
        QTest::newRow("by the friend's name")
            << QJsonArray{lilei, remarked} << oneToOne(501, "老王", {}) << qint64(10007)
            << QString();
        QTest::newRow("no friend of that name")
            << QJsonArray{lilei} << oneToOne(501, "韩梅梅", {}) << qint64(0)
            << QStringLiteral("无法获取对方用户，请稍后重试");
        // Two friends share the title: calling the first could ring the
        // wrong person.
        QTest::newRow("two friends of that name")
            << QJsonArray{lilei, otherLilei} << oneToOne(501, "李雷", {}) << qint64(0)
            << QStringLiteral("无法获取对方用户，请稍后重试");
        QJsonObject group = oneToOne(502, "群", 20001);
        group.insert(QStringLiteral("chatmode"), 2);
        QTest::newRow("group") << QJsonArray{lilei} << group << qint64(0)
                               << QStringLiteral("仅支持私聊发起通话");
    }

    void startCall() {
        QFETCH(QJsonArray, friends);
        QFETCH(QJsonObject, chat);
        QFETCH(qint64, peer);
        QFETCH(QString, error);
        // The chat list and friend list are replaced before login, so the store sees only the row
        // under test.
        f.http.setReply(route("/chat/list"), Reply::success(QJsonArray{chat}));
        f.http.setReply(route("/chat/mailList"), Reply::success(QJsonObject{{"fd", friends}}));
        auto store = signedIn();
        runTask(store->contacts()->refreshContacts(true));
        QVERIFY(open(*store, chat.value(QStringLiteral("chatlinkid")).toInteger()));
        store->navigation()->setSelectedTab(Navigation::Tab::friends);
        // A call switches from the friends tab to chat and presents the call. The peer gets its
        // uid, the chat's title as nick and the video type, and an 800 frame follows. A refused
        // call leaves the tab alone and shows the error.
        store->conversation()->startCall(CallType::video);
        QCOMPARE(store->account()->errorMessage(), error);
        QCOMPARE(store->calls()->isPresented(), peer != 0);
        QCOMPARE(store->navigation()->selectedTab(),
                 peer != 0 ? Navigation::Tab::chat : Navigation::Tab::friends);
        if (peer == 0) return;
        QCOMPARE(store->calls()->peer()->uid, peer);
        QCOMPARE(store->calls()->peer()->nick, chat.value(QStringLiteral("name")).toString());
        QCOMPARE(store->calls()->callType(), CallType::video);
        QTRY_VERIFY_WITH_TIMEOUT(f.sentCodes().contains(800), 3000);
    }

    void callingWithNoChatOpenIsRefused() {
        auto store = signedIn();
        store->conversation()->startCall(CallType::audio);
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("仅支持私聊发起通话"));
        QVERIFY(!store->calls()->isPresented());
    }

    // openFriendChat switches to the chat tab at once, activates the chat with actChat
    // touid=10002, reloads the chat list once and then selects 101. openGroupChat does the same
    // with groupid=20001 and selects 102.
    void openingAFriendsChatActivatesThenOpensIt() {
        auto store = signedIn();
        store->navigation()->setSelectedTab(Navigation::Tab::friends);
        Friend lilei;
        lilei.uid = 10002;
        const int loads = f.http.callCount(route("/chat/list"));
        store->conversation()->openFriendChat(lilei);
        QCOMPARE(store->navigation()->selectedTab(), Navigation::Tab::chat);
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 101, 5000);
        QCOMPARE(f.http.requests(route("/chat/actChat")).first().query, QByteArray("touid=10002"));
        QCOMPARE(f.http.callCount(route("/chat/list")), loads + 1);

        GroupItem team;
        team.groupid = 20001;
        store->conversation()->openGroupChat(team);
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 102, 5000);
        QCOMPARE(f.http.requests(route("/chat/actChat")).last().query, QByteArray("groupid=20001"));
    }

    // The activation either fails outright or succeeds without a chat row.
    void aFailedActivationStillOpensTheListedChat_data() {
        QTest::addColumn<Reply>("answer");
        QTest::newRow("refused") << Reply::failure(QStringLiteral("忙"));
        QTest::newRow("no row") << Reply::success();
    }

    // Either way, the chat already listed for 10002 opens, no error is shown and the list is not
    // reloaded. The group id 10002 matches no group row: actChat still goes out, the second call
    // in all, but the selection stays at 101 for the 200 ms watched.
    void aFailedActivationStillOpensTheListedChat() {
        QFETCH(Reply, answer);
        auto store = signedIn();
        f.http.setReply(route("/chat/actChat"), answer);
        const int loads = f.http.callCount(route("/chat/list"));
        Friend lilei;
        lilei.uid = 10002;
        store->conversation()->openFriendChat(lilei);
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 101, 5000);
        QVERIFY(store->account()->errorMessage().isEmpty());
        QCOMPARE(f.http.callCount(route("/chat/list")), loads);

        // A group id that equals no group row opens nothing.
        GroupItem unknown;
        unknown.groupid = 10002;
        store->conversation()->openGroupChat(unknown);
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(route("/chat/actChat")), 2, 3000);
        QVERIFY(!QTest::qWaitFor(
            [&] { return store->conversation()->selectedSessionIDValue() != 101; }, 200));
    }

    // Adding 10002 twice keeps one entry and fires pendingAtUidsChanged once. Adding 10003 appends
    // a second entry, so the list keeps the order of addition and the signal count ends at 2.
    void aMentionIsAddedOnce() {
        auto store = signedIn();
        QSignalSpy changed(store->conversation(), &ConversationStore::pendingAtUidsChanged);
        store->conversation()->addAtUser({10002, QStringLiteral("李雷"), std::nullopt});
        store->conversation()->addAtUser({10002, QStringLiteral("李雷"), std::nullopt});
        store->conversation()->addAtUser({10003, QStringLiteral("韩梅梅"), std::nullopt});
        QCOMPARE(store->conversation()->pendingAtUids(), (QList<qint64>{10002, 10003}));
        QCOMPARE(changed.count(), 2);
    }
};

} // namespace extras

namespace incoming {

using namespace kivo;
using namespace kivo::test;

namespace {

// Builds a text message for a chat and mid. The nick follows the sender: own messages from 10001
// carry the demo user's nick, others the peer's.
QJsonObject text(qint64 chat, qint64 mid, qint64 uid, const QString& c) {
    return QJsonObject{{"chatlinkid", chat},
                       {"mid", mid},
                       {"uid", uid},
                       {"nick", uid == 10001 ? "演示用户" : "李雷"},
                       {"ct", 1},
                       {"c", c},
                       {"t", "2024-06-01 10:00:00"}};
}

// Marks a chat muted in the list, as a reload would show it.
void setMuted(AppState& store, qint64 chat) {
    // Sets msgfreeflag to 1 on the listed row only, so it is the client's own rules that decide
    // what gets announced.
    ChatSession session = *store.sessions()->list()->find(chat);
    session.msgfreeflag = 1;
    store.sessions()->list()->update(session);
}

} // namespace

// Incoming 603 and 607 frames and notices are pushed from the test server. The checks read the
// chat list, the open chat's rows and the fake notification backend. initTestCase gives f.notify a
// DesktopNotify whose active probe reads active, so each test chooses whether the app counts as in
// front. init clears the recorded notifications and the sound count.
class TestIncoming : public QObject {
    Q_OBJECT

    StoreFixture f;
    FakeNotificationBackend notifications;
    DesktopNotify notify{notifications};
    bool active = true;

    std::unique_ptr<AppState> loggedIn() {
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

    std::unique_ptr<AppState> openChat(qint64 chat) {
        auto store = loggedIn();
        if (!store) return nullptr;
        store->conversation()->selectSession(*store->sessions()->list()->find(chat));
        if (!QTest::qWaitFor([&] { return !store->conversation()->messages()->isEmpty(); }, 5000))
            return nullptr;
        return store;
    }

    // Waits until the store has applied everything pushed so far: a marker
    // message for chat 103 arrives last.
    void settle(AppState& store, qint64 marker) {
        // This works because frames are applied in the order pushed: once chat 103's last mid
        // equals the marker, everything pushed before it has been handled. The marker is an own
        // message, so it is never announced.
        f.im.push(607, text(103, marker, 10001, QStringLiteral("marker")));
        QVERIFY(QTest::qWaitFor(
            [&] { return store.sessions()->list()->find(103)->lastmsgid == marker; }, 5000));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(f.start());
        f.notify = &notify;
        notify.setApplicationActiveProbe([this] { return active; });
    }
    void init() {
        f.reset();
        notifications.added.clear();
        notifications.soundsPlayed = 0;
        active = true;
    }

    // Chat 102 starts at the top. An own message for 103 sent from another device moves 103 to the
    // top, raises its unread count by one and sets its summary and last mid, yet adds no
    // notification and plays no sound.
    void ownMessageFromAnotherDeviceCountsButIsNotAnnounced() {
        auto store = loggedIn();
        QVERIFY(store);
        QCOMPARE(store->sessions()->list()->at(0).id, 102); // pinned first
        const qint64 before = store->sessions()->list()->find(103)->notreadcount.value_or(0);
        f.im.push(607, text(103, 9001, 10001, QStringLiteral("手机上发的")));
        QTRY_COMPARE_WITH_TIMEOUT(store->sessions()->list()->at(0).id, 103, 5000);
        const ChatSession row = store->sessions()->list()->at(0);
        QCOMPARE(row.notreadcount, std::optional<qint64>(before + 1));
        QCOMPARE(row.msgresume, std::optional<QString>(QStringLiteral("手机上发的")));
        QCOMPARE(row.lastmsgid, std::optional<qint64>(9001));
        QVERIFY(notifications.added.isEmpty());
        QCOMPARE(notifications.soundsPlayed, 0);
    }

    // Chat 101 is open, but the moments tab shows and the app is inactive, so the message is both
    // appended and announced. The unread count stays 0 because the chat is open. The
    // notification's title is the sender's nick, its body the text, and its userInfo carries chat
    // id 101.
    void openChatOnAnotherTabIsAppendedAndAnnounced() {
        auto store = openChat(101);
        QVERIFY(store);
        store->navigation()->setSelectedTab(Navigation::Tab::moments);
        active = false; // in front, the shell's own banner would take it
        const int count = store->conversation()->messages()->count();
        f.im.push(603, text(101, 9002, 10002, QStringLiteral("在吗")));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), count + 1, 5000);
        QCOMPARE(store->sessions()->list()->find(101)->notreadcount.value_or(0), 0);
        QTRY_COMPARE_WITH_TIMEOUT(notifications.added.size(), 1, 5000);
        QCOMPARE(notifications.added.first().title, QStringLiteral("李雷"));
        QCOMPARE(notifications.added.first().body, QStringLiteral("在吗"));
        QCOMPARE(notifications.added.first().userInfo.value(QStringLiteral("chatlinkid")),
                 QVariant(qint64(101)));
    }

    // With the chat in view and the app active, the message is added silently; settle proves it
    // was handled before the check for no notification.
    void chatInViewIsNotAnnounced() {
        auto store = openChat(101);
        QVERIFY(store);
        f.im.push(603, text(101, 9003, 10002, QStringLiteral("看得到")));
        settle(*store, 9004);
        QVERIFY(store->conversation()->messages()->containsMid(9003));
        QVERIFY(notifications.added.isEmpty());
        // The same chat while the application is in the background is.
        active = false;
        f.im.push(603, text(101, 9005, 10002, QStringLiteral("后台")));
        QTRY_COMPARE_WITH_TIMEOUT(notifications.added.size(), 1, 5000);
    }

    // Each frame is delivered twice. Open chat 101 keeps one row for mid 9010, yet group 102's
    // unread count rises by 2 and all four deliveries are announced. Duplicates are therefore
    // filtered only among the rows shown. The pinned 102 stays first, with 101 after it.
    void aNoticeDeliveredTwice() {
        auto store = openChat(101);
        QVERIFY(store);
        const int count = store->conversation()->messages()->count();
        const qint64 unread = store->sessions()->list()->find(102)->notreadcount.value_or(0);
        active = false;
        f.im.push(603, text(101, 9010, 10002, QStringLiteral("一次")));
        f.im.push(603, text(101, 9010, 10002, QStringLiteral("一次")));
        f.im.push(607, text(102, 9011, 10002, QStringLiteral("群里")));
        f.im.push(607, text(102, 9011, 10002, QStringLiteral("群里")));
        QTRY_COMPARE_WITH_TIMEOUT(store->sessions()->list()->find(102)->notreadcount.value_or(0),
                                  unread + 2, 5000);
        QCOMPARE(store->conversation()->messages()->count(), count + 1);
        QTRY_COMPARE_WITH_TIMEOUT(notifications.added.size(), 4, 5000);
        QCOMPARE(store->sessions()->list()->at(0).id, 102);
        QCOMPARE(store->sessions()->list()->at(1).id, 101);
    }

    // A burst for the open chat goes into the list in one insertion, each
    // mid once; own messages sent from another device are appended without
    // touching the rows shown.
    void aBurstForTheOpenChatIsOneInsertion() {
        auto store = openChat(101);
        QVERIFY(store);
        MessageListModel* messages = store->conversation()->messages();
        const int count = messages->count();
        const std::optional<QString> nick = store->account()->currentNick();
        QList<MessageRow> rows;
        for (int i = 0; i < 2000; ++i) {
            // Odd i are own messages from 10001 and even i come from 10002, giving mids 30000 to
            // 31999.
            const qint64 uid = i % 2 ? 10001 : 10002; // every other one is our own
            rows.append(MessageRow::make(
                *ChatMessage::from(text(101, 30000 + i, uid, QStringLiteral("第%1条").arg(i))),
                nick));
        }
        rows.append(rows.first()); // a repeated notice
        rows.append(
            MessageRow::make(*ChatMessage::from(text(103, 39999, 10002, u"别处"_qs)), nick));
        QSignalSpy inserted(messages, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(messages, &QAbstractItemModel::rowsRemoved);
        // Of the 2002 rows passed in, the repeat of mid 30000 is dropped and the chat 103 row is
        // skipped. That leaves 2000 rows in one rowsInserted with no removal: mid 30000 at row
        // count and 31999 at count + 1999.
        store->conversation()->applyIncoming(rows);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(messages->count(), count + 2000);
        QCOMPARE(messages->rowOfMid(30000), count);
        QCOMPARE(messages->rowOfMid(31999), count + 1999);
        QVERIFY(!messages->containsMid(39999));
        // Shown already: a second delivery adds nothing.
        store->conversation()->applyIncoming(rows.mid(0, 10));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(messages->count(), count + 2000);
    }

    // The notice has no t. Once it is applied, chat 102's sendtime is cleared rather than kept
    // from before.
    void aMessageWithoutTimeClearsTheRowsTime() {
        auto store = loggedIn();
        QVERIFY(store);
        QJsonObject body = text(102, 9020, 10002, QStringLiteral("无时间"));
        body.remove(QStringLiteral("t"));
        f.im.push(607, body);
        QTRY_COMPARE_WITH_TIMEOUT(store->sessions()->list()->find(102)->lastmsgid,
                                  std::optional<qint64>(9020), 5000);
        QVERIFY(!store->sessions()->list()->find(102)->sendtime);
    }

    // Chat 999 is not in the list and the frame has no nick, so the notification title falls back
    // to Kivo. The store then reloads the chat list once.
    void unknownChatTitlesAndRefresh() {
        auto store = loggedIn();
        QVERIFY(store);
        active = false;
        const int loads = f.http.callCount(QStringLiteral("/myzorq/chat/list"));
        QJsonObject body = text(999, 9030, 10002, QStringLiteral("陌生"));
        body.remove(QStringLiteral("nick"));
        f.im.push(603, body);
        QTRY_COMPARE_WITH_TIMEOUT(notifications.added.size(), 1, 5000);
        QCOMPARE(notifications.added.first().title, QStringLiteral("Kivo"));
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(QStringLiteral("/myzorq/chat/list")), loads + 1,
                                  5000);
    }

    // With default settings, muted chat 102 gets neither a notification nor a sound. The settings
    // are then changed: remindflag 2 turns reminders off, desktop notifications go off locally and
    // the message sound goes on. Now the muted chat plays one sound but still shows no banner.
    // With the sound off, settle proves the third message was handled and the sound count stays at
    // 1.
    void mutedAndSoundRules() {
        auto store = loggedIn();
        QVERIFY(store);
        setMuted(*store, 102);
        f.im.push(607, text(102, 9040, 10002, QStringLiteral("免打扰")));
        settle(*store, 9041);
        QVERIFY(notifications.added.isEmpty());
        QCOMPARE(notifications.soundsPlayed, 0);
        // Reminders off, notifications off, sound on: even a muted chat
        // plays the sound.
        // The user turns message reminders off (on the phone, say).
        f.reloadSettingsWith(*store, QJsonObject{{"remindflag", 2}});
        QVERIFY(!store->account()->userSettings().remindOn);
        UserDefaults::setValue(QLatin1StringView(LocalPrefs::kDesktopNotify), false);
        UserDefaults::setValue(QLatin1StringView(LocalPrefs::kMsgSound), true);
        f.im.push(607, text(102, 9042, 10002, QStringLiteral("响一下")));
        QTRY_COMPARE_WITH_TIMEOUT(notifications.soundsPlayed, 1, 5000);
        QVERIFY(notifications.added.isEmpty());
        // Sound off: silence.
        UserDefaults::setValue(QLatin1StringView(LocalPrefs::kMsgSound), false);
        f.im.push(607, text(102, 9043, 10002, QStringLiteral("安静")));
        settle(*store, 9044);
        QCOMPARE(notifications.soundsPlayed, 1);
    }

    void theServersCopyReplacesTheLocalRowOnce() {
        auto store = openChat(102);
        QVERIFY(store);
        f.im.setPaused(false);
        // The two equal texts are two seconds apart, so both pass the duplicate guard. Each gets
        // its own copy from the server, the count does not grow once both copies land, and no own
        // message is announced.
        store->conversation()->sendText(QStringLiteral("同一句"));
        f.clock = f.clock.addSecs(2);
        store->conversation()->sendText(QStringLiteral("同一句"));
        const int count = store->conversation()->messages()->count();
        QTRY_VERIFY_WITH_TIMEOUT(store->conversation()->messages()->at(count - 1).mid &&
                                     store->conversation()->messages()->at(count - 2).mid,
                                 5000);
        QCOMPARE(store->conversation()->messages()->count(), count);
        QVERIFY(notifications.added.isEmpty());
    }

    // ct and the JSON in c decide what is fetched: file (3), voice (4) or video (5). The video row
    // has only a cover URL and falls back to it. A missing, non-numeric or Boolean size counts as
    // unknown and is never fetched, while 0 and the text "2048" count as small. An empty expected
    // marks rows with no download.
    void autoDownload_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<qint64>("ct");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QString>("expected"); // request path, "" for none
        QTest::newRow("small file")
            << QStringLiteral(R"({"url":"/f/a.pdf","size":1000,"filename":"a.pdf"})") << qint64(3)
            << true << QStringLiteral("/f/a.pdf");
        QTest::newRow("file over the limit")
            << QStringLiteral(R"({"url":"/f/b.pdf","size":99999999999,"filename":"b.pdf"})")
            << qint64(3) << true << QStringLiteral("");
        // A size that is missing or no number is unknown, not small: the body
        // may be endless.
        QTest::newRow("no size, switch on")
            << QStringLiteral(R"({"url":"/f/c.pdf"})") << qint64(3) << true << QStringLiteral("");
        QTest::newRow("size not a number, switch on")
            << QStringLiteral(R"({"url":"/f/h.m4a","size":"lots"})") << qint64(4) << true
            << QStringLiteral("");
        QTest::newRow("size as a Boolean, switch on")
            << QStringLiteral(R"({"url":"/f/i.pdf","size":true})") << qint64(3) << true
            << QStringLiteral("");
        QTest::newRow("size 0, switch on") << QStringLiteral(R"({"url":"/f/j.pdf","size":0})")
                                           << qint64(3) << true << QStringLiteral("/f/j.pdf");
        QTest::newRow("size as a text, switch on")
            << QStringLiteral(R"({"url":"/f/k.pdf","size":"2048"})") << qint64(3) << true
            << QStringLiteral("/f/k.pdf");
        QTest::newRow("no size, switch off")
            << QStringLiteral(R"({"url":"/f/d.pdf"})") << qint64(3) << false << QStringLiteral("");
        QTest::newRow("negative size, switch off")
            << QStringLiteral(R"({"url":"/f/e.pdf","size":-5})") << qint64(3) << false
            << QStringLiteral("");
        QTest::newRow("negative size, switch on")
            << QStringLiteral(R"({"url":"/f/g.pdf","size":-5})") << qint64(3) << true
            << QStringLiteral("/f/g.pdf");
        QTest::newRow("video falls back to its cover")
            << QStringLiteral(R"({"coverurl":"/v/cover.jpg","size":1000})") << qint64(5) << true
            << QStringLiteral("/v/cover.jpg");
        QTest::newRow("text is never downloaded")
            << QStringLiteral("hello") << qint64(1) << true << QStringLiteral("");
    }

    void autoDownload() {
        QFETCH(QString, content);
        QFETCH(qint64, ct);
        QFETCH(bool, switchOn);
        QFETCH(QString, expected);
        // kivo.resTarget points media downloads at the test server before login. The switch is set
        // after login but before the push, and the default reply answers every path with media
        // bytes, so any download can complete.
        UserDefaults::setValue(QStringLiteral("kivo.resTarget"), f.http.baseUrl().toString());
        auto store = loggedIn();
        QVERIFY(store);
        UserDefaults::setValue(QLatin1StringView(LocalPrefs::kAutoDownloadSmallFiles), switchOn);
        f.http.setDefaultReply(fakezorq::Reply::raw(200, "media", "application/octet-stream"));
        QJsonObject body = text(103, 9050, 10002, content);
        body.insert(QStringLiteral("ct"), ct);
        f.im.push(607, body);
        settle(*store, 9051);
        if (expected.isEmpty()) {
            // A small file after it: once its download has been asked for,
            // the message before it had its chance. The switch was read as
            // that message arrived.
            UserDefaults::setValue(QLatin1StringView(LocalPrefs::kAutoDownloadSmallFiles), true);
            // A new name each time: a file fetched before comes from the cache.
            const QString marker =
                QStringLiteral("/m/after-%1.pdf").arg(QUuid::createUuid().toString(QUuid::Id128));
            QJsonObject after =
                text(103, 9052, 10002, QStringLiteral(R"({"url":"%1","size":10})").arg(marker));
            after.insert(QStringLiteral("ct"), 3);
            f.im.push(607, after);
            QTRY_VERIFY_WITH_TIMEOUT(f.paths().contains(marker), 5000);
            for (const QString& path : f.paths())
                QVERIFY2(!path.startsWith(u"/f/") && !path.startsWith(u"/v/"), qPrintable(path));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    // Any recorded request whose path ends in the expected one counts as the
                    // download.
                    for (const auto& request : f.http.requests())
                        if (request.path.endsWith(expected.toUtf8())) return true;
                    return false;
                }(),
                5000);
        }
    }

    // A clip that declares a small size but whose body never ends is cut
    // just past that size, not at the type's cap, and leaves no file.
    void anEndlessClipIsCutAtItsDeclaredSize() {
        UserDefaults::setValue(QStringLiteral("kivo.resTarget"), f.http.baseUrl().toString());
        auto store = loggedIn();
        QVERIFY(store);
        UserDefaults::setValue(QLatin1StringView(LocalPrefs::kAutoDownloadSmallFiles), true);
        // The type's cap, lowered so that a download held only by it ends
        // within the test too.
        constexpr qint64 kTypeCap = 64LL << 20;
        // The media cap drops to 64 MiB, 64 << 20 = 67,108,864 bytes, with a two-minute limit. The
        // scope guard restores the default even when a check fails, so later tests see the normal
        // cap. The final check's bound is a quarter of the cap, 16,777,216 bytes.
        APIClient::shared().setReadLimit(AnswerKind::media, {kTypeCap, std::chrono::minutes(2)});
        const auto restore = qScopeGuard([] {
            APIClient::shared().setReadLimit(AnswerKind::media,
                                             defaultReadLimit(AnswerKind::media));
        });
        const QString path =
            QStringLiteral("/v/endless-%1.m4a").arg(QUuid::createUuid().toString(QUuid::Id128));
        // The first request to this fresh path gets a body that never ends. endlessAnswerEnded
        // then reports how many bytes the server had handed out when the client stopped reading.
        f.http.endlessNth(path, 1);
        QSignalSpy ended(&f.http, &fakezorq::FakeZorq::endlessAnswerEnded);
        QJsonObject clip =
            text(103, 9056, 10002, QStringLiteral(R"({"url":"%1","size":100000})").arg(path));
        clip.insert(QStringLiteral("ct"), 4);
        f.im.push(607, clip);
        QVERIFY(ended.wait(30000));
        // What the server handed out: the bound and what the sockets hold
        // on the way, far below the type's cap.
        QVERIFY2(ended.first().at(1).toLongLong() < kTypeCap / 4,
                 qPrintable(QString::number(ended.first().at(1).toLongLong())));
        // Lists the partial download files and any saved voice file for mid 9056 in the media
        // cache, hidden ones included. The list must come up empty.
        const auto left = [] {
            return QDir(AppCache::mediaDir())
                .entryList({QStringLiteral(".download-*"), QStringLiteral("*voice-9056*")},
                           QDir::AllEntries | QDir::Hidden | QDir::System);
        };
        QTRY_COMPARE_WITH_TIMEOUT(left(), QStringList(), 5000);
    }

    // Two rows share mid 9060 in open group 102. A 750 notice with oper 9 and bizdata "9060" turns
    // them into one recall row: the count drops by one, and the row at count - 2 is a msgback
    // notice of chat 102 whose text ends with the recall line. The chat list is reloaded once.
    void recallNoticeInTheOpenGroup() {
        auto store = openChat(102);
        QVERIFY(store);
        store->conversation()->messages()->append(MessageRow::make(
            *ChatMessage::from(text(102, 9060, 10002, "a")), store->account()->currentNick()));
        store->conversation()->messages()->append(MessageRow::make(
            *ChatMessage::from(text(102, 9060, 10002, "a")), store->account()->currentNick()));
        const int count = store->conversation()->messages()->count();
        const int loads = f.http.callCount(QStringLiteral("/myzorq/chat/list"));
        f.im.push(750, QJsonObject{{"oper", 9}, {"bizdata", "9060"}, {"opernick", "李雷"}});
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), count - 1, 5000);
        const MessageRow& row = store->conversation()->messages()->rowAt(count - 2);
        QCOMPARE(row.message.sysmsgkey, std::optional<QString>(QStringLiteral("msgback")));
        QCOMPARE(row.message.chatlinkid, std::optional<qint64>(102));
        QVERIFY(row.displayText.endsWith(u"撤回了一条消息"));
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(QStringLiteral("/myzorq/chat/list")), loads + 1,
                                  5000);
    }

    // Each notice fails one condition: it names another chat, names a mid not shown, comes as a
    // 700 instead of a 750, or has oper 5. None adds a row, yet each still leads to a list reload.
    void recallNoticeOfAnotherChatAddsNoRow_data() {
        QTest::addColumn<QJsonObject>("notice");
        QTest::addColumn<int>("code");
        QTest::newRow("group notice naming another chat")
            << QJsonObject{{"oper", 9}, {"operbizdata", "1"}, {"chatlinkid", 103}} << 750;
        QTest::newRow("group notice for a message not shown")
            << QJsonObject{{"oper", 9}, {"operbizdata", "1"}} << 750;
        QTest::newRow("one-to-one notice") << QJsonObject{{"oper", 9}, {"operbizdata", "1"}} << 700;
        QTest::newRow("other operation") << QJsonObject{{"oper", 5}, {"operbizdata", "1"}} << 750;
    }

    void recallNoticeOfAnotherChatAddsNoRow() {
        QFETCH(QJsonObject, notice);
        QFETCH(int, code);
        auto store = openChat(102);
        QVERIFY(store);
        const int count = store->conversation()->messages()->count();
        const int loads = f.http.callCount(QStringLiteral("/myzorq/chat/list"));
        f.im.push(code, notice);
        // Waiting for the reload first shows the notice was handled, so the unchanged count is not
        // read too early.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(QStringLiteral("/myzorq/chat/list")), loads + 1,
                                  5000);
        QCOMPARE(store->conversation()->messages()->count(), count);
    }

    // Two rows share mid 9070 and carry the burn marker. The notice's oper is the text "18" and
    // its bizdata a number, and it still applies, but only to the older row at count - 2. That
    // row's c becomes the destroyed-message text, its ct becomes 1 and its operbizdata is cleared,
    // while the newer row keeps "秘密".
    void burnNoticeChangesTheOlderRowOnly() {
        auto store = openChat(102);
        QVERIFY(store);
        QJsonObject burn = text(102, 9070, 10002, "秘密");
        burn.insert(QStringLiteral("operbizdata"), R"({"burn":1})");
        store->conversation()->messages()->append(
            MessageRow::make(*ChatMessage::from(burn), store->account()->currentNick()));
        store->conversation()->messages()->append(
            MessageRow::make(*ChatMessage::from(burn), store->account()->currentNick()));
        const int count = store->conversation()->messages()->count();
        f.im.push(750, QJsonObject{{"oper", "18"}, {"bizdata", 9070}});
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->at(count - 2).c,
                                  std::optional<QString>(u"「阅后即焚消息已销毁」"_qs), 5000);
        QCOMPARE(store->conversation()->messages()->at(count - 2).ct, std::optional<qint64>(1));
        QVERIFY(!store->conversation()->messages()->at(count - 2).operbizdata);
        QCOMPARE(store->conversation()->messages()->at(count - 1).c,
                 std::optional<QString>(u"秘密"_qs));
    }
};

} // namespace incoming

int main(int argc, char** argv) {
    // Runs the seven test classes with the command-line arguments. The moc include after main is
    // needed because these Q_OBJECT classes are declared in this .cpp file.
    return kivo::test::runTestClasses<opening::TestOpening, sending::TestSending,
                                      media::TestMediaSending, operations::TestMessageOperations,
                                      money::TestMoneyAndFavourites, extras::TestExtras,
                                      incoming::TestIncoming>(argc, argv);
}

#include "test_conversation_store.moc"
