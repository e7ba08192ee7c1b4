/*
 * Drives the notifications settings pane against a fake notification backend and a signed-in
 * settings fixture. It checks that each switch writes to the place its row later reads from. The
 * fixture is started once, signed in before each test and reset after it. A DesktopNotify wraps
 * the backend, and each test builds a fresh shown pane through shownPane, so its rows read the
 * current store and preferences. The reminder switch goes to the server and the account store,
 * while the desktop and sound switches write local preferences.
 */
#include "views/settings/panes/notifications_pane.h"
#include "views/settings/settings_controls.h"

#include "fakezorq/fake_zorq.h"
#include "platform/fake_notification_backend.h"
#include "services/notifications/desktop_notify.h"
#include "settings/local_prefs.h"
#include "support/settings_fixture.h"

#include <QTest>

using namespace kivo;

class TestNotificationsPane : public QObject {
    Q_OBJECT
    test::SettingsFixture m_fx;
    FakeNotificationBackend m_backend;
    // m_notify is built over m_backend, so it must stay declared after it, because members are
    // constructed in declaration order.
    DesktopNotify m_notify{m_backend};

    // Each call makes a new pane over the same settings and notifier. Tests build a second one to
    // see what a freshly built pane reads back from the store.
    std::unique_ptr<NotificationsPane> shownPane() {
        auto pane = std::make_unique<NotificationsPane>(*m_fx.settings, m_notify);
        pane->show();
        return pane;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_fx.start());
        // In the background, so that notifications go to the desktop.
        m_notify.setApplicationActiveProbe([] { return false; });
    }
    void init() {
        QVERIFY(m_fx.signIn());
        // The backend lives as long as the test object, so its records and counters are cleared
        // here. Otherwise counts such as soundsPlayed or authorizationRequests would carry over
        // from earlier tests, and authorization would stay at whatever a previous test set.
        m_backend.added.clear();
        m_backend.soundsPlayed = 0;
        m_backend.authorizationRequests = 0;
        m_backend.status = NotificationAuthorization::authorized;
    }
    void cleanup() { m_fx.reset(); }

    // Turning the reminder off is expected to clear remindOn in the store, send remindflag 2 on
    // the wire, leave 2 on the fake server, and show as off in a newly built pane.
    void reminderIsSentAndKept() {
        auto pane = shownPane();
        // QTRY polls until the row shows on, so the click does not race the pane's initial state.
        QTRY_VERIFY(pane->remindRow()->isOn());
        pane->remindRow()->toggle()->click();
        QTRY_VERIFY(!m_fx.state->account()->userSettings().remindOn);
        QCOMPARE(m_fx.lastParam("/user/updatRemind", u"remindflag"_qs), u"2"_qs);
        QCOMPARE(m_fx.server().remindflag, 2);
        auto again = shownPane();
        QTRY_VERIFY(!again->remindRow()->isOn());
    }

    // The first reminder request is set to fail. The row flips off at once on click, then returns
    // to on once the error message arrives, and the store keeps remindOn.
    void reminderFailureReverts() {
        auto pane = shownPane();
        m_fx.demo.http.replyNth(test::SettingsFixture::api("/user/updatRemind"), 1,
                                fakezorq::Reply::failure(u"服务器不可达"_qs));
        pane->remindRow()->toggle()->click();
        // Checked right after the click, before the failing reply is handled, so this sees the
        // row's immediate state.
        QVERIFY(!pane->remindRow()->isOn());
        QTRY_COMPARE(m_fx.state->account()->errorMessage(), u"服务器不可达"_qs);
        QVERIFY(pane->remindRow()->isOn());
        QVERIFY(m_fx.state->account()->userSettings().remindOn);
    }

    // With authorization granted, turning desktop notifications off shows no tip. With the status
    // notDetermined, turning them on sets the preference, shows the permission tip and makes
    // exactly one authorization request. Turning them off again hides the tip.
    void desktopSwitchAndHint() {
        auto pane = shownPane();
        QVERIFY(pane->desktopRow()->isOn());
        QVERIFY(!pane->permissionTipShown());
        pane->desktopRow()->toggle()->click();
        QCOMPARE(UserDefaults::value(QString::fromLatin1(LocalPrefs::kDesktopNotify)),
                 QVariant(false));
        QVERIFY(!pane->permissionTipShown());
        // Changing the fake's status between clicks makes the next enable see an undecided
        // permission.
        m_backend.status = NotificationAuthorization::notDetermined;
        pane->desktopRow()->toggle()->click();
        QVERIFY(LocalPrefs::desktopNotifyEnabled());
        QVERIFY(pane->permissionTipShown());
        QTRY_COMPARE(m_backend.authorizationRequests, 1);
        pane->desktopRow()->toggle()->click();
        QVERIFY(!pane->permissionTipShown());
    }

    // Starting with sound off, enabling it plays one preview sound. Disabling plays none, so the
    // counter stays at 1 while the preference goes back to false.
    void soundPlaysOnlyWhenTurnedOn() {
        UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kMsgSound), false);
        auto pane = shownPane();
        QVERIFY(!pane->soundRow()->isOn());
        pane->soundRow()->toggle()->click();
        QCOMPARE(m_backend.soundsPlayed, 1);
        QVERIFY(LocalPrefs::messageSoundEnabled());
        pane->soundRow()->toggle()->click();
        QCOMPARE(m_backend.soundsPlayed, 1);
        QVERIFY(!LocalPrefs::messageSoundEnabled());
    }

    // The test button works even with desktop notifications off. It switches them on and shows no
    // tip, since authorization is granted. It then posts one notification with the fixed test body
    // and an identifier carrying the test prefix.
    void testNotificationIgnoresTheSwitch() {
        UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kDesktopNotify), false);
        auto pane = shownPane();
        QVERIFY(!pane->desktopRow()->isOn());
        pane->testButton()->click();
        QVERIFY(pane->desktopRow()->isOn());
        QVERIFY(LocalPrefs::desktopNotifyEnabled());
        QVERIFY(!pane->permissionTipShown());
        // QTRY allows the notification to be added after the click has returned.
        QTRY_COMPARE(m_backend.added.size(), 1);
        QCOMPARE(m_backend.added.first().body, u"通知测试：若能看到本条，桌面通知已正常工作"_qs);
        QVERIFY(m_backend.added.first().identifier.startsWith(u"kivo-msg-test-"_qs));
    }
};

// QTEST_MAIN supplies main and runs each private slot as a test, with init and cleanup around each
// one.
QTEST_MAIN(TestNotificationsPane)
#include "test_notifications_pane.moc"
