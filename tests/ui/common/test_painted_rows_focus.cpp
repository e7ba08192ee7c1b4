// What a screen reader hears as the keyboard moves in the painted lists and
// the chat list (ctest runs this in a real X window with the accessibility
// bus on): the chat, message or moment card the keyboard is on, or the
// card's button, is reported as focused each time it changes, and says so
// in its state; a list without the focus claims none.

#include "platform/fake_file_revealer.h"
#include "platform/linux/qt_audio_clip_player.h"
#include "services/media/voice_player.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/message_list_model.h"
#include "services/store/session_store.h"
#include "support/fake_pane_sheet_opener.h"
#include "support/moments_fixture.h"
#include "views/chat/message_list_view.h"
#include "views/chat/message_pane_state.h"
#include "views/common/painted_list_view.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

using namespace kivo;
using namespace kivo::test;

namespace {

constexpr int kWait = 15000;

// The interfaces the program last reported as focused, newest last.
QList<QAccessible::Id>& focusReports() {
    static QList<QAccessible::Id> reports;
    return reports;
}

void recordFocus(QAccessibleEvent* event) {
    if (event->type() != QAccessible::Focus) return;
    if (QAccessibleInterface* focused = event->accessibleInterface())
        focusReports().append(QAccessible::uniqueId(focused));
}

// The interface last reported as focused.
QAccessibleInterface* lastFocused() {
    return focusReports().isEmpty() ? nullptr
                                    : QAccessible::accessibleInterface(focusReports().last());
}

QString describe(QAccessibleInterface* node) {
    if (!node) return QStringLiteral("nothing");
    return QStringLiteral("%1 \"%2\"%3")
        .arg(int(node->role()))
        .arg(node->text(QAccessible::Name))
        .arg(node->state().focused ? QStringLiteral(" focused") : QString());
}

// Whether the last focus report names a row of the list called `name`, or
// a button of that row called `button`, in the focused state.
bool reportedFocusOn(const QString& name, const QString& button = {}) {
    QAccessibleInterface* node = lastFocused();
    if (!node || !node->state().focused) return false;
    if (!button.isEmpty()) {
        if (node->role() != QAccessible::PushButton || node->text(QAccessible::Name) != button)
            return false;
        node = node->parent();
    }
    return node && node->role() == QAccessible::ListItem && node->text(QAccessible::Name) == name;
}

// The children of a list (its rows, its viewport, its scroll bars) that
// say they have the focus.
int focusedRows(QWidget* list) {
    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(list);
    int focused = 0;
    for (int i = 0; top && i < top->childCount(); ++i) {
        QAccessibleInterface* child = top->child(i);
        if (child && child->state().focused) ++focused;
    }
    return focused;
}

} // namespace

class TestPaintedRowsFocus : public QObject {
    Q_OBJECT

    MomentsFixture m;
    QAccessible::UpdateHandler m_bridge = nullptr;

    static QString rowName(QAbstractItemView& list, int row) {
        return list.model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
    }

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server: ctest runs this under xvfb-run");
        QVERIFY2(QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000),
                 "accessibility is off: run under tests/tools/with_accessibility.sh");
        QVERIFY(m.start());
        m_bridge = QAccessible::installUpdateHandler(recordFocus);
    }
    void cleanupTestCase() { QAccessible::installUpdateHandler(m_bridge); }
    void init() { focusReports().clear(); }
    void cleanup() { m.tearDown(); }

    // Tab into the chat's messages, then Up: each current message is
    // reported as focused, and only it says so.
    void theCurrentMessageIsReportedAsFocused() {
        m.signIn({});
        MessagePaneState pane;
        FakePaneSheetOpener sheets;
        VoicePlayer player([] { return std::make_unique<QtAudioClipPlayer>(); });
        FakeFileRevealer revealer;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        layout->addWidget(before);
        auto* list = new MessageListView(*m.store, pane, sheets, player, revealer, &window);
        layout->addWidget(list);
        window.resize(480, 420);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY_WITH_TIMEOUT(m.store->wsConnected(), kWait);
        m.store->conversation()->selectSession(*m.store->sessions()->list()->find(101));
        QTRY_VERIFY_WITH_TIMEOUT(m.store->conversation()->messages()->count() >= 2, kWait);
        const int count = list->model()->rowCount();
        QTRY_VERIFY_WITH_TIMEOUT(list->isAtBottom() && !list->isScrollAnimating(), kWait);
        before->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(before->hasFocus());
        QCOMPARE(focusedRows(list), 0);

        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(list->hasFocus());
        const int newest = list->currentIndex().row();
        QCOMPARE(newest, count - 1);
        QTRY_VERIFY2(reportedFocusOn(rowName(*list, newest)), qPrintable(describe(lastFocused())));
        QCOMPARE(focusedRows(list), 1);

        QTest::keyClick(list, Qt::Key_Up);
        QTRY_VERIFY2(reportedFocusOn(rowName(*list, newest - 1)),
                     qPrintable(describe(lastFocused())));
        QCOMPARE(focusedRows(list), 1);

        // Without the focus the list claims no row.
        QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(!list->hasFocus());
        QCOMPARE(focusedRows(list), 0);
    }

    // The chat list's opened row claims the focus only while the list has
    // it; moving in the list reports each row.
    void onlyTheFocusedChatListClaimsItsRow() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        layout->addWidget(before);
        QStringListModel rows(
            {QStringLiteral("李雷"), QStringLiteral("Kivo 体验群"), QStringLiteral("周末徒步")});
        auto* list = new PaintedListView(&window);
        list->setModel(&rows);
        layout->addWidget(list);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list->hasFocus());
        list->setCurrentIndex(rows.index(1, 0));
        QTRY_VERIFY2(reportedFocusOn(QStringLiteral("Kivo 体验群")),
                     qPrintable(describe(lastFocused())));
        QTest::keyClick(list, Qt::Key_Down);
        QTRY_VERIFY2(reportedFocusOn(QStringLiteral("周末徒步")),
                     qPrintable(describe(lastFocused())));
        QCOMPARE(focusedRows(list), 1);

        before->setFocus(Qt::BacktabFocusReason);
        QTRY_VERIFY(before->hasFocus());
        QCOMPARE(list->currentIndex().row(), 2);
        QCOMPARE(focusedRows(list), 0);
    }

    // Tab into the feed, Right onto a card's button, Down to the next card.
    void theCurrentCardOrButtonIsReportedAsFocused() {
        m.signIn({momentJson(5, 10001), momentJson(4)});
        m.show();
        m.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.view.get()));
        MomentListView& list = m.list();
        list.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(list.hasFocus());
        QTRY_VERIFY2(reportedFocusOn(rowName(list, 0)), qPrintable(describe(lastFocused())));

        QTest::keyClick(&list, Qt::Key_Right);
        QTRY_VERIFY2(reportedFocusOn(rowName(list, 0), QStringLiteral("删除")),
                     qPrintable(describe(lastFocused())));
        QTest::keyClick(&list, Qt::Key_Right);
        QTRY_VERIFY2(reportedFocusOn(rowName(list, 0), QStringLiteral("点赞")),
                     qPrintable(describe(lastFocused())));

        QTest::keyClick(&list, Qt::Key_Down);
        QTRY_VERIFY2(reportedFocusOn(rowName(list, 1)), qPrintable(describe(lastFocused())));
        QCOMPARE(focusedRows(&list), 1);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestPaintedRowsFocus test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_painted_rows_focus.moc"
