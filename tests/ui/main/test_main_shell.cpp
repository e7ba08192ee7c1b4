/*
 * Tests the main shell window: sidebar layout and keyboard travel, which empty pane each tab
 * shows, how the moments tab clears its per-user focus, the more menu with its click catcher and
 * actions, and the glass look preference. Each test gets a bootstrapped store with the chat tab
 * selected. makeShell builds a 1100×720 shell with a fake file revealer and waits for it to be
 * exposed. Tests drive the shell through QTest mouse and key clicks, then read state back from the
 * widgets and from the store's navigation and feed stores. cleanup turns the glass preference off,
 * because one test enables it for the whole process.
 */
#include "platform/fake_file_revealer.h"
#include "views/common/avatar_view.h"
#include "views/common/glass_preference.h"
#include "views/common/keyboard_focus_ring.h"
#include "views/common/pane_empty_state.h"
#include "views/main/main_shell_view.h"
#include "views/main/sidebar_button.h"
#include "views/main/sidebar_more_menu.h"
#include "views/main/sidebar_view.h"

#include <QApplication>
#include <QTest>
#include <QTextDocument>

#include "services/store/feed_store.h"
#include "services/store/navigation.h"
#include "support/demo_store_fixture.h"

using namespace kivo;
using Tab = Navigation::Tab;

class TestMainShell : public QObject {
    Q_OBJECT
    test::DemoStoreFixture m_fixture;
    std::unique_ptr<AppState> m_store;
    // Fake revealer handed to every shell built here.
    FakeFileRevealer m_revealer;

    // The fixed 720 height is what the menu-placement check measures against. Returns nullptr when
    // the window is not exposed.
    std::unique_ptr<MainShellView> makeShell() {
        auto shell = std::make_unique<MainShellView>(*m_store, m_revealer);
        shell->resize(1100, 720);
        shell->show();
        if (!QTest::qWaitForWindowExposed(shell.get())) return nullptr;
        return shell;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void init() {
        m_store = m_fixture.makeStore();
        QVERIFY(m_fixture.waitForBootstrap(*m_store));
        // Gives every test a known starting tab; several tests assume chat is active before they
        // click.
        m_store->navigation()->setSelectedTab(Tab::chat);
    }
    void cleanup() {
        // The preference is global, so leaving it on would put later shells in the glass look.
        GlassPreference::setEnabled(false);
        m_store.reset();
    }

    // Checks the sidebar width of 68, and that each tile, in tabItems order, has the matching
    // title as tooltip and accessible name, is 38×38, and sits strictly lower than the one before.
    // The more button sits below the last tab.
    void sidebarTabsInOrder() {
        auto shell = makeShell();
        SidebarView* sidebar = shell->sidebar();
        QCOMPARE(sidebar->width(), 68);
        const QStringList titles = {"聊天", "好友", "群聊", "生活录", "视频号", "公众号", "小程序"};
        const QList<SidebarView::TabItem> items = SidebarView::tabItems();
        QCOMPARE(items.size(), titles.size());
        int lastY = -1;
        for (int i = 0; i < items.size(); ++i) {
            SidebarButton* button = sidebar->tabButton(items[i].tab);
            QCOMPARE(button->toolTip(), titles[i]);
            QCOMPARE(button->accessibleName(), titles[i]);
            QCOMPARE(button->size(), QSize(38, 38));
            QVERIFY(button->y() > lastY);
            lastY = button->y();
        }
        QCOMPARE(sidebar->moreButton()->toolTip(), QStringLiteral("更多"));
        QVERIFY(sidebar->moreButton()->y() > lastY);
        // No user: the placeholder and tooltip "U".
        QCOMPARE(sidebar->avatar()->placeholderText(), QStringLiteral("U"));
        QCOMPARE(sidebar->avatar()->toolTip(), QStringLiteral("U"));
        QCOMPARE(sidebar->avatar()->avatarSize(), 36);
    }

    // Tab comes round to the sidebar's tiles, one after the other, each
    // outlined while it has the focus, and Space on a tile changes the tab.
    void sidebarTilesTakeTheKeyboard() {
        // The focus ring is installed app-wide before the shell exists, so the shell's widgets get
        // it.
        KeyboardFocusRing::install(*qApp);
        auto shell = makeShell();
        shell->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shell.get()));
        SidebarView* sidebar = shell->sidebar();
        QList<SidebarButton*> tiles;
        for (const SidebarView::TabItem& item : SidebarView::tabItems())
            tiles << sidebar->tabButton(item.tab);
        tiles << sidebar->moreButton();

