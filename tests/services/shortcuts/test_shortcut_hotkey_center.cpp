/*
 * Tests ShortcutHotkeyCenter, which turns key presses that match the stored bindings into notices
 * posted on the shared AppNoticeCenter. Presses reach it in three ways: direct handle calls, the
 * FakeKeyGrabber's simulated global presses after start, and key events inside the application. A
 * match is reported at once but its notice is posted only when the event loop runs again. Bindings
 * are read from ShortcutPrefs at each press, and init resets them and drains notices left queued
 * by earlier tests.
 */
#include "platform/fake_key_grabber.h"
#include "services/notices/app_notice_center.h"
#include "services/shortcuts/shortcut_hotkey_center.h"
#include "services/shortcuts/shortcut_prefs.h"
#include "support/test_env.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using namespace kivo;

class TestShortcutHotkeyCenter : public QObject {
    Q_OBJECT
private:
    test::TestEnvironment m_env;

    // The names posted while the event loop turns once more.
    static QStringList postedNames(QSignalSpy& spy) {
        QStringList names;
        // Argument 0 of each posted signal is the notice name; argument 1, the payload map, is
        // checked separately.
        for (const auto& args : std::as_const(spy))
            names << args.at(0).toString();
        return names;
    }

private slots:
    void init() {
        m_env.resetDefaults();
        // Notices still queued by the previous test are not this test's.
        QCoreApplication::processEvents();
    }

    void defaultsPostTheirNoticesLater_data() {
        QTest::addColumn<quint16>("keyCode");
        QTest::addColumn<quint64>("modifiers");
        QTest::addColumn<QString>("notice");
        QTest::newRow("shift command A")
            << quint16(0) << quint64(0x120000) << "kivo.shortcut.screenshot";
        QTest::newRow("command L") << quint16(37) << quint64(0x100000) << "kivo.shortcut.lock";
        // Caps lock (0x010000) on top of command (0x100000) still matches the lock binding.
        QTest::newRow("command L with caps lock")
            << quint16(37) << quint64(0x110000) << "kivo.shortcut.lock";
        QTest::newRow("shift command W")
            << quint16(13) << quint64(0x120000) << "kivo.shortcut.toggleWindow";
    }
    void defaultsPostTheirNoticesLater() {
        QFETCH(quint16, keyCode);
        QFETCH(quint64, modifiers);
        QFETCH(QString, notice);
        FakeKeyGrabber grabber;
        ShortcutHotkeyCenter center(grabber);
        QSignalSpy spy(&AppNoticeCenter::shared(), &AppNoticeCenter::posted);
        // handle reports the match synchronously, even though the notice is posted later.
        QVERIFY(center.handle(keyCode, modifiers));
        QCOMPARE(spy.size(), 0); // not within the key press
        // QTRY_COMPARE runs the event loop until the deferred notice arrives or the wait times
        // out.
        QTRY_COMPARE(postedNames(spy), QStringList{notice});
        // Shortcut notices carry an empty payload map.
        QVERIFY(spy.at(0).at(1).toMap().isEmpty());
    }

    void modifiersMustMatchExactly() {
        FakeKeyGrabber grabber;
        ShortcutHotkeyCenter center(grabber);
        QSignalSpy spy(&AppNoticeCenter::shared(), &AppNoticeCenter::posted);
        // Each of these presses differs from every default binding in its modifiers or its key, so
        // none matches.
        QVERIFY(!center.handle(37, 0x120000)); // shift + command + L
        QVERIFY(!center.handle(0, 0x100000));  // command + A
        QVERIFY(!center.handle(0, 0));
        // Runs the event loop so that any deferred notice would have arrived before the count is
        // read.
        QCoreApplication::processEvents();
        QCOMPARE(spy.size(), 0);
    }

    void firstMatchingBindingWins() {
        // Screenshot now shares lock's combination, and the screenshot notice is the one posted.
        ShortcutPrefs::setScreenshot({37, 0x100000}); // the lock's combination
        FakeKeyGrabber grabber;
        ShortcutHotkeyCenter center(grabber);
        QSignalSpy spy(&AppNoticeCenter::shared(), &AppNoticeCenter::posted);
        QVERIFY(center.handle(37, 0x100000));
        QTRY_COMPARE(postedNames(spy), QStringList{"kivo.shortcut.screenshot"});
    }

