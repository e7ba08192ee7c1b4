/*
 * Tests the shortcuts settings pane, whose rows record key presses, save them as ShortcutPrefs and
 * re-register hotkeys through a ShortcutHotkeyCenter, and whose send-key menu goes through the
 * fixture's fake HTTP to update the account. Each test builds a shown pane over the fixture's
 * settings and a centre made fresh in init around a fake key grabber. The grabber's setCount shows
 * whether a key press led to a new registration, and its trusted flag drives the pane's warning.
 * Recording state is checked on both the row and the centre, because only one row may record and
 * closing the pane must end it. init has to run before shownPane, since the pane borrows the
 * centre it creates.
 */
#include "views/settings/panes/shortcut_chip_row.h"
#include "views/settings/panes/shortcuts_pane.h"

#include "fakezorq/fake_zorq.h"
#include "platform/fake_key_grabber.h"
#include "services/shortcuts/shortcut_hotkey_center.h"
#include "support/settings_fixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kivo;

namespace {

// Builds the expected combination from a raw key code and flag bits, so rows and loaded prefs can
// be compared with it.
KeyCombo combo(quint16 keyCode, quint64 modifiers) {
    KeyCombo c;
    c.keyCode = keyCode;
    c.carbonModifiers = modifiers;
    return c;
}

} // namespace

class TestShortcutsPane : public QObject {
    Q_OBJECT
    test::SettingsFixture m_fx;
    // Kept across tests, so init sets trusted back to true after warningFollowsTheTrust turns it
    // off.
    FakeKeyGrabber m_grabber;
    std::unique_ptr<ShortcutHotkeyCenter> m_centre;

