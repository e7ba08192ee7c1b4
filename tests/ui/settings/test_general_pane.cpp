/*
 * Tests the general settings pane in several areas: language choice stored in user defaults with a
 * restart tip, accessible naming, local switches including launch-at-login through a fake
 * login-item service, the keep-original-media switch synced with the server, and the update check,
 * progress and download flow. The fixture provides a signed-in account and fake HTTP. init clears
 * the recorded login-item calls and makes the version endpoint report no update, so checks at
 * appearance are quiet unless a test says otherwise. Update outcomes reach both the pane and the
 * account store, and the tests check both.
 */
#include "views/settings/panes/general_pane.h"
#include "views/settings/settings_controls.h"

#include "config/app_config.h"
#include "fakezorq/fake_zorq.h"
#include "platform/fake_login_item_service.h"
#include "services/launch_at_login/launch_at_login_helper.h"
#include "settings/local_prefs.h"
#include "support/settings_fixture.h"
#include "support/unnamed_controls.h"

#include <QAccessible>
#include <QComboBox>
#include <QTest>

using namespace kivo;

namespace {

// Version-check endpoint address, whose reply each test scripts to choose the update outcome.
const QString kVersion = test::SettingsFixture::api("/sys/version.zorq_x");

} // namespace

class TestGeneralPane : public QObject {
    Q_OBJECT
    test::SettingsFixture m_fx;
    FakeLoginItemService m_loginItems;
    // Declared after m_loginItems, so the fake it refers to is built first. The pane's register
    // and unregister calls therefore land in m_loginItems.calls.
    LaunchAtLoginHelper m_launchAtLogin{m_loginItems};

