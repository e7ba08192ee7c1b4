// Incoming messages and operation notices end to end: frames pushed by the
// local IM server, the session rows and unread counts, the open chat, the
// notification and sound rules through the notification stand-in, and the
// automatic download of small media.

#include "platform/recording_notification_backend.h"
#include "services/notifications/desktop_notify.h"
#include "services/store/lists/message_list_model.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

#include <QTest>

namespace kivo {
class AppStateTestAccess {
public:
    // Copies the current settings, flips only remindOn and writes the whole struct back through
    // setUserSettings, so every other setting keeps its value.
    static void setRemind(AppState& store, bool on) {
        UserSettings settings = store.userSettings();
        settings.remindOn = on;
        store.setUserSettings(settings);
    }
    // Dereferences find(chat) without a check, so the chat must already be in the session list.
    // After msgfreeflag is set to 1, mutedAndSoundRules expects chat 102 to raise neither a
    // notification nor a sound.
    static void setMuted(AppState& store, qint64 chat) {
        ChatSession session = *store.sessions()->find(chat);
        session.msgfreeflag = 1;
        store.sessions()->update(session);
    }
};
} // namespace kivo

using namespace kivo;
using namespace kivo::test;

namespace {

// Builds one pushed message body; uid 10001 gets one nick and every other uid the other, and the
// fixed "t" value lets tests remove it to check the no-time path.
QJsonObject text(qint64 chat, qint64 mid, qint64 uid, const QString& c) {
    return QJsonObject{{"chatlinkid", chat},
                       {"mid", mid},
                       {"uid", uid},
                       {"nick", uid == 10001 ? "演示用户" : "李雷"},
                       {"ct", 1},
                       {"c", c},
                       {"t", "2024-06-01 10:00:00"}};
}

} // namespace

class TestAppStateIncoming : public QObject {
    Q_OBJECT

    StoreFixture f;
    // Installed as the DesktopNotify backend in initTestCase; its added list and soundsPlayed
    // counter are reset before each test, so every assertion counts from zero.
    RecordingNotificationBackend notifications;
    // Returned by the application-active probe on each call, so a test can set it to false midway
    // and later messages see the change.
    bool active = true;

    // Runs login to completion, then waits up to 5 s for the socket; on timeout it returns
    // nullptr, which each caller checks with QVERIFY(store).
    std::unique_ptr<AppState> loggedIn() {
        auto store = f.makeStore();
        runTask(store->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

    // Needs a chat that is already in the session list; success requires the opened chat to load
    // at least one message within 5 s.
    std::unique_ptr<AppState> openChat(qint64 chat) {
        auto store = loggedIn();
        if (!store) return nullptr;
        store->selectSession(*store->sessions()->find(chat));
        if (!QTest::qWaitFor([&] { return !store->messages()->isEmpty(); }, 5000)) return nullptr;
        return store;
    }

    // Waits until the store has applied everything pushed so far: a marker
    // message for chat 103 arrives last.
    void settle(AppState& store, qint64 marker) {
        f.im.push(607, text(103, marker, 10001, QStringLiteral("marker")));
        // Frames are applied in push order, so once the marker is the last message of chat 103,
        // every earlier push has been handled. The marker comes from uid 10001, which the first
        // test shows is never announced, so it adds no notification of its own.
        QVERIFY(QTest::qWaitFor([&] { return store.sessions()->find(103)->lastmsgid == marker; },
                                5000));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(f.start());
        DesktopNotify::setBackend(&notifications);
        // The lambda captures this and reads active at call time, so tests switch foreground or
        // background just by assigning the field.
        DesktopNotify::setApplicationActiveProbe([this] { return active; });
    }
    // Unregisters the backend before the test object and its member are destroyed.
    void cleanupTestCase() { DesktopNotify::setBackend(nullptr); }
    void init() {
        f.reset();
        notifications.added.clear();
        notifications.soundsPlayed = 0;
        active = true;
    }

    void ownMessageFromAnotherDeviceCountsButIsNotAnnounced() {
        auto store = loggedIn();
        QVERIFY(store);
        QCOMPARE(store->sessions()->at(0).id, 102); // pinned first
        // Read before the push so the check is relative; with no count yet, value_or(0) gives 0,
        // and after one message the row must show 1.
        const qint64 before = store->sessions()->find(103)->notreadcount.value_or(0);
        f.im.push(607, text(103, 9001, 10001, QStringLiteral("手机上发的")));
        // Handling is asynchronous, so this waits until chat 103 is above pinned chat 102 at index
        // 0.
        QTRY_COMPARE_WITH_TIMEOUT(store->sessions()->at(0).id, 103, 5000);
        const ChatSession row = store->sessions()->at(0);
        QCOMPARE(row.notreadcount, std::optional<qint64>(before + 1));
        QCOMPARE(row.msgresume, std::optional<QString>(QStringLiteral("手机上发的")));
        QCOMPARE(row.lastmsgid, std::optional<qint64>(9001));
        // The user's own uid raises the unread count and moves the row, yet produces no banner and
        // no sound.
        QVERIFY(notifications.added.isEmpty());
        QCOMPARE(notifications.soundsPlayed, 0);
    }

    void openChatOnAnotherTabIsAppendedAndAnnounced() {
        auto store = openChat(101);
        QVERIFY(store);
        store->setSelectedTab(AppState::Tab::moments);
        active = false; // in front, the shell's own banner would take it
        const int count = store->messages()->count();
        f.im.push(603, text(101, 9002, 10002, QStringLiteral("在吗")));
        // The open chat takes the message into its list even though another tab is selected.
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), count + 1, 5000);
        // A message appended to the open chat leaves its unread count at 0.
        QCOMPARE(store->sessions()->find(101)->notreadcount.value_or(0), 0);
        QTRY_COMPARE_WITH_TIMEOUT(notifications.added.size(), 1, 5000);
        QCOMPARE(notifications.added.first().title, QStringLiteral("李雷"));
        QCOMPARE(notifications.added.first().body, QStringLiteral("在吗"));
        QCOMPARE(notifications.added.first().userInfo.value(QStringLiteral("chatlinkid")),
                 QVariant(qint64(101)));
    }