    // The pane holds references to the fixture's settings and to m_centre, so it must be dropped
    // before cleanup resets them.
    std::unique_ptr<ShortcutsPane> shownPane() {
        auto pane = std::make_unique<ShortcutsPane>(*m_fx.settings, *m_centre);
        pane->show();
        return pane;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() {
        QVERIFY(m_fx.signIn());
        m_grabber.trusted = true;
        m_centre = std::make_unique<ShortcutHotkeyCenter>(m_grabber);
    }
    void cleanup() {
        // The centre is destroyed before the fixture is reset, the reverse of the order init
        // builds them in.
        m_centre.reset();
        m_fx.reset();
    }

    // With no saved prefs every row shows its default, named with Ctrl even though the keyEvents
    // data stores Qt's Control as kCommand.
    void defaultsShowAsThisDesktopNamesThem() {
        auto pane = shownPane();
        QCOMPARE(pane->row(ShortcutAction::screenshot)->capsuleText(), u"Ctrl+Shift+A"_qs);
        QCOMPARE(pane->row(ShortcutAction::lock)->capsuleText(), u"Ctrl+L"_qs);
        QCOMPARE(pane->row(ShortcutAction::toggleWindow)->capsuleText(), u"Ctrl+Shift+W"_qs);
        QVERIFY(pane->sendKeyLabel().startsWith(u"↩"_qs));
        QVERIFY(!pane->warningShown());
    }

    // Escape ends recording without saving. A modifier alone or an unmapped key keeps recording
    // and saves nothing. K saves code 40 with no flags, and Ctrl+Alt+P saves code 35 with
    // kCommand|kOption, so Control maps to kCommand and Alt to kOption.
    void keyEvents_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("stillRecording");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<quint16>("keyCode");
        QTest::addColumn<quint64>("flags");
        QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << false << false << quint16(0)
                                << quint64(0);
        QTest::newRow("modifier only") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << true
                                       << false << quint16(0) << quint64(0);
        QTest::newRow("plain key")
            << int(Qt::Key_K) << 0 << false << true << quint16(40) << quint64(0);
        QTest::newRow("with modifiers")
            << int(Qt::Key_P) << int(Qt::ControlModifier | Qt::AltModifier) << false << true
            << quint16(35) << quint64(KeyCombo::kCommand | KeyCombo::kOption);
        QTest::newRow("unmapped key")
            << int(Qt::Key_MediaPlay) << 0 << true << false << quint16(0) << quint64(0);
    }
    void keyEvents() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, stillRecording);
        QFETCH(bool, saved);
        QFETCH(quint16, keyCode);
        QFETCH(quint64, flags);
        auto pane = shownPane();
        // A text field inside the pane, used to show that a recording row swallows the keystroke
        // instead of letting it be typed.
        auto* field = new QLineEdit(pane.get());
        field->show();
        ShortcutChipRow* lock = pane->row(ShortcutAction::lock);
        const KeyCombo before = lock->combo();
        lock->capsule()->click();
        QVERIFY(lock->isRecording());
        QVERIFY(m_centre->isRecording());
        QCOMPARE(lock->capsuleText(), u"按下快捷键…"_qs);
        QVERIFY(lock->clearButton()->isHidden());
        // Snapshot of the registration count, so the test can tell whether this key press
        // registered the hotkeys again.
        const int grabs = m_grabber.setCount;
        QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The key never reaches the field while a row records.
        QCOMPARE(field->text(), QString());
        // QTRY, since the row may leave recording only once the event loop has run.
        QTRY_COMPARE(lock->isRecording(), stillRecording);
        QCOMPARE(m_centre->isRecording(), stillRecording);
        if (saved) {
            QCOMPARE(lock->combo(), combo(keyCode, flags));
            QCOMPARE(ShortcutPrefs::load(QString::fromLatin1(ShortcutPrefs::kLockKey)),
                     std::optional<KeyCombo>(combo(keyCode, flags)));
            QVERIFY(m_grabber.setCount > grabs);
        } else {
            QCOMPARE(lock->combo(), before);
            // An unsaved binding loads as an empty optional. This differs from the cleared case,
            // which loads a present but empty KeyCombo.
            QVERIFY(!ShortcutPrefs::load(QString::fromLatin1(ShortcutPrefs::kLockKey)));
            QCOMPARE(m_grabber.setCount, grabs);
        }
        // Ends the recording that the modifier-only and unmapped cases leave open; the centre's
        // flag must drop with it.
        lock->endRecording();
        QVERIFY(!m_centre->isRecording());
    }

    // Clearing stores an empty KeyCombo rather than removing the pref, and the capsule then shows
    // the empty text with the clear button hidden.
    void clearSavesTheEmptyCombination() {
        auto pane = shownPane();
        ShortcutChipRow* shot = pane->row(ShortcutAction::screenshot);
        QVERIFY(!shot->clearButton()->isHidden());
        shot->clearButton()->click();
        QCOMPARE(shot->capsuleText(), u"无"_qs);
        QVERIFY(shot->clearButton()->isHidden());
        QCOMPARE(ShortcutPrefs::load(QString::fromLatin1(ShortcutPrefs::kScreenshotKey)),
                 std::optional<KeyCombo>(KeyCombo{}));
    }

    void resetRestoresTheDefaultsAndKeepsTheSendKey() {
        // Set before the pane exists, so the lock row starts at K (code 40, no flags) and
        // screenshot starts empty.
        ShortcutPrefs::setLockApp(combo(40, 0));
        ShortcutPrefs::setScreenshot(KeyCombo{});
        auto pane = shownPane();
        QCOMPARE(pane->row(ShortcutAction::lock)->capsuleText(), u"K"_qs);
        // Forgets earlier requests, so the count below covers only the reset.
        m_fx.demo.http.clearRequests();
        pane->resetButton()->click();
        QCOMPARE(pane->row(ShortcutAction::lock)->capsuleText(), u"Ctrl+L"_qs);
        QCOMPARE(pane->row(ShortcutAction::screenshot)->capsuleText(), u"Ctrl+Shift+A"_qs);
        QCOMPARE(ShortcutPrefs::lockApp(), ShortcutPrefs::defaultBinding(ShortcutAction::lock));
        // Reset touches only key bindings and sends nothing for the send key.
        QCOMPARE(m_fx.calls("/user/updateChatSettings"), 0);
    }

    // Each row records Ctrl+J in turn. No conflict check rejects the second row, so both prefs end
    // up equal.
    void twoRowsMayShareACombination() {
        auto pane = shownPane();
        for (ShortcutAction action : {ShortcutAction::lock, ShortcutAction::toggleWindow}) {
            ShortcutChipRow* row = pane->row(action);
            row->beginRecording();
            QTest::keyClick(pane.get(), Qt::Key_J, Qt::ControlModifier);
            QTRY_VERIFY(!row->isRecording());
        }
        QCOMPARE(ShortcutPrefs::lockApp(), ShortcutPrefs::toggleWindow());
    }

    void oneRecordingAtATime() {
        auto pane = shownPane();
        ShortcutChipRow* lock = pane->row(ShortcutAction::lock);
        ShortcutChipRow* shot = pane->row(ShortcutAction::screenshot);
        lock->beginRecording();
        // Starting a second row stops the first, so at most one row records.
        shot->beginRecording();
        QVERIFY(!lock->isRecording());
        QVERIFY(shot->isRecording());
        // Ending the row that no longer records leaves the centre's flag.
        lock->endRecording();
        QVERIFY(m_centre->isRecording());
        // Ctrl+B saves code 11 with kCommand into the screenshot row only; the lock row keeps its
        // default.
        QTest::keyClick(pane.get(), Qt::Key_B, Qt::ControlModifier);
        QTRY_VERIFY(!shot->isRecording());
        QCOMPARE(shot->combo(), combo(11, KeyCombo::kCommand));
        QCOMPARE(lock->combo(), ShortcutPrefs::defaultBinding(ShortcutAction::lock));
        QVERIFY(!m_centre->isRecording());
    }

    void leavingThePaneEndsTheRecording() {
        auto pane = shownPane();
        pane->row(ShortcutAction::lock)->beginRecording();
        QVERIFY(m_centre->isRecording());
        // Destroying the pane while a row records must clear the centre's recording flag.
        pane.reset();
        QVERIFY(!m_centre->isRecording());
    }

    void sendKeyChoice() {
        auto pane = shownPane();
        // Waits for the account to load with Enter-to-send on before changing it.
        QTRY_VERIFY(m_fx.state->account()->enterToSend());
        test::runTask(pane->setEnterToSend(false));
        // Choosing Ctrl+Enter sends entertosendflag as "2" and switches the label to the Ctrl
        // prefix.
        QCOMPARE(m_fx.lastParam("/user/updateChatSettings", u"entertosendflag"_qs), u"2"_qs);
        QVERIFY(!pane->enterToSend());
        QVERIFY(pane->sendKeyLabel().startsWith(u"Ctrl+↩"_qs));
        QVERIFY(!m_fx.state->account()->enterToSend());
        // The store's settings keep the choice, so a pane built again shows it.
        QVERIFY(!m_fx.state->account()->userSettings().enterToSend);
        auto again = shownPane();
        // Gives the rebuilt pane time to take up asynchronous state before it is checked.
        QTest::qWait(50);
        QVERIFY(!again->enterToSend());
        QVERIFY(!m_fx.state->account()->enterToSend());
        // Choosing the chosen one sends again.
        test::runTask(again->setEnterToSend(false));
        // Two calls: the first choice and the repeat of the same value, which is not skipped.
        QCOMPARE(m_fx.calls("/user/updateChatSettings"), 2);
        // Menu action 1 is the Ctrl+Enter choice.
        QCOMPARE(again->sendKeyButton()->menu()->actions().at(1)->text(),
                 u"Ctrl+↩  Ctrl+Enter（↩ 换行）"_qs);
    }

    void sendKeyFailureReverts() {
        auto pane = shownPane();
        QTRY_VERIFY(pane->enterToSend());
        // Makes the fake HTTP answer an updateChatSettings call with a failure carrying that
        // message.
        m_fx.demo.http.replyNth(test::SettingsFixture::api("/user/updateChatSettings"), 1,
                                fakezorq::Reply::failure(u"保存失败"_qs));
        auto task = pane->setEnterToSend(false);
        // The account changes before the request finishes, so the failure below must undo it.
        QVERIFY(!m_fx.state->account()->enterToSend());
        test::runTask(std::move(task));
        // After the failure, the pane, the account and the stored settings all return to Enter,
        // and the message shows as the account's error.
        QVERIFY(pane->enterToSend());
        QVERIFY(m_fx.state->account()->enterToSend());
        QCOMPARE(m_fx.state->account()->errorMessage(), u"保存失败"_qs);
        QVERIFY(m_fx.state->account()->userSettings().enterToSend);
    }

    void warningFollowsTheTrust() {
        m_grabber.trusted = false;
        auto pane = shownPane();
        QVERIFY(pane->warningShown());
        m_grabber.trusted = true;
        // Trust is read again when the app becomes active, so the warning hides without rebuilding
        // the pane.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(!pane->warningShown());
    }
};

QTEST_MAIN(TestShortcutsPane)
#include "test_shortcuts_pane.moc"
