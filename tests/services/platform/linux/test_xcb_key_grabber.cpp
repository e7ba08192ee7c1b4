/*
 * Tests XcbKeyGrabber against a private Xvfb server that is started once for the whole case.
 * initTestCase picks a display number nobody answers on, starts Xvfb there and waits until it
 * accepts connections; cleanupTestCase stops it. Key presses are injected through XTEST by
 * FakeKeyboard on a separate connection, so the grabber receives them as if they were typed, and
 * QSignalSpy records its pressed signal. WAYLAND_DISPLAY and XDG_SESSION_TYPE are cleared once the
 * server is up, and waylandIsNeverTrusted sets and clears them itself.
 */
#include "platform/linux/xcb_key_grabber.h"
#include "services/notices/app_notice_center.h"
#include "services/shortcuts/shortcut_hotkey_center.h"
#include "support/test_env.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

using namespace kivo;

namespace {

constexpr xcb_keysym_t kShiftL = 0xffe1;
constexpr xcb_keysym_t kControlL = 0xffe3;

// Presses keys on the X server as if typed, through the XTEST extension.
class FakeKeyboard {
public:
    // Opens its own X connection and uses the root window of the first screen as the window for
    // injected events.
    explicit FakeKeyboard(const QByteArray& display) {
        m_connection = xcb_connect(display.constData(), nullptr);
        m_symbols = xcb_key_symbols_alloc(m_connection);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~FakeKeyboard() {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    // Presses the keys in order and releases them in reverse.
    void chord(const QList<xcb_keysym_t>& keysyms) {
        for (const xcb_keysym_t keysym : keysyms)
            send(XCB_KEY_PRESS, keysym);
        for (auto it = keysyms.crbegin(); it != keysyms.crend(); ++it)
            send(XCB_KEY_RELEASE, *it);
        xcb_flush(m_connection);
        // A round trip makes sure the server has handled them.
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    // Injects the event on the first keycode the current keymap gives for the keysym, and fails
    // the test if no key produces it. Letters are passed as characters such as 'a', which equal
    // their lowercase keysyms.
    void send(uint8_t type, xcb_keysym_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        QVERIFY(codes && *codes != XCB_NO_SYMBOL);
        xcb_test_fake_input(m_connection, type, codes[0], XCB_CURRENT_TIME, m_root, 0, 0, 0);
        // xcb_key_symbols_get_keycode returns a malloc'd array ended by XCB_NO_SYMBOL, which the
        // caller must free.
        std::free(codes);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_key_symbols_t* m_symbols = nullptr;
    xcb_window_t m_root = 0;
};

// xcb_connect returns a connection object even when it fails, so the error is checked and the
// object is still disconnected. A true result means something is already serving that display.
bool canConnect(const QByteArray& display) {
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool ok = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    return ok;
}

} // namespace

class TestXcbKeyGrabber : public QObject {
    Q_OBJECT
private:
    test::TestEnvironment m_env;
    QProcess m_server;
    QByteArray m_display;

private slots:
    void initTestCase() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) QSKIP("Xvfb is not installed");
        // A display number of our own; another test run may hold one. The
        // server must not reset when the test's last connection closes.
        for (int attempt = 0; attempt < 8 && m_display.isEmpty(); ++attempt) {
            // bounded(700) yields 0 to 699, so the number falls between 200 and 899. A display
            // that already answers is skipped.
            const int number = 200 + int(QRandomGenerator::global()->bounded(700));
            const QByteArray display = ':' + QByteArray::number(number);
            if (canConnect(display)) continue;
            m_server.start(xvfb, {QString::fromLatin1(display), QStringLiteral("-noreset"),
                                  QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                  QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("640x480x24")});
            if (!m_server.waitForStarted(5000)) continue;
            // Waits up to ten seconds for the server either to exit or to answer. Only a server
            // that is still running counts; otherwise it is killed so m_server can start again on
            // the next attempt.
            if (QTest::qWaitFor(
                    [&] { return m_server.state() != QProcess::Running || canConnect(display); },
                    10000) &&
                m_server.state() == QProcess::Running)
                m_display = display;
            else
                m_server.kill(), m_server.waitForFinished(2000);
        }
        // After eight failed attempts the case is skipped rather than failed.
        if (m_display.isEmpty()) QSKIP("no X server could be started");
        qunsetenv("WAYLAND_DISPLAY");
        qunsetenv("XDG_SESSION_TYPE");
    }

    void cleanupTestCase() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) m_server.kill();
        }
    }

    void grabbedComboIsReported() {
        XcbKeyGrabber grabber(QString::fromLatin1(m_display));
        QVERIFY(grabber.isTrusted());
        grabber.setGrabs({{Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier},
                          {Qt::Key_L, Qt::ControlModifier}});
        QSignalSpy spy(&grabber, &GlobalKeyGrabber::pressed);
        FakeKeyboard keyboard(m_display);

        // Shift+Control+a matches the first grab. The spy's arguments are the Qt key and the exact
        // modifiers.
        keyboard.chord({kShiftL, kControlL, 'a'});
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<Qt::Key>(), Qt::Key_A);
        QCOMPARE(spy.at(0).at(1).value<Qt::KeyboardModifiers>(),
                 Qt::ShiftModifier | Qt::ControlModifier);

        // Other modifiers, or none, are not the grabbed combination.
        keyboard.chord({kControlL, 'a'});
        keyboard.chord({'a'});
        keyboard.chord({kShiftL, kControlL, 'l'});
        keyboard.chord({kControlL, 'l'});
        // Of the four chords only Control+l matches a grab exactly; Shift+Control+l carries an
        // extra modifier. So the count rises by one, to 2.
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).value<Qt::Key>(), Qt::Key_L);

        // An empty list must release every grab. The zero-length wait and the event processing
        // give any stray press a chance to arrive before the count is checked.
        grabber.setGrabs({});
        keyboard.chord({kControlL, 'l'});
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(spy.size(), 2);
    }

    void shortcutCentreFiresThroughTheGrab() {
        XcbKeyGrabber grabber(QString::fromLatin1(m_display));
        // start is what registers the centre's grabs. Shift+Control+w must arrive as the
        // toggle-window notice.
        ShortcutHotkeyCenter center(grabber);
        center.start();
        QSignalSpy spy(&AppNoticeCenter::shared(), &AppNoticeCenter::posted);
        FakeKeyboard keyboard(m_display);
        keyboard.chord({kShiftL, kControlL, 'w'});
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("kivo.shortcut.toggleWindow"));
    }

    void numLockDoesNotStopAMatch() {
        XcbKeyGrabber grabber(QString::fromLatin1(m_display));
        grabber.setGrabs({{Qt::Key_L, Qt::ControlModifier}});
        QSignalSpy spy(&grabber, &GlobalKeyGrabber::pressed);
        FakeKeyboard keyboard(m_display);
        // The first Num Lock chord toggles the lock on and the last toggles it off, so the
        // Control+l press carries the Num Lock state, which the grabber must ignore.
        constexpr xcb_keysym_t kNumLock = 0xff7f;
        keyboard.chord({kNumLock});
        keyboard.chord({kControlL, 'l'});
        keyboard.chord({kNumLock});
        QTRY_COMPARE(spy.size(), 1);
    }

    // Either variable alone marks the session as Wayland, and a default-constructed grabber is
    // then untrusted. Each variable is cleared again so later tests see X11.
    void waylandIsNeverTrusted() {
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        XcbKeyGrabber grabber;
        QVERIFY(!grabber.isTrusted());
        QVERIFY(XcbKeyGrabber::isWaylandSession());
        qunsetenv("WAYLAND_DISPLAY");
        qputenv("XDG_SESSION_TYPE", "wayland");
        QVERIFY(XcbKeyGrabber::isWaylandSession());
        qunsetenv("XDG_SESSION_TYPE");
    }

    void unreachableDisplayIsNotTrusted() {
        // Display :999 lies outside the range initTestCase draws from, so this case's server is
        // not there, and setGrabs on the untrusted grabber must still return normally.
        XcbKeyGrabber grabber(QStringLiteral(":999"));
        QVERIFY(!grabber.isTrusted());
        grabber.setGrabs({{Qt::Key_A, Qt::ControlModifier}}); // harmless
    }
};

QTEST_GUILESS_MAIN(TestXcbKeyGrabber)
#include "test_xcb_key_grabber.moc"
