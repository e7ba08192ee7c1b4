/*
 * Tests the sidebar more menu by itself: the action enum's order, raw strings and titles, row
 * layout with the selected signal, and hover tracking. No store is needed, since the menu is built
 * and shown directly. Hover is driven by calling rowEntered and rowLeft directly instead of
 * synthetic mouse moves, so the order of enter and leave events can be chosen exactly.
 */
#include "views/main/sidebar_more_menu.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

class TestSidebarMoreMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // allCases lists the five actions in a fixed order, and each raw string maps back to its
    // action. fromRawValue matches case exactly ("Lock" fails), and an empty string gives nullopt.
    void actionsAndRawValues() {
        const QList<SidebarMoreAction> all = SidebarMoreActions::allCases();
        QCOMPARE(all.size(), 5);
        const QStringList raws = {"chatFiles", "chatHistory", "lock", "feedback", "settings"};
        const QStringList titles = {"聊天文件", "聊天记录管理", "锁定", "意见反馈", "设置"};
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(SidebarMoreActions::rawValue(all[i]), raws[i]);
            QCOMPARE(SidebarMoreActions::title(all[i]), titles[i]);
            QCOMPARE(SidebarMoreActions::fromRawValue(raws[i]), std::optional(all[i]));
        }
        QCOMPARE(SidebarMoreActions::fromRawValue(QStringLiteral("Lock")), std::nullopt);
        QCOMPARE(SidebarMoreActions::fromRawValue(QString()), std::nullopt);
    }

    // Rows must come top to bottom with their titles as accessible names. Each is 168 − 12 = 156
    // wide. takeFirst empties the spy after each click, so a count of 1 means exactly one signal
    // per click, carrying that row's action.
    void rowsInOrderAndOneSelectionPerClick() {
        SidebarMoreMenu menu;
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QCOMPARE(menu.panelRect().width(), 168);
        QSignalSpy selected(&menu, &SidebarMoreMenu::selected);
        int lastTop = -1;
        for (const SidebarMoreAction action : SidebarMoreActions::allCases()) {
            QAbstractButton* row = menu.rowButton(action);
            QVERIFY(row);
            QCOMPARE(row->text(), SidebarMoreActions::title(action));
            QCOMPARE(row->accessibleName(), row->text());
            QVERIFY(row->y() > lastTop);
            lastTop = row->y();
            QCOMPARE(row->width(), 168 - 12);
            QTest::mouseClick(row, Qt::LeftButton);
            QCOMPARE(selected.count(), 1);
            QCOMPARE(selected.takeFirst().first().value<SidebarMoreAction>(), action);
        }
        // Menu rows sit 6 pt inside the panel.
        QCOMPARE(menu.rowButton(SidebarMoreAction::chatFiles)->y() - menu.panelRect().y(), 6);
    }

    // A leave only clears the hover when it names the row currently hovered. So chatFiles leaving
    // after chatHistory entered keeps chatHistory, and leaving the last row gives nullopt.
    void hoverKeepsOneRowWhateverTheEventOrder() {
        SidebarMoreMenu menu;
        QCOMPARE(menu.hovered(), std::nullopt);
        menu.rowEntered(SidebarMoreAction::chatFiles);
        // Enter of the next row before the leave of the previous.
        menu.rowEntered(SidebarMoreAction::chatHistory);
        menu.rowLeft(SidebarMoreAction::chatFiles);
        QCOMPARE(menu.hovered(), std::optional(SidebarMoreAction::chatHistory));
        // Leave before enter.
        menu.rowLeft(SidebarMoreAction::chatHistory);
        menu.rowEntered(SidebarMoreAction::lock);
        QCOMPARE(menu.hovered(), std::optional(SidebarMoreAction::lock));
        // Out of the menu.
        menu.rowLeft(SidebarMoreAction::lock);
        QCOMPARE(menu.hovered(), std::nullopt);
    }

    // Hiding the menu drops the hovered row, so a reopened menu has no highlight.
    void reopeningStartsWithoutHighlight() {
        SidebarMoreMenu menu;
        menu.show();
        menu.rowEntered(SidebarMoreAction::feedback);
        menu.hide();
        menu.show();
        QCOMPARE(menu.hovered(), std::nullopt);
    }
};

// Needed for QSignalSpy's QVariant to convert back with value<SidebarMoreAction>().
Q_DECLARE_METATYPE(kivo::SidebarMoreAction)
QTEST_MAIN(TestSidebarMoreMenu)
#include "test_sidebar_more_menu.moc"