        // Sends the key to whichever widget has focus, falling back to the shell when none does.
        const auto tab = [&shell](Qt::Key key) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : shell.get(), key);
        };
        // (The window's activation may hand the first tile the focus
        // without the keyboard: Tab goes round to it again then.)
        for (int i = 0; i < 60 && !(QApplication::focusWidget() == tiles.first() &&
                                    KeyboardFocusRing::isShownOn(tiles.first()));
             ++i)
            tab(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tiles.first());
        QVERIFY(KeyboardFocusRing::isShownOn(tiles.first()));
        // Each further Tab must move to the next tile in order, with the ring drawn. The tile's
        // name is printed if the ring is missing.
        for (int i = 1; i < tiles.size(); ++i) {
            tab(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), tiles.at(i));
            QVERIFY2(KeyboardFocusRing::isShownOn(tiles.at(i)),
                     qPrintable(tiles.at(i)->accessibleName()));
        }

        // Up to ten Backtabs to reach the friends tile, whatever tile the forward pass ended on.
        for (int i = 0; i < 10 && QApplication::focusWidget() != sidebar->tabButton(Tab::friends);
             ++i)
            tab(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), sidebar->tabButton(Tab::friends));
        QTest::keyClick(sidebar->tabButton(Tab::friends), Qt::Key_Space);
        QCOMPARE(m_store->navigation()->selectedTab(), Tab::friends);
        QVERIFY(sidebar->tabButton(Tab::friends)->isActive());
        // Return and the keypad's Enter press a tile as Space does.
        tab(Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), sidebar->tabButton(Tab::chat));
        QTest::keyClick(sidebar->tabButton(Tab::chat), Qt::Key_Return);
        QCOMPARE(m_store->navigation()->selectedTab(), Tab::chat);
        tab(Qt::Key_Tab);
        // KeypadModifier makes this the keypad's Enter rather than Return.
        QTest::keyClick(sidebar->tabButton(Tab::friends), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(m_store->navigation()->selectedTab(), Tab::friends);
        QVERIFY(sidebar->tabButton(Tab::friends)->isActive());
        // Space on the more button opens its menu.
        for (int i = 0; i < 10 && QApplication::focusWidget() != sidebar->moreButton(); ++i)
            tab(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), sidebar->moreButton());
        QTest::keyClick(sidebar->moreButton(), Qt::Key_Space);
        QVERIFY(shell->showSidebarMore());
    }

    // A nick that looks like markup is shown as written, on one line.
    void sidebarAvatarTooltipIsPlainText() {
        // A bare sidebar, with no shell or store, is enough to test the tooltip.
        SidebarView sidebar;
        const QString nick = QStringLiteral("<img src=\"/etc/hostname\"><b>粗</b>\n第二行");
        sidebar.setUser(std::nullopt, nick);
        const QString tip = sidebar.avatar()->toolTip();
        QTextDocument shown;
        // The tooltip is rendered as a tooltip would show it, as HTML or as plain text. Either
        // way, the visible text must equal the nick with its newline turned into a space and the
        // markup kept as literal characters.
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        const QString oneLine = QStringLiteral("<img src=\"/etc/hostname\"><b>粗</b> 第二行");
        QCOMPARE(shown.toPlainText(), oneLine);
        QCOMPARE(sidebar.avatar()->accessibleName(), oneLine);
    }

    // Chat's empty pane has a subtitle and friends' has none. Switching tabs replaces tabView and
    // moves the active tile.
    void tabsShowTheirEmptyPanes() {
        auto shell = makeShell();
        auto* pane = qobject_cast<PaneEmptyState*>(shell->tabView());
        QVERIFY(pane);
        QCOMPARE(pane->title(), QStringLiteral("选择一个会话开始聊天"));
        QCOMPARE(pane->subtitle(),
                 std::optional<QString>(QStringLiteral("从左侧列表点开好友或群聊")));
        QVERIFY(shell->sidebar()->tabButton(Tab::chat)->isActive());

        QTest::mouseClick(shell->sidebar()->tabButton(Tab::friends), Qt::LeftButton);
        QCOMPARE(m_store->navigation()->selectedTab(), Tab::friends);
        pane = qobject_cast<PaneEmptyState*>(shell->tabView());
        QVERIFY(pane);
        QCOMPARE(pane->title(), QStringLiteral("选择一位好友"));
        QVERIFY(!pane->subtitle());
        QVERIFY(shell->sidebar()->tabButton(Tab::friends)->isActive());
        QVERIFY(!shell->sidebar()->tabButton(Tab::chat)->isActive());

        QTest::mouseClick(shell->sidebar()->tabButton(Tab::groups), Qt::LeftButton);
        QCOMPARE(qobject_cast<PaneEmptyState*>(shell->tabView())->title(),
                 QStringLiteral("选择一个群聊"));
        QTest::mouseClick(shell->sidebar()->tabButton(Tab::channels), Qt::LeftButton);
        QCOMPARE(qobject_cast<PaneEmptyState*>(shell->tabView())->title(),
                 QStringLiteral("视频号"));
    }

    // Pressing the moments button leaves one user's posts for the whole
    // feed, also when the moments tab is the one already shown.
    void momentsButtonClearsTheFocus() {
        auto shell = makeShell();
        // Opening a user's moments switches to the moments tab and sets the focus to uid 10002.
        // Pressing the moments tile while already on it clears both uid and nick.
        m_store->feeds()->openUserMoments(10002, QStringLiteral("李雷"), std::nullopt);
        QCOMPARE(m_store->navigation()->selectedTab(), Tab::moments);
        QCOMPARE(m_store->feeds()->momentsFocusUid(), std::optional<qint64>(10002));
        QTest::mouseClick(shell->sidebar()->tabButton(Tab::moments), Qt::LeftButton);
        QCOMPARE(m_store->feeds()->momentsFocusUid(), std::nullopt);
        QCOMPARE(m_store->feeds()->momentsFocusNick(), std::nullopt);

        QTest::mouseClick(shell->sidebar()->tabButton(Tab::chat), Qt::LeftButton);
        // This switches to moments again. Clicking chat afterwards must leave the focus set until
        // the moments tile itself is pressed.
        m_store->feeds()->openUserMoments(10002, QStringLiteral("李雷"), std::nullopt);
        QTest::mouseClick(shell->sidebar()->tabButton(Tab::chat), Qt::LeftButton);
        // Another tab keeps it.
        QCOMPARE(m_store->feeds()->momentsFocusUid(), std::optional<qint64>(10002));
        QTest::mouseClick(shell->sidebar()->tabButton(Tab::moments), Qt::LeftButton);
        QCOMPARE(m_store->navigation()->selectedTab(), Tab::moments);
        QVERIFY(!m_store->feeds()->momentsFocusUid());
    }

    void menuOpensClosesAndCatchesContentClicks() {
        auto shell = makeShell();
        SidebarView* sidebar = shell->sidebar();
        QTest::mouseClick(sidebar->moreButton(), Qt::LeftButton);
        QVERIFY(shell->showSidebarMore());
        QVERIFY(shell->moreMenu()->isVisible());
        QVERIFY(sidebar->moreButton()->isActive());
        // Placed 58 pt from the left edge and 18 pt above the bottom edge.
        const QRect panel = shell->moreMenu()->panelRect().translated(shell->moreMenu()->pos());
        QCOMPARE(panel.left(), 58);
        // QRect::bottom() is inclusive, hence the +1. The edge lands at 720 − 18 = 702.
        QCOMPARE(panel.bottom() + 1, 720 - 18);

        // A click on the content only closes the menu.
        QWidget* catcher = shell->menuCatcher();
        QVERIFY(catcher->isVisible());
        // The catcher covers exactly the area of the tab view's parent, and it is hidden together
        // with the menu.
        QCOMPARE(catcher->geometry(), shell->tabView()->parentWidget()->geometry());
        QTest::mouseClick(catcher, Qt::LeftButton, {}, QPoint(400, 300));
        QVERIFY(!shell->showSidebarMore());
        QVERIFY(!shell->moreMenu()->isVisible());
        QVERIFY(!catcher->isVisible());

        // The more button toggles it.
        QTest::mouseClick(sidebar->moreButton(), Qt::LeftButton);
        QVERIFY(shell->showSidebarMore());
        QTest::mouseClick(sidebar->moreButton(), Qt::LeftButton);
        QVERIFY(!shell->showSidebarMore());

        // The selected tab again: the menu stays open.
        QTest::mouseClick(sidebar->moreButton(), Qt::LeftButton);
        QTest::mouseClick(sidebar->tabButton(Tab::chat), Qt::LeftButton);
        QVERIFY(shell->showSidebarMore());
        // Another tab: switched and closed.
        QTest::mouseClick(sidebar->tabButton(Tab::moments), Qt::LeftButton);
        QCOMPARE(m_store->navigation()->selectedTab(), Tab::moments);
        QVERIFY(!shell->showSidebarMore());
    }

    // Four of the five actions have rows here; lock is not among them.
    void menuActions_data() {
        QTest::addColumn<SidebarMoreAction>("action");
        QTest::newRow("files") << SidebarMoreAction::chatFiles;
        QTest::newRow("history") << SidebarMoreAction::chatHistory;
        QTest::newRow("feedback") << SidebarMoreAction::feedback;
        QTest::newRow("settings") << SidebarMoreAction::settings;
    }
    // Any row closes the menu and raises exactly the one matching show flag. Settings moves
    // navigation to the settings tab, with no tile active and the more button active. The other
    // actions keep chat selected and the more button inactive.
    void menuActions() {
        QFETCH(SidebarMoreAction, action);
        auto shell = makeShell();
        QTest::mouseClick(shell->sidebar()->moreButton(), Qt::LeftButton);
        QTest::mouseClick(shell->moreMenu()->rowButton(action), Qt::LeftButton);
        QVERIFY(!shell->showSidebarMore());
        QCOMPARE(shell->showChatFiles(), action == SidebarMoreAction::chatFiles);
        QCOMPARE(shell->showChatHistory(), action == SidebarMoreAction::chatHistory);
        QCOMPARE(shell->showFeedback(), action == SidebarMoreAction::feedback);
        if (action == SidebarMoreAction::settings) {
            QCOMPARE(m_store->navigation()->selectedTab(), Tab::settings);
            // No tab tile selected; the more button looks active.
            for (const SidebarView::TabItem& item : SidebarView::tabItems())
                QVERIFY(!shell->sidebar()->tabButton(item.tab)->isActive());
            QVERIFY(shell->sidebar()->moreButton()->isActive());
        } else {
            QCOMPARE(m_store->navigation()->selectedTab(), Tab::chat);
            QVERIFY(!shell->sidebar()->moreButton()->isActive());
        }
    }

    // An existing shell switches to glass as soon as the preference changes, and a shell built
    // afterwards starts in glass.
    void glassFollowsThePreference() {
        auto shell = makeShell();
        QVERIFY(!shell->sidebar()->liquidGlass());
        GlassPreference::setEnabled(true);
        QVERIFY(shell->sidebar()->liquidGlass());
        QVERIFY(GlassPreference::enabled());
        // A shell built with the preference on starts in the glass look.
        auto second = makeShell();
        QVERIFY(second->sidebar()->liquidGlass());
    }
};

// Registers the enum so QTest::addColumn and QFETCH can carry SidebarMoreAction.
Q_DECLARE_METATYPE(kivo::SidebarMoreAction)
QTEST_MAIN(TestMainShell)
#include "test_main_shell.moc"