    void clearedBindingNeverFires() {
        // Key 0xFFFF marks the binding as cleared; it fires neither for the old key L nor for a
        // press of 0xFFFF itself.
        ShortcutPrefs::setLockApp({0xFFFF, 0x100000});
        FakeKeyGrabber grabber;
        ShortcutHotkeyCenter center(grabber);
        QVERIFY(!center.handle(37, 0x100000));
        QVERIFY(!center.handle(0xFFFF, 0x100000));
        QVERIFY(ShortcutPrefs::lockApp().displaySymbols().isEmpty());
    }

    void savedBindingAppliesAtTheNextPress() {
        FakeKeyGrabber grabber;
        ShortcutHotkeyCenter center(grabber);
        QVERIFY(center.handle(37, 0x100000));
        ShortcutPrefs::setLockApp({38, 0x100000});
        // The old combination stops working as soon as the new one is saved, with no restart of
        // the center.
        QVERIFY(!center.handle(37, 0x100000));
        QVERIFY(center.handle(38, 0x100000));
    }

    void recordingIgnoresEveryPress() {
        FakeKeyGrabber grabber;
        ShortcutHotkeyCenter center(grabber);
        center.start();
        center.setRecording(true);
        QSignalSpy spy(&AppNoticeCenter::shared(), &AppNoticeCenter::posted);
        // While recording, a direct handle call, a simulated global press and a real key event in
        // a window all post nothing; turning recording off restores handling.
        QVERIFY(!center.handle(37, 0x100000));
        grabber.simulatePress(Qt::Key_L, Qt::ControlModifier);
        QWindow window;
        window.show();
        QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(spy.size(), 0);
        center.setRecording(false);
        QVERIFY(center.handle(37, 0x100000));
    }

    void startGrabsTheBindingsAndStopReleasesThem() {
        ShortcutPrefs::setToggleWindow({0xFFFF, 0});
        FakeKeyGrabber grabber;
        ShortcutHotkeyCenter center(grabber);
        QVERIFY(center.isTrusted());
        center.start();
        // Only the screenshot and lock bindings are grabbed, in that order, with ⌘ carried as Qt's
        // Control; the cleared toggle binding is left out.
        QCOMPARE(grabber.grabs,
                 (QList<GlobalKeyGrab>{{Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier},
                                       {Qt::Key_L, Qt::ControlModifier}}));
        center.stop();
        QVERIFY(grabber.grabs.isEmpty());
        // isTrusted follows the grabber's trusted flag, both for this existing center and for a
        // newly built one.
        grabber.trusted = false;
        QVERIFY(!center.isTrusted());
        QVERIFY(!ShortcutHotkeyCenter(grabber).isTrusted());
    }

    void globalPressPostsItsNotice() {
        FakeKeyGrabber grabber;
        ShortcutHotkeyCenter center(grabber);
        center.start();
        QSignalSpy spy(&AppNoticeCenter::shared(), &AppNoticeCenter::posted);
        grabber.simulatePress(Qt::Key_W, Qt::ShiftModifier | Qt::ControlModifier);
        QTRY_COMPARE(postedNames(spy), QStringList{"kivo.shortcut.toggleWindow"});
    }

    void keyPressInsideTheApplicationIsSwallowed() {
        FakeKeyGrabber grabber;
        ShortcutHotkeyCenter center(grabber);
        center.start();

        // A window that counts the key presses that reach it.
        class CountingWindow : public QWindow {
        public:
            int presses = 0; // of letters; the modifier keys come on their own

        protected:
            void keyPressEvent(QKeyEvent* event) override {
                if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z) ++presses;
            }
        } window;
        window.show();

        QSignalSpy spy(&AppNoticeCenter::shared(), &AppNoticeCenter::posted);
        QTest::keyClick(&window, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
        QTRY_COMPARE(postedNames(spy), QStringList{"kivo.shortcut.screenshot"});
        // The matching press is consumed: its notice is posted but the window never sees the A.
        QCOMPARE(window.presses, 0);

        QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
        // A press that matches no binding passes through to the window.
        QCOMPARE(window.presses, 1);

        center.stop();
        QTest::keyClick(&window, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
        // After stop the same combination reaches the window and posts nothing, so the notice
        // count stays at one.
        QCOMPARE(window.presses, 2);
        QCoreApplication::processEvents();
        QCOMPARE(spy.size(), 1);
    }
};

QTEST_MAIN(TestShortcutHotkeyCenter)
#include "test_shortcut_hotkey_center.moc"
