// The settings tab as the program wires it: the privacy pane's "我的收藏"
// opens the real favourites sheet over the signed-in user's store.

#include "app/desktop_services.h"
#include "app/feature_views.h"
#include "services/store/app_state.h"
#include "services/store/navigation.h"
#include "support/store_fixture.h"
#include "views/chat/sheets/collect_list_sheet.h"
#include "views/main/main_shell_view.h"
#include "views/settings/panes/privacy_pane.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_view.h"

#include <QTest>

using namespace kivo;
using namespace kivo::test;

// Builds the real main shell with the program's feature-view factory, so the settings tab and its
// favourites sheet are the ones the program itself uses.
class TestSettingsFavourites : public QObject {
    Q_OBJECT

    StoreFixture f;
    // Supplies the file revealer and the services that makeFeatureTabView passes to each tab view.
    DesktopServices m_desktop;

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }

    // Resetting first and signing in gives a fresh store. Selecting the settings tab makes the
    // shell build a SettingsView, which is polled until it appears.
    void thePrivacyPaneOpensTheFavouritesSheet() {
        f.reset();
        auto state = f.signedIn();
        QVERIFY(state);
        MainShellView shell(*state, m_desktop.fileRevealer(),
                            [this](Navigation::Tab tab, AppState& store, QWidget* parent) {
                                return makeFeatureTabView(tab, store, m_desktop, parent);
                            });
        shell.resize(1000, 700);
        shell.show();
        state->navigation()->setSelectedTab(Navigation::Tab::settings);
        QTRY_VERIFY(qobject_cast<SettingsView*>(shell.tabView()));
        auto* settings = qobject_cast<SettingsView*>(shell.tabView());
        settings->setPane(SettingsPane::privacy);
        auto* pane = qobject_cast<PrivacyPane*>(settings->paneView());
        QVERIFY(pane);
        QVERIFY(pane->favouritesRow()->isVisibleTo(pane));
        pane->favouritesRow()->click();
        // The sheet the row opens must be a CollectListSheet.
        QVERIFY(qobject_cast<CollectListSheet*>(pane->favouritesSheet()));
        pane->favouritesSheet()->close();
        QTRY_VERIFY(!pane->favouritesSheet());
    }
};

// QTEST_MAIN supplies main and runs the private slot as a test.
QTEST_MAIN(TestSettingsFavourites)
#include "test_settings_favourites.moc"