    std::unique_ptr<GeneralPane> shownPane() {
        auto pane = std::make_unique<GeneralPane>(*m_fx.settings, m_launchAtLogin);
        pane->show();
        return pane;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() {
        QVERIFY(m_fx.signIn());
        m_loginItems.calls.clear();
        m_fx.demo.http.setReply(kVersion, fakezorq::Reply::success(QJsonObject{{"updateflag", 0}}));
    }
    void cleanup() { m_fx.reset(); }

    // index is the picker row: 0 for system, 1 for Chinese, 2 for English. A choice writes its
    // code to kivo.preferredLanguage and replaces the languages list with that one code. Choosing
    // system removes the list.
    void languageChoice_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariant>("languages");
        QTest::newRow("English") << 2 << u"en"_qs << QVariant(QStringList{u"en"_qs});
        QTest::newRow("Chinese") << 1 << u"zh-Hans"_qs << QVariant(QStringList{u"zh-Hans"_qs});
        QTest::newRow("system") << 0 << u"system"_qs << QVariant();
    }
    void languageChoice() {
        QFETCH(int, index);
        QFETCH(QString, code);
        QFETCH(QVariant, languages);
        // A stale "fr" list is seeded first, so every row checks that the list is overwritten or
        // removed. The picker still starts at the system row.
        UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kLanguages), QStringList{u"fr"_qs});
        auto pane = shownPane();
        QCOMPARE(pane->languagePicker()->currentIndex(), 0);
        QVERIFY(!pane->languageTipShown());
        pane->languagePicker()->setCurrentIndex(index);
        // setCurrentIndex does not emit QComboBox::activated, which fires only on user
        // interaction, so the test emits it by hand to act as a user choice.
        Q_EMIT pane->languagePicker()->activated(index);
        QCOMPARE(UserDefaults::stringValue(u"kivo.preferredLanguage"_qs), code);
        const QString key = QString::fromLatin1(LocalPrefs::kLanguages);
        if (languages.isValid())
            QCOMPARE(UserDefaults::value(key).toStringList(), languages.toStringList());
        else
            QVERIFY(!UserDefaults::contains(key));
        QVERIFY(pane->languageTipShown());
        QCOMPARE(pane->languageTip(), u"语言将在下次启动后生效"_qs);
    }

    // A screen reader reads the language picker by its label beside its
    // choice (on Linux a combo box's own name is its current text), and
    // finds every control of the pane named.
    void theLanguagePickerIsReadByItsLabel() {
        // relations(Label) returns interface and relation pairs, and exactly one label must point
        // at the picker. unnamedControls returns the controls that lack an accessible name, so an
        // empty list means all are named.
        auto pane = shownPane();
        QAccessibleInterface* picker =
            QAccessible::queryAccessibleInterface(pane->languagePicker());
        QVERIFY(picker);
        const auto labels = picker->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), u"语言"_qs);
        QCOMPARE(test::unnamedControls(pane.get()), QStringList{});
    }

    // A stored code the picker does not offer leaves no row selected (index -1) and leaves the
    // stored value untouched.
    void unknownStoredLanguageLeavesNoChoice() {
        UserDefaults::setValue(u"kivo.preferredLanguage"_qs, u"de"_qs);
        auto pane = shownPane();
        QCOMPARE(pane->languagePicker()->currentIndex(), -1);
        QCOMPARE(UserDefaults::stringValue(u"kivo.preferredLanguage"_qs), u"de"_qs);
    }

    // Each click writes its own key. Open-at-login also calls the login-item service, with
    // register when turned on and unregister when turned off. When the service fails, the switch
    // and the stored value both stay on.
    void localSwitches() {
        auto pane = shownPane();
        pane->bringFrontRow()->toggle()->click();
        QCOMPARE(UserDefaults::value(u"kivo.bringFrontOnLaunch"_qs), QVariant(true));
        pane->openAtLoginRow()->toggle()->click();
        QCOMPARE(m_loginItems.calls, QStringList{u"register"_qs});
        QCOMPARE(UserDefaults::value(u"kivo.openAtLogin"_qs), QVariant(true));
        pane->openAtLoginRow()->toggle()->click();
        QCOMPARE(m_loginItems.calls, (QStringList{u"register"_qs, u"unregister"_qs}));
        // A refusal of the desktop keeps the wish.
        m_loginItems.failure = u"no autostart folder"_qs;
        pane->openAtLoginRow()->toggle()->click();
        QVERIFY(pane->openAtLoginRow()->isOn());
        QCOMPARE(UserDefaults::value(u"kivo.openAtLogin"_qs), QVariant(true));
        // Clearing the failure lets later service calls succeed again.
        m_loginItems.failure.reset();
        pane->glassRow()->toggle()->click();
        QCOMPARE(UserDefaults::value(u"kivo.sidebar.liquidGlass"_qs), QVariant(true));
    }

    // The switch starts off from the server settings. A click sends one updateChatSettings request
    // whose only item is keeporiginmediaflag=1, and the store takes the new value. A second pane
    // then reads it from the store.
    void keepOriginSuccessIsKept() {
        auto pane = shownPane();
        QTRY_VERIFY(!pane->keepOriginRow()->isOn());
        pane->keepOriginRow()->toggle()->click();
        QTRY_VERIFY(m_fx.state->account()->userSettings().keepOriginMedia);
        QCOMPARE(m_fx.lastParam("/user/updateChatSettings", u"keeporiginmediaflag"_qs), u"1"_qs);
        QCOMPARE(m_fx.demo.http.requests(test::SettingsFixture::api("/user/updateChatSettings"))
                     .constLast()
                     .formItems()
                     .size(),
                 1);
        QVERIFY(pane->keepOriginRow()->isOn());
        // A pane built again shows it, though the settings were not fetched.
        auto again = shownPane();
        QTRY_VERIFY(again->keepOriginRow()->isOn());
    }

    // The first update request fails with a message. The switch flips back off, the store stays
    // false and the message becomes the account error.
    void keepOriginFailureReverts() {
        auto pane = shownPane();
        m_fx.demo.http.replyNth(test::SettingsFixture::api("/user/updateChatSettings"), 1,
                                fakezorq::Reply::failure(u"网络不可用"_qs));
        pane->keepOriginRow()->toggle()->click();
        QTRY_COMPARE(m_fx.state->account()->errorMessage(), u"网络不可用"_qs);
        QVERIFY(!pane->keepOriginRow()->isOn());
        QVERIFY(!m_fx.state->account()->userSettings().keepOriginMedia);
    }

    // Each row scripts a version reply. updateflag 0 gives the current-version tip and no badge.
    // updateflag 1 shows the badge, and its tip names the version with the content on a new line
    // when present. The download button shows only when a url is given. With neither version nor
    // content the tip is empty.
    void checkOutcomes_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<bool>("download");
        QTest::newRow("none") << QJsonObject{{"updateflag", 0}}
                              << u"已是最新版本 "_qs + AppConfig::appVersion() << false << false;
        QTest::newRow("found with address") << QJsonObject{{"updateflag", 1},
                                                           {"version", "2.0.0"},
                                                           {"content", "修复问题"},
                                                           {"url", "https://example.com/kivo.zip"}}
                                            << u"发现新版本 2.0.0\n修复问题"_qs << true << true;
        QTest::newRow("found without address")
            << QJsonObject{{"updateflag", 1}, {"version", "2.0.0"}} << u"发现新版本 2.0.0"_qs
            << true << false;
        QTest::newRow("found, nothing said")
            << QJsonObject{{"updateflag", 1}} << QString() << true << false;
    }
    void checkOutcomes() {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, tip);
        QFETCH(bool, badge);
        QFETCH(bool, download);
        auto pane = shownPane();
        // Before any check the tip is the current-version text, which begins with the Linux
        // prefix.
        QCOMPARE(pane->updateTip(), GeneralPane::currentVersionTip());
        QVERIFY(GeneralPane::currentVersionTip().startsWith(u"当前 Linux v"_qs));
        m_fx.demo.http.setReply(kVersion, fakezorq::Reply::success(answer));
        pane->checkButton()->click();
        // Right after the click, before the reply arrives, the pane is checking and the button is
        // disabled. QTRY then waits for the check to end.
        QVERIFY(pane->checking());
        QVERIFY(!pane->checkButton()->isEnabled());
        QTRY_VERIFY(!pane->checking());
        QCOMPARE(pane->updateTip(), tip);
        QCOMPARE(pane->badgeShown(), badge);
        QCOMPARE(pane->downloadShown(), download);
        // The account store holds an update exactly when the pane shows the badge.
        QCOMPARE(m_fx.state->account()->updateAvailable().has_value(), badge);
    }

    // An HTTP 500 appears as the account error "HTTP 500". The tip returns to the current-version
    // text and the button is enabled again.
    void checkFailureShowsTheAlert() {
        auto pane = shownPane();
        m_fx.demo.http.failNth(kVersion, 1, 500);
        test::runTask(pane->checkUpdate());
        QCOMPARE(m_fx.state->account()->errorMessage(), u"HTTP 500"_qs);
        QCOMPARE(pane->updateTip(), GeneralPane::currentVersionTip());
        QVERIFY(pane->checkButton()->isEnabled());
    }

    // An update found by the account before the pane exists is shown when the pane appears, with
    // the tip, badge and download button.
    void pendingUpdateShowsOnAppearance() {
        m_fx.demo.http.setReply(
            kVersion, fakezorq::Reply::success(QJsonObject{
                          {"updateflag", 1}, {"version", "3.1"}, {"url", "https://x.y/k.zip"}}));
        test::runTask(m_fx.state->account()->checkForAppUpdate(true));
        auto pane = shownPane();
        QTRY_COMPARE(pane->updateTip(), u"发现新版本 3.1"_qs);
        QVERIFY(pane->badgeShown());
        QVERIFY(pane->downloadShown());
    }

    // Reported progress below 0.05 is raised to 0.05, so 0 and 0.01 both show 0.05 while 0.5 shows
    // unchanged.
    void progressFloor_data() {
        QTest::addColumn<double>("report");
        QTest::addColumn<double>("shown");
        QTest::newRow("0") << 0.0 << 0.05;
        QTest::newRow("0.01") << 0.01 << 0.05;
        QTest::newRow("0.5") << 0.5 << 0.5;
    }
    void progressFloor() {
        QFETCH(double, report);
        QFETCH(double, shown);
        auto pane = shownPane();
        pane->reportProgress(report);
        QCOMPARE(pane->downloadProgress(), shown);
    }

    // No update result was applied, so there is no address. The download stops with the no-address
    // error and downloading stays false.
    void downloadWithoutAddress() {
        auto pane = shownPane();
        test::runTask(pane->downloadAndInstall());
        QCOMPARE(m_fx.state->account()->errorMessage(), u"没有可用的下载地址"_qs);
        QVERIFY(!pane->downloading());
    }

    // Applying a result with a plain http address shows the download button. Clicking it fails
    // before any transfer with the invalid-address error. The button label and enabled state come
    // back, and the update tip is kept.
    void downloadFailure() {
        auto pane = shownPane();
        AppUpdateCheckResult found;
        found.hasUpdate = true;
        found.version = u"2.0"_qs;
        // Plain http is refused by the installer.
        found.downloadURL = QUrl(u"http://127.0.0.1:1/kivo.zip"_qs);
        pane->applyUpdateResult(found);
        QVERIFY(pane->downloadShown());
        // The installer refuses plain http before any transfer.
        pane->downloadButton()->click();
        QTRY_VERIFY(!pane->downloading());
        QCOMPARE(m_fx.state->account()->errorMessage(), u"更新地址无效"_qs);
        QCOMPARE(pane->downloadButton()->text(), u"下载安装"_qs);
        QVERIFY(pane->downloadButton()->isEnabled());
        QCOMPARE(pane->updateTip(), u"发现新版本 2.0"_qs);
    }
};

QTEST_MAIN(TestGeneralPane)
#include "test_general_pane.moc"
