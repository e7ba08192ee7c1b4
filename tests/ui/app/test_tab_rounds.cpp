// A long session in the real shell against the demo world: every tab of the
// sidebar switched and three chats opened, round after round. Each round
// builds every tab view and chat pane anew and drops the old ones; what the
// dropped ones leave behind would grow with every round.
#include "app/desktop_services.h"
#include "app/root_view.h"
#include "views/chat/chat_list_view.h"
#include "views/chat/session_section_model.h"
#include "views/common/theme.h"
#include "views/main/main_shell_view.h"
#include "views/main/sidebar_button.h"
#include "views/main/sidebar_view.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QSet>
#include <QTest>

#include "services/store/conversation_store.h"
#include "services/store/navigation.h"
#include "support/demo_store_fixture.h"

using namespace kivo;
using fakezorq::DemoWorld;

namespace {

constexpr int kWaitMs = 20000;

int messageRows(const QWidget& root) {
    const auto* list = root.findChild<QAbstractItemView*>(QStringLiteral("messageList"));
    return list && list->model() ? list->model()->rowCount() : 0;
}

// The pixmaps the buttons on screen paint their icons with.
QSet<qint64> iconPixmaps(const QWidget& root) {
    QSet<qint64> keys;
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->icon().isNull()) continue;
        keys.insert(button->icon().pixmap(button->iconSize()).cacheKey());
        if (!button->isEnabled())
            keys.insert(button->icon().pixmap(button->iconSize(), QIcon::Disabled).cacheKey());
    }
    return keys;
}

} // namespace

class TestTabRounds : public QObject {
    Q_OBJECT
    test::DemoStoreFixture m_fixture;
    DesktopServices m_desktop;

    // One round as a user goes through it: the three chats opened from the
    // list, every other tab pressed, back to the chats. Notes the pixmaps the
    // icons on screen were painted with at each step.
    static bool runRound(RootView& root, AppState& store, const QList<qint64>& chats,
                         QSet<qint64>& painted) {
        auto* shell = qobject_cast<MainShellView*>(root.screenWidget());
        if (!shell) return false;
        for (qint64 chat : chats) {
            ChatListView* list = root.findChild<ChatListView*>();
            if (!list) return false;
            list->activate(list->rows()->rowOfChat(chat));
            if (!QTest::qWaitFor(
                    [&] {
                        return store.conversation()->selectedSessionIDValue() == chat &&
                               messageRows(root) > 0;
                    },
                    kWaitMs))
                return false;
            root.grab();
            painted.unite(iconPixmaps(root));
        }
        QList<Navigation::Tab> tabs;
        for (const SidebarView::TabItem& item : SidebarView::tabItems())
            if (item.tab != Navigation::Tab::chat) tabs.append(item.tab);
        tabs.append(Navigation::Tab::chat);
        for (Navigation::Tab tab : tabs) {
            shell->sidebar()->tabButton(tab)->click();
            if (!QTest::qWaitFor([&] { return store.navigation()->selectedTab() == tab; }, kWaitMs))
                return false;
            root.grab();
            painted.unite(iconPixmaps(root));
        }
        return QTest::qWaitFor([&] { return messageRows(root) > 0; }, kWaitMs);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_fixture.start());
        Theme::apply(*qApp);
    }

    // Views built again paint their icons with the pixmaps the ones before
    // them did: Qt keeps an icon's drawing in the application's pixmap cache
    // under the pixmap's key, and new keys each round would pile up there.
    void roundsPaintTheSameIconsAgain() {
        auto store = m_fixture.makeStore();
        // As the demo's start script does: pictures from the same server.
        UserDefaults::setValue(QStringLiteral("kivo.resTarget"),
                               m_fixture.http.baseUrl().toString());
        RootView root(*store, m_desktop);
        root.resize(1100, 720);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QVERIFY(m_fixture.waitForBootstrap(*store));
        QVERIFY(m_fixture.loginAs(*store, DemoWorld::demo()));
        QTRY_COMPARE(root.screen(), RootView::Screen::Main);

        QList<qint64> chats;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                chats.clear();
                const ChatListView* list = root.findChild<ChatListView*>();
                for (int row = 0; list && row < list->rows()->rowCount() && chats.size() < 3; ++row)
                    if (const SessionRow* session = list->rows()->sessionRowAt(row))
                        chats.append(session->session.id);
                return chats.size() == 3;
            }(),
            kWaitMs);

        // Two rounds for everything a first showing loads.
        QSet<qint64> painted;
        for (int round = 0; round < 2; ++round)
            QVERIFY(runRound(root, *store, chats, painted));
        const int widgetsBefore = int(QApplication::allWidgets().size());
        QVERIFY(!painted.isEmpty());

        QSet<qint64> paintedLater;
        for (int round = 0; round < 2; ++round)
            QVERIFY(runRound(root, *store, chats, paintedLater));
        // Icons painted with pixmaps the first rounds had not: none.
        QCOMPARE((paintedLater - painted).size(), 0);
        QCOMPARE(int(QApplication::allWidgets().size()), widgetsBefore);
    }
};

QTEST_MAIN(TestTabRounds)
#include "test_tab_rounds.moc"
