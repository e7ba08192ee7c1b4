/*
 * Runs the settings store against the demo server through one shared fixture. The server starts
 * once for the suite, each test signs in fresh, and the fixture is reset afterwards, so no test
 * sees another's changes. Each test sends one kind of settings change, then checks three things:
 * what the fake server recorded, what the account's stored settings now hold, and which error
 * text, if any, the account reports. Failures are staged by telling the fake HTTP layer to fail or
 * answer one numbered call to a route.
 */
#include "services/store/settings_store.h"

#include "fakezorq/demo_settings.h"
#include "fakezorq/fake_zorq.h"
#include "support/settings_fixture.h"

#include <QTest>

using namespace kivo;

// The settings' operations against the demo world: what each sends, what it
// leaves in the account's copy of the settings, and how it fails.
class TestSettingsStore : public QObject {
    Q_OBJECT
    test::SettingsFixture m_fx;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { QVERIFY(m_fx.signIn()); }
    void cleanup() { m_fx.reset(); }

    // A patch whose closure changes nothing emits no settings signal, and a real change emits
    // exactly one. Once the user has logged out, patching the current user must not bring one
    // back.
    void patchesAnnounceOnlyChanges() {
        AccountStore& account = *m_fx.state->account();
        QSignalSpy settings(&account, &AccountStore::userSettingsChanged);
        QSignalSpy user(&account, &AccountStore::currentUserChanged);
        account.patchUserSettings([](UserSettings&) {});
        QCOMPARE(settings.count(), 0);
        account.patchUserSettings([](UserSettings& s) { s.patSuffix = u"的帽子"_qs; });
        QCOMPARE(settings.count(), 1);
        QCOMPARE(account.userSettings().patSuffix, u"的帽子"_qs);
        account.patchCurrentUser([](User& u) { u.nick = u"新"_qs; });
        QCOMPARE(user.count(), 1);
        QCOMPARE(account.currentUser()->displayName(), u"新"_qs);
        // QTRY_VERIFY polls the event loop until the user is gone, so the check holds whether
        // logout clears it at once or later.
        account.handleLogout(false);
        QTRY_VERIFY(!account.currentUser());
        account.patchCurrentUser([](User& u) { u.nick = u"无人"_qs; });
        QVERIFY(!account.currentUser());
    }

    // A successful send is written into the stored settings, and the server records the off state
    // as 2.
    void autoDownloadSuccessIsKeptFailureIsNot() {
        test::runTask(m_fx.settings->sendAutoDownload(false));
        QVERIFY(!m_fx.state->account()->userSettings().autoDownload);
        QCOMPARE(m_fx.server().autodownloadotherflag, 2);
        // The false send was the first call to this route, so failing the second call with 500
        // hits the true send. The stored value then stays false, and this failure sets no account
        // error message.
        m_fx.demo.http.failNth(test::SettingsFixture::api("/user/updateChatSettings"), 2, 500);
        test::runTask(m_fx.settings->sendAutoDownload(true));
        QVERIFY(!m_fx.state->account()->userSettings().autoDownload);
        QCOMPARE(m_fx.state->account()->errorMessage(), QString());
    }

    void switchesReachTheServerAndTheStore() {
        // The task's value wraps an optional error text: an engaged value holding an empty error
        // means the send succeeded.
        const auto failure = test::runTask(m_fx.settings->sendRemind(false)).value;
        QVERIFY(failure && !*failure);
        QCOMPARE(m_fx.server().remindflag, 2);
        QVERIFY(!m_fx.state->account()->userSettings().remindOn);
        test::runTask(m_fx.settings->sendPrivacyFlag(SettingsStore::PrivacyFlag::cardAdd, false));
        // Privacy flags end up in the server's ext map as strings, with "0" for off.
        QCOMPARE(m_fx.server().ext.value(u"cardAdd"_qs), u"0"_qs);
        // The next fetch reads the same from the server.
        test::runTask(m_fx.state->account()->refreshUserSettings(true));
        QVERIFY(!m_fx.state->account()->userSettings().cardAdd);
        QVERIFY(!m_fx.state->account()->userSettings().remindOn);
    }

    // When the server refuses, its message is both returned and put on the account's error
    // message, and the switch keeps its earlier on state.
    void refusedSwitchGoesToTheAlert() {
        m_fx.demo.http.replyNth(test::SettingsFixture::api("/user/updatValid"), 1,
                                fakezorq::Reply::failure(u"稍后再试"_qs));
        const auto failure = test::runTask(m_fx.settings->sendFriendVerify(false)).value;
        QCOMPARE(*failure, std::optional<QString>(u"稍后再试"_qs));
        QCOMPARE(m_fx.state->account()->errorMessage(), u"稍后再试"_qs);
        QVERIFY(m_fx.state->account()->userSettings().friendVerifyOn);
    }

    // digestOfForm maps both the plain digest and the client's protected form to the same digest.
    // Text that is not base64, or an empty string, yields an empty result.
    void passwordForms() {
        using fakezorq::DemoSettings;
        const QString digest = DemoSettings::digestOf(u"demo123"_qs);
        QCOMPARE(DemoSettings::digestOfForm(digest), digest);
        // The client's protected form of "demo123".
        QCOMPARE(DemoSettings::digestOfForm(
                     u"zXdzPmwFhPBppeGbJ9mjA1CR127RIP+wiGAowGabOKac89EWoPQdaRuFEnwHaiaI"_qs),
                 digest);
        QCOMPARE(DemoSettings::digestOfForm(u"not base64 at all"_qs), QString());
        QCOMPARE(DemoSettings::digestOfForm(QString()), QString());
    }

    // Removing a device the server does not know returns the server's text and also sets it as the
    // account's error message.
    void removingAnUnknownDeviceFails() {
        const auto failure = test::runTask(m_fx.settings->removeLoginDevice(u"nope"_qs)).value;
        QCOMPARE(*failure, std::optional<QString>(u"设备不存在"_qs));
        QCOMPARE(m_fx.state->account()->errorMessage(), u"设备不存在"_qs);
    }
};

QTEST_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
