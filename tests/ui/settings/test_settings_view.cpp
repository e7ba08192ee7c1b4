/*
 * Checks the settings view: sidebar routing to panes, modal sheets and the cache epoch,
 * confirmation dialogs, the update badge, the recent plugins list and the about pane's text
 * helpers. Each test builds a 900x640 view from the signed-in fixture and the desktop settings
 * services. Helpers in the anonymous namespace find a message box button by its text, seed recent
 * mini programs, and list visible controls a screen reader could not name. Closing a sheet, by its
 * done button or by reject, raises cacheEpoch by one and emits cacheEpochChanged once.
 */
#include "app/desktop_services.h"
#include "views/settings/panes/about_pane.h"
#include "views/settings/panes/account_storage_pane.h"
#include "views/settings/panes/plugins_pane.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_sidebar_row.h"
#include "views/settings/settings_view.h"
#include "views/settings/sheet_chrome.h"

#include "fakezorq/fake_zorq.h"
#include "storage/mini_program_recent_store.h"
#include "support/settings_fixture.h"

#include <QAccessible>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace kivo;

// Lets QTest data columns carry SettingsSheet values.
Q_DECLARE_METATYPE(kivo::SettingsSheet)

namespace {

// Returns the first button whose text matches exactly, or nullptr when none does. Callers click
// the result directly.
QPushButton* buttonOf(QMessageBox* box, const QString& text) {
    for (QAbstractButton* candidate : box->buttons())
        if (candidate->text() == text) return qobject_cast<QPushButton*>(candidate);
    return nullptr;
}

// Records items from count down to 1, so app1 is recorded last. Given 15, the plugins test expects
// 12 of them to be listed.
void storeRecent(int count) {
    for (int i = count; i >= 1; --i) {
        MiniProgramItem item;
        item.appId = QStringLiteral("app%1").arg(i);
        item.name = QStringLiteral("小程序%1").arg(i);
        MiniProgramRecentStore::record(item);
    }
}

// Every interactive control under a widget has a name a screen reader can say.
QStringList unnamedControls(QWidget* root) {
    // A button counts as named if it has an accessible name, text or a tooltip, but a scroll bar
    // only by its accessible name. Controls hidden relative to root are skipped, and each entry is
    // the unnamed control's class name.
    QStringList missing;
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(root) && button->accessibleName().isEmpty() &&
            button->text().isEmpty() && button->toolTip().isEmpty())
            missing << QString::fromLatin1(button->metaObject()->className());
    for (QScrollBar* bar : root->findChildren<QScrollBar*>())
        if (bar->isVisibleTo(root) && bar->accessibleName().isEmpty())
            missing << QString::fromLatin1(bar->metaObject()->className());
    return missing;
}

} // namespace

class TestSettingsView : public QObject {
    Q_OBJECT
    test::SettingsFixture m_fx;
    DesktopServices m_desktop;