    void chatInViewIsNotAnnounced() {
        auto store = openChat(101);
        QVERIFY(store);
        f.im.push(603, text(101, 9003, 10002, QStringLiteral("看得到")));
        // Without this settle the empty check below would pass before 9003 had even arrived; the
        // marker guarantees the message was handled and deliberately not announced.
        settle(*store, 9004);
        QVERIFY(store->messages()->containsMid(9003));
        QVERIFY(notifications.added.isEmpty());
        // The same chat while the application is in the background is.
        active = false;
        f.im.push(603, text(101, 9005, 10002, QStringLiteral("后台")));
        QTRY_COMPARE_WITH_TIMEOUT(notifications.added.size(), 1, 5000);
    }

    void aNoticeDeliveredTwice() {
        auto store = openChat(101);
        QVERIFY(store);
        const int count = store->messages()->count();
        const qint64 unread = store->sessions()->find(102)->notreadcount.value_or(0);
        active = false;
        f.im.push(603, text(101, 9010, 10002, QStringLiteral("一次")));
        // Same mid twice; the open list below must gain exactly one row.
        f.im.push(603, text(101, 9010, 10002, QStringLiteral("一次")));
        f.im.push(607, text(102, 9011, 10002, QStringLiteral("群里")));
        f.im.push(607, text(102, 9011, 10002, QStringLiteral("群里")));
        // Chat 102 is not open, so each of its two identical pushes is counted: the count rises by
        // 2 and duplicates are not merged here.
        QTRY_COMPARE_WITH_TIMEOUT(store->sessions()->find(102)->notreadcount.value_or(0),
                                  unread + 2, 5000);
        QCOMPARE(store->messages()->count(), count + 1);
        // Four pushes, four banners: one for each delivery, duplicates included.
        QTRY_COMPARE_WITH_TIMEOUT(notifications.added.size(), 4, 5000);
        // The chat that received the last push is at index 0 and 101 right after it.
        QCOMPARE(store->sessions()->at(0).id, 102);
        QCOMPARE(store->sessions()->at(1).id, 101);
    }

    void aMessageWithoutTimeClearsTheRowsTime() {
        auto store = loggedIn();
        QVERIFY(store);
        QJsonObject body = text(102, 9020, 10002, QStringLiteral("无时间"));
        // With "t" gone, the row must end up with no sendtime rather than keeping the old one.
        body.remove(QStringLiteral("t"));
        f.im.push(607, body);
        // lastmsgid reaching 9020 shows the frame was applied before sendtime is checked.
        QTRY_COMPARE_WITH_TIMEOUT(store->sessions()->find(102)->lastmsgid,
                                  std::optional<qint64>(9020), 5000);
        QVERIFY(!store->sessions()->find(102)->sendtime);
    }