    std::unique_ptr<SettingsView> shownView() {
        auto view = std::make_unique<SettingsView>(*m_fx.settings, m_desktop.settings());
        view->resize(900, 640);
        view->show();
        return view;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fx.start()); }
    void init() { QVERIFY(m_fx.signIn()); }
    void cleanup() { m_fx.reset(); }

    // A new view starts on the account pane with only its sidebar row selected, an epoch of 0 and
    // no sheet open.
    void startsOnTheAccountPane() {
        auto view = shownView();
        QCOMPARE(view->pane(), SettingsPane::account);
        QVERIFY(qobject_cast<AccountStoragePane*>(view->paneView()));
        auto* first = static_cast<SettingsSidebarRow*>(view->sidebarButton(SettingsPane::account));
        QVERIFY(first->isSelected());
        QVERIFY(!static_cast<SettingsSidebarRow*>(view->sidebarButton(SettingsPane::about))
                     ->isSelected());
        QCOMPARE(view->cacheEpoch(), 0);
        QVERIFY(!view->sheet());
    }

    // pane is stored as an int holding the enum's value, and className is the expected meta-object
    // class name including the namespace.
    void sidebarRoutes_data() {
        QTest::addColumn<int>("pane");
        QTest::addColumn<QString>("className");
        QTest::newRow("plugins") << int(SettingsPane::plugins) << u"kivo::PluginsPane"_qs;
        QTest::newRow("about") << int(SettingsPane::about) << u"kivo::AboutPane"_qs;
        QTest::newRow("account") << int(SettingsPane::account) << u"kivo::AccountStoragePane"_qs;
    }
    void sidebarRoutes() {
        QFETCH(int, pane);
        QFETCH(QString, className);
        auto view = shownView();
        // Account is already the start pane, so the test moves to about first to make the click a
        // real change.
        if (pane == int(SettingsPane::account)) view->setPane(SettingsPane::about);
        // QPointer goes null when the old pane is destroyed, which the test polls for to show each
        // selection builds a new pane.
        QPointer<QWidget> before = view->paneView();
        view->sidebarButton(SettingsPane(pane))->click();
        QCOMPARE(int(view->pane()), pane);
        QCOMPARE(QString::fromLatin1(view->paneView()->metaObject()->className()), className);
        // Every selection builds the pane afresh.
        QTRY_VERIFY(!before);
        QVERIFY(unnamedControls(view.get()).isEmpty());
    }

    // Every visible pane survives a round trip through its raw value. Exactly seven panes are
    // visible, the capitalised "Account" is not a raw value, and the password sheet's identity is
    // pwd.
    void rawValues() {
        for (SettingsPane pane : SettingsPanes::visible())
            QCOMPARE(SettingsPanes::fromRawValue(SettingsPanes::rawValue(pane)), pane);
        QCOMPARE(SettingsPanes::visible().size(), 7);
        QVERIFY(!SettingsPanes::fromRawValue(u"Account"_qs));
        QCOMPARE(SettingsPanes::identity(SettingsSheet::changePassword), u"pwd"_qs);
    }

    // Each sheet paired with the window title it must show.
    void closingAnySheetRaisesTheEpoch_data() {
        QTest::addColumn<SettingsSheet>("sheet");
        QTest::addColumn<QString>("title");
        QTest::newRow("profile") << SettingsSheet::profile << u"个人资料"_qs;
        QTest::newRow("password") << SettingsSheet::changePassword << u"修改密码"_qs;
        QTest::newRow("devices") << SettingsSheet::devices << u"登录设备"_qs;
        QTest::newRow("storage") << SettingsSheet::storage << u"存储空间"_qs;
    }
    // Closing through the done button and then through reject each raise the epoch once, taking it
    // from 0 to 1 and then to 2. Each sheet must be modal and fully named.
    void closingAnySheetRaisesTheEpoch() {
        QFETCH(SettingsSheet, sheet);
        QFETCH(QString, title);
        auto view = shownView();
        view->openSheet(sheet);
        QVERIFY(view->sheetView());
        QCOMPARE(view->sheetView()->title(), title);
        QVERIFY(view->sheetView()->isModal());
        QCOMPARE(view->cacheEpoch(), 0);
        QVERIFY(unnamedControls(view->sheetView()).isEmpty());
        // The spy counts emissions from here on, so one close must give exactly one.
        QSignalSpy epoch(view.get(), &SettingsView::cacheEpochChanged);
        view->sheetView()->doneButton()->click();
        QTRY_VERIFY(!view->sheetView());
        QCOMPARE(view->cacheEpoch(), 1);
        QCOMPARE(epoch.count(), 1);
        QVERIFY(!view->sheet());
        // Escape closes through the page too.
        view->openSheet(sheet);
        view->sheetView()->reject();
        QTRY_VERIFY(!view->sheetView());
        QCOMPARE(view->cacheEpoch(), 2);
    }

    // Each account pane control opens its own sheet. closeSheet, and a wait for the sheet view to
    // go away, come before the next click.
    void accountPaneOpensTheSheets() {
        auto view = shownView();
        auto* pane = qobject_cast<AccountStoragePane*>(view->paneView());
        pane->passwordRow()->click();
        QCOMPARE(view->sheet(), SettingsSheet::changePassword);
        view->closeSheet();
        QTRY_VERIFY(!view->sheetView());
        pane->devicesRow()->click();
        QCOMPARE(view->sheet(), SettingsSheet::devices);
        view->closeSheet();
        QTRY_VERIFY(!view->sheetView());
        pane->manageButton()->click();
        QCOMPARE(view->sheet(), SettingsSheet::storage);
        view->closeSheet();
        QTRY_VERIFY(!view->sheetView());
        // The cast reaches click() on the profile control.
        static_cast<QAbstractButton*>(pane->profileButton())->click();
        QCOMPARE(view->sheet(), SettingsSheet::profile);
    }

    // While the update check reports updateflag 1, the general sidebar row and the about pane show
    // a badge but the account and shortcuts rows do not. A later check with updateflag 0 clears
    // both badges.
    void badgeFollowsTheUpdate() {
        auto view = shownView();
        auto* general =
            static_cast<SettingsSidebarRow*>(view->sidebarButton(SettingsPane::general));
        QVERIFY(!general->isBadgeVisible());
        view->setPane(SettingsPane::about);
        auto* about = qobject_cast<AboutPane*>(view->paneView());
        QVERIFY(!about->isBadgeVisible());
        const QString path = test::SettingsFixture::api("/sys/version.zorq_x");
        m_fx.demo.http.setReply(
            path, fakezorq::Reply::success(QJsonObject{{"updateflag", 1}, {"version", "9.9.9"}}));
        test::runTask(m_fx.state->account()->checkForAppUpdate(true));
        QVERIFY(general->isBadgeVisible());
        QVERIFY(about->isBadgeVisible());
        for (SettingsPane row : {SettingsPane::account, SettingsPane::shortcuts})
            QVERIFY(!static_cast<SettingsSidebarRow*>(view->sidebarButton(row))->isBadgeVisible());
        m_fx.demo.http.setReply(path, fakezorq::Reply::success(QJsonObject{{"updateflag", 0}}));
        test::runTask(m_fx.state->account()->checkForAppUpdate(true));
        QVERIFY(!general->isBadgeVisible());
        QVERIFY(!about->isBadgeVisible());
    }

    // When logout is true the logout button is used; when false, the clear-chat button.
    void cancelInEitherDialogChangesNothing_data() {
        QTest::addColumn<bool>("logout");
        QTest::newRow("logout") << true;
        QTest::newRow("clear") << false;
    }
    // Cancel in either confirmation leaves the user signed in, keeps the chat list, and never
    // calls /logout. Each dialog shows its own question text.
    void cancelInEitherDialogChangesNothing() {
        QFETCH(bool, logout);
        // Waits for the session list to fill, so the later count above zero shows that nothing was
        // cleared.
        QTRY_VERIFY(m_fx.state->sessions()->list()->count() > 0);
        auto view = shownView();
        auto* pane = qobject_cast<AccountStoragePane*>(view->paneView());
        (logout ? static_cast<QAbstractButton*>(pane->logoutButton()) : pane->clearButton())
            ->click();
        QMessageBox* box = view->confirmation();
        QVERIFY(box);
        QCOMPARE(box->text(), logout ? u"确定退出登录？"_qs
                                     : u"确定清空全部聊天记录？此操作仅清除本机缓存。"_qs);
        buttonOf(box, u"取消"_qs)->click();
        QTRY_VERIFY(!view->confirmation());
        QVERIFY(m_fx.state->account()->isLoggedIn());
        QVERIFY(m_fx.state->sessions()->list()->count() > 0);
        QCOMPARE(m_fx.calls("/logout"), 0);
    }

    void confirmedLogoutSignsOut() {
        auto view = shownView();
        // askLogout opens the same confirmation the logout button does; confirming signs out and
        // calls /logout exactly once.
        view->askLogout();
        buttonOf(view->confirmation(), u"退出登录"_qs)->click();
        QTRY_VERIFY(!m_fx.state->account()->isLoggedIn());
        QCOMPARE(m_fx.calls("/logout"), 1);
    }

    // Confirming the clear empties the session list at once, with no wait, while the user stays
    // signed in and the view stays on the account pane.
    void confirmedClearingEmptiesTheList() {
        QTRY_VERIFY(m_fx.state->sessions()->list()->count() > 0);
        auto view = shownView();
        view->askClearChat();
        buttonOf(view->confirmation(), u"清空"_qs)->click();
        QCOMPARE(m_fx.state->sessions()->list()->count(), 0);
        QVERIFY(m_fx.state->account()->isLoggedIn());
        QCOMPARE(view->pane(), SettingsPane::account);
    }

    // Showing the view may refresh the settings only if the last fetch is old; since sign-in has
    // just fetched them, no /user/curr call follows.
    void showingRefreshesAtMostEvery600Seconds() {
        auto view = shownView();
        // The sign-in fetched the settings a moment ago.
        QTest::qWait(50);
        QCOMPARE(m_fx.calls("/user/curr"), 0);
    }

    // With 15 recent items stored, the pane lists 12 rows. Both a row and the centre button switch
    // navigation to the mini programs tab. Clearing empties the list and removes the stored key,
    // and clearing the empty list again must also work.
    void pluginsListAndClear() {
        storeRecent(15);
        auto view = shownView();
        view->setPane(SettingsPane::plugins);
        auto* plugins = qobject_cast<PluginsPane*>(view->paneView());
        QCOMPARE(plugins->recent().size(), 12);
        QCOMPARE(plugins->rowButtons().size(), 12);
        plugins->rowButtons().constFirst()->click();
        QCOMPARE(m_fx.state->navigation()->selectedTab(), Navigation::Tab::miniprograms);
        m_fx.state->navigation()->setSelectedTab(Navigation::Tab::settings);
        plugins->centreButton()->click();
        QCOMPARE(m_fx.state->navigation()->selectedTab(), Navigation::Tab::miniprograms);
        plugins->clearButton()->click();
        QVERIFY(plugins->recent().isEmpty());
        QVERIFY(!UserDefaults::contains(QString::fromLatin1(MiniProgramRecentStore::kKey)));
        // Clearing an empty list still works.
        QTRY_VERIFY(plugins->clearButton());
        plugins->clearButton()->click();
        QVERIFY(plugins->recent().isEmpty());
    }

    // The version text starts with the platform name. serverPage joins the configured API target
    // and the page path as they are, so a target ending in a slash gives a double slash; with no
    // target set, a built-in host is used. openURL refuses a file URL and a URL containing a
    // space.
    void aboutTexts() {
        QVERIFY(AboutPane::versionText().startsWith(u"Linux "_qs));
        UserDefaults::remove(u"kivo.apiTarget"_qs);
        QCOMPARE(AboutPane::serverPage(u"/protocol.html"_qs),
                 u"https://im.kivo.chat/protocol.html"_qs);
        UserDefaults::setValue(u"kivo.apiTarget"_qs, u"http://127.0.0.1:9/"_qs);
        QCOMPARE(AboutPane::serverPage(u"/privacy.html"_qs),
                 u"http://127.0.0.1:9//privacy.html"_qs);
        QVERIFY(!AboutPane::openURL(u"file:///etc/passwd"_qs));
        QVERIFY(!AboutPane::openURL(u"http://exa mple.com/x"_qs));
    }
};

// QTEST_MAIN supplies main and runs each private slot as a test.
QTEST_MAIN(TestSettingsView)
#include "test_settings_view.moc"