    void unknownChatTitlesAndRefresh() {
        auto store = loggedIn();
        QVERIFY(store);
        active = false;
        // Counted before the push so exactly one more chat-list load can be asserted afterwards.
        const int loads = f.http.callCount(QStringLiteral("/myzorq/chat/list"));
        QJsonObject body = text(999, 9030, 10002, QStringLiteral("陌生"));
        body.remove(QStringLiteral("nick"));
        f.im.push(603, body);
        QTRY_COMPARE_WITH_TIMEOUT(notifications.added.size(), 1, 5000);
        // Chat 999 is not in the list and the body has no nick, so the title falls back to the
        // fixed name.
        QCOMPARE(notifications.added.first().title, QStringLiteral("Kivo"));
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(QStringLiteral("/myzorq/chat/list")), loads + 1,
                                  5000);
    }

    void mutedAndSoundRules() {
        auto store = loggedIn();
        QVERIFY(store);
        AppStateTestAccess::setMuted(*store, 102);
        f.im.push(607, text(102, 9040, 10002, QStringLiteral("免打扰")));
        // The settle ensures the muted message was handled before checking that it stayed silent.
        settle(*store, 9041);
        QVERIFY(notifications.added.isEmpty());
        QCOMPARE(notifications.soundsPlayed, 0);
        // Reminders off, notifications off, sound on: even a muted chat
        // plays the sound.
        AppStateTestAccess::setRemind(*store, false);
        UserDefaults::setValue(QLatin1StringView(LocalPrefs::kDesktopNotify), false);
        UserDefaults::setValue(QLatin1StringView(LocalPrefs::kMsgSound), true);
        f.im.push(607, text(102, 9042, 10002, QStringLiteral("响一下")));
        // With reminders and desktop notifications off and message sound on, the muted chat still
        // plays exactly one sound.
        QTRY_COMPARE_WITH_TIMEOUT(notifications.soundsPlayed, 1, 5000);
        QVERIFY(notifications.added.isEmpty());
        // Sound off: silence.
        UserDefaults::setValue(QLatin1StringView(LocalPrefs::kMsgSound), false);
        f.im.push(607, text(102, 9043, 10002, QStringLiteral("安静")));
        settle(*store, 9044);
        // The settle has let 9043 be handled, so an unchanged count of 1 shows that turning the
        // sound off silences it.
        QCOMPARE(notifications.soundsPlayed, 1);
    }

    void theServersCopyReplacesTheLocalRowOnce() {
        auto store = openChat(102);
        QVERIFY(store);
        f.im.setPaused(false);
        store->sendText(QStringLiteral("同一句"));
        // Moves the fixture clock forward by two seconds before the second send, which carries the
        // same text.
        f.clock = f.clock.addSecs(2);
        store->sendText(QStringLiteral("同一句"));
        // Taken after both sends, so it already includes both local rows.
        const int count = store->messages()->count();
        QTRY_VERIFY_WITH_TIMEOUT(
            store->messages()->at(count - 1).mid && store->messages()->at(count - 2).mid, 5000);
        // Both rows now carry a server mid and the count is unchanged: each server copy replaced
        // one local row instead of being appended.
        QCOMPARE(store->messages()->count(), count);
        QVERIFY(notifications.added.isEmpty());
    }

    void autoDownload_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<qint64>("ct");
        QTest::addColumn<bool>("switchOn");
        // Empty expected means no request under /f/ or /v/ may appear.
        QTest::addColumn<QString>("expected"); // request path, "" for none
        QTest::newRow("small file")
            << QStringLiteral(R"({"url":"/f/a.pdf","size":1000,"filename":"a.pdf"})") << qint64(3)
            << true << QStringLiteral("/f/a.pdf");
        // A size far above any small-file limit is never fetched, even with the switch on.
        QTest::newRow("file over the limit")
            << QStringLiteral(R"({"url":"/f/b.pdf","size":99999999999,"filename":"b.pdf"})")
            << qint64(3) << true << QStringLiteral("");
        // A missing size is decided by the switch alone; a negative size in the rows below behaves
        // the same way.
        QTest::newRow("no size, switch on") << QStringLiteral(R"({"url":"/f/c.pdf"})") << qint64(3)
                                            << true << QStringLiteral("/f/c.pdf");
        QTest::newRow("no size, switch off")
            << QStringLiteral(R"({"url":"/f/d.pdf"})") << qint64(3) << false << QStringLiteral("");
        QTest::newRow("negative size, switch off")
            << QStringLiteral(R"({"url":"/f/e.pdf","size":-5})") << qint64(3) << false
            << QStringLiteral("");
        QTest::newRow("negative size, switch on")
            << QStringLiteral(R"({"url":"/f/g.pdf","size":-5})") << qint64(3) << true
            << QStringLiteral("/f/g.pdf");
        // A ct 5 body with only coverurl fetches the cover.
        QTest::newRow("video falls back to its cover")
            << QStringLiteral(R"({"coverurl":"/v/cover.jpg"})") << qint64(5) << true
            << QStringLiteral("/v/cover.jpg");
        QTest::newRow("text is never downloaded")
            << QStringLiteral("hello") << qint64(1) << true << QStringLiteral("");
    }

    void autoDownload() {
        QFETCH(QString, content);
        QFETCH(qint64, ct);
        QFETCH(bool, switchOn);
        QFETCH(QString, expected);
        // Points resTarget at the fixture HTTP base before login, so the requests checked below
        // are the ones the fixture records.
        UserDefaults::setValue(QStringLiteral("kivo.resTarget"), f.http.baseUrl().toString());
        auto store = loggedIn();
        QVERIFY(store);
        UserDefaults::setValue(QLatin1StringView(LocalPrefs::kAutoDownloadSmallFiles), switchOn);
        // Any path without its own reply answers 200 with raw bytes, so a download attempt
        // succeeds instead of failing.
        f.http.setDefaultReply(fakezorq::Reply::raw(200, "media", "application/octet-stream"));
        QJsonObject body = text(103, 9050, 10002, content);
        // Overwrites the ct of 1 that text() set with the row's value.
        body.insert(QStringLiteral("ct"), ct);
        f.im.push(607, body);
        settle(*store, 9051);
        if (expected.isEmpty()) {
            // Lets queued events run once so a download already started after the settle would
            // show up in the paths.
            QTest::qWait(0);
            for (const QString& path : f.paths())
                QVERIFY2(!path.startsWith(u"/f/") && !path.startsWith(u"/v/"), qPrintable(path));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (const auto& request : f.http.requests())
                        if (request.path.endsWith(expected.toUtf8())) return true;
                    return false;
                }(),
                5000);
        }
    }

    void recallNoticeInTheOpenGroup() {
        auto store = openChat(102);
        QVERIFY(store);
        // Two rows with the same mid are appended by hand, so the recall must deal with both
        // copies.
        store->messages()->append(
            MessageRow::make(*ChatMessage::from(text(102, 9060, 10002, "a"))));
        store->messages()->append(
            MessageRow::make(*ChatMessage::from(text(102, 9060, 10002, "a"))));
        const int count = store->messages()->count();
        const int loads = f.http.callCount(QStringLiteral("/myzorq/chat/list"));
        // The mid arrives as a string in bizdata.
        f.im.push(750, QJsonObject{{"oper", 9}, {"bizdata", "9060"}, {"opernick", "李雷"}});
        // The net result is one row fewer; the last row (index count - 2 of the new count - 1) is
        // the recall notice for chat 102.
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->count(), count - 1, 5000);
        const MessageRow& row = store->messages()->rowAt(count - 2);
        QCOMPARE(row.message.sysmsgkey, std::optional<QString>(QStringLiteral("msgback")));
        QCOMPARE(row.message.chatlinkid, std::optional<qint64>(102));
        QVERIFY(row.displayText.endsWith(u"撤回了一条消息"));
        // The recall also causes exactly one chat-list reload.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(QStringLiteral("/myzorq/chat/list")), loads + 1,
                                  5000);
    }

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
        const int count = store->messages()->count();
        const int loads = f.http.callCount(QStringLiteral("/myzorq/chat/list"));
        f.im.push(code, notice);
        // The reload acts as the sync point: once it is seen, the notice has been handled, so the
        // unchanged count is meaningful.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(QStringLiteral("/myzorq/chat/list")), loads + 1,
                                  5000);
        QCOMPARE(store->messages()->count(), count);
    }

    void burnNoticeChangesTheOlderRowOnly() {
        auto store = openChat(102);
        QVERIFY(store);
        QJsonObject burn = text(102, 9070, 10002, "秘密");
        burn.insert(QStringLiteral("operbizdata"), R"({"burn":1})");
        store->messages()->append(MessageRow::make(*ChatMessage::from(burn)));
        store->messages()->append(MessageRow::make(*ChatMessage::from(burn)));
        const int count = store->messages()->count();
        // oper is a string and bizdata a number here, unlike the recall test; both forms must be
        // accepted.
        f.im.push(750, QJsonObject{{"oper", "18"}, {"bizdata", 9070}});
        // Only the older of the two same-mid rows gets the replacement text, ct 1 and an empty
        // operbizdata; the newest keeps its content.
        QTRY_COMPARE_WITH_TIMEOUT(store->messages()->at(count - 2).c,
                                  std::optional<QString>(u"「阅后即焚消息已销毁」"_qs), 5000);
        QCOMPARE(store->messages()->at(count - 2).ct, std::optional<qint64>(1));
        QVERIFY(!store->messages()->at(count - 2).operbizdata);
        QCOMPARE(store->messages()->at(count - 1).c, std::optional<QString>(u"秘密"_qs));
    }
};

QTEST_MAIN(TestAppStateIncoming)
#include "test_app_state_incoming.moc"
