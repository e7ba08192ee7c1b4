// The group read-users sheet against the local server: the tab it opens on,
// empty tabs, counts as given, a failure with "重试", and a late answer for a
// closed sheet.

#include "services/store/conversation_store.h"
#include "support/fake_pane_sheet_opener.h"
#include "support/store_fixture.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/group_read_users_sheet.h"
#include "views/chat/sheets/message_list_sheets.h"
#include "views/chat/sheets/read_user_grid_delegate.h"

#include <QJsonArray>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using Tab = GroupReadUsersSheet::ReadUsersTab;
using State = GroupReadUsersSheet::State;

namespace {

// kWait is the timeout in milliseconds for every polled wait; kPath is the endpoint whose replies
// each slot scripts.
constexpr int kWait = 5000;
const QString kPath = QStringLiteral("/myzorq/chat/groupMsgReadUsers.zorq_x");

// Builds count member objects with consecutive uids starting at first, nicknamed by index:
// members(2, 1) gives uids 1 and 2 named "成员0" and "成员1".
QJsonArray members(int count, qint64 first) {
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{{"uid", first + i}, {"nick", QStringLiteral("成员%1").arg(i)}});
    return out;
}

} // namespace

// init() gives each slot a new store and drops the routes of the slot before, so a scripted reply
// never leaks into the next test.
class TestGroupReadUsersSheet : public QObject {
    Q_OBJECT

    StoreFixture f;
    // The conversation the sheet asks for the readers.
    std::unique_ptr<AppState> m_store;

    // Dereferences m_store, so it is only usable after init() has run.
    ConversationStore& conversation() { return *m_store->conversation(); }

    // Makes kPath answer with a success reply wrapping data.
    void answer(const QJsonObject& data) { f.http.setReply(kPath, fakezorq::Reply::success(data)); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() {
        f.reset();
        f.http.clearRoutes();
        m_store = f.makeStore();
    }

    // The sheet opens on the read tab when there are readers or when both lists are empty, and on
    // the unread tab only when nobody has read but non-readers exist.
    void opensOnTheTabThatHasMembers_data() {
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("unreads");
        QTest::addColumn<int>("tab");
        QTest::newRow("readers") << 2 << 3 << int(Tab::read);
        QTest::newRow("only non-readers") << 0 << 3 << int(Tab::unread);
        QTest::newRow("nobody") << 0 << 0 << int(Tab::read);
    }
    void opensOnTheTabThatHasMembers() {
        QFETCH(int, reads);
        QFETCH(int, unreads);
        QFETCH(int, tab);
        answer({{"readcount", reads},
                {"unreadcount", unreads},
                {"reads", members(reads, 1)},
                {"unreads", members(unreads, 100)}});
        // 20001 and 9001 are sent as the groupid and mid parameters, as checked at the end of this
        // slot.
        GroupReadUsersSheet sheet(conversation(), 20001, 9001);
        sheet.show();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.state(), State::loaded, kWait);
        QCOMPARE(int(sheet.tab()), tab);
        // The tab bar shows once loaded, even in the "nobody" row.
        QVERIFY(sheet.tabBar()->isVisible());
        const auto request = f.http.requests(kPath).first();
        QCOMPARE(request.param(QStringLiteral("groupid")), QStringLiteral("20001"));
        QCOMPARE(request.param(QStringLiteral("mid")), QStringLiteral("9001"));
    }

    // The counts 4 and 6 are kept as given although both lists are empty, so the payload reports
    // the server's counts, not the list sizes.
    void emptyTabsSayWhoIsMissing() {
        answer({{"readcount", 4},
                {"unreadcount", 6},
                {"reads", QJsonArray()},
                {"unreads", QJsonArray()}});
        GroupReadUsersSheet sheet(conversation(), 1, 2);
        sheet.show();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.state(), State::loaded, kWait);
        QCOMPARE(sheet.payload()->readcount, qint64(4));
        QCOMPARE(sheet.payload()->unreadcount, qint64(6));
        QVERIFY(sheet.emptyLabel()->isVisible());
        QCOMPARE(sheet.emptyLabel()->text(), QStringLiteral("暂无已读成员"));
        QCOMPARE(sheet.emptySymbolName(), QStringLiteral("eye"));
        // Switching tabs changes the text and symbol from the already loaded payload; the call
        // count stays at 1.
        QTest::mouseClick(sheet.tabButton(Tab::unread), Qt::LeftButton);
        QCOMPARE(sheet.tab(), Tab::unread);
        QCOMPARE(sheet.emptyLabel()->text(), QStringLiteral("暂无未读成员"));
        QCOMPARE(sheet.emptySymbolName(), QStringLiteral("eye.slash"));
        QCOMPARE(f.http.callCount(kPath), 1);
    }

    // readcount says 9 while 7 members come back; the grid shows the 7 listed rows.
    void gridListsTheMembersInOrder() {
        answer({{"readcount", 9},
                {"unreadcount", 0},
                {"reads", members(7, 1)},
                {"unreads", QJsonArray()}});
        GroupReadUsersSheet sheet(conversation(), 1, 2);
        sheet.show();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.state(), State::loaded, kWait);
        QVERIFY(sheet.grid()->isVisible());
        QCOMPARE(sheet.grid()->model()->rowCount(), 7);
        // Row 6 is the seventh member, whose nick "成员6" the delegate reads through NickRole.
        QCOMPARE(sheet.grid()->model()->index(6, 0).data(ReadUserGridDelegate::NickRole).toString(),
                 QStringLiteral("成员6"));
        // Five to a row: the sixth starts the next row.
        const QRect first = sheet.grid()->visualRect(sheet.grid()->model()->index(0, 0));
        const QRect fifth = sheet.grid()->visualRect(sheet.grid()->model()->index(4, 0));
        const QRect sixth = sheet.grid()->visualRect(sheet.grid()->model()->index(5, 0));
        // Items 0 and 4 sharing a top edge put them on one row; item 5 lower down but aligned left
        // with item 0 starts the next.
        QCOMPARE(fifth.top(), first.top());
        QVERIFY(sixth.top() > first.top());
        QCOMPARE(sixth.left(), first.left());
    }

    void longNicksAreCut() {
        // Forty wide characters in the default font are expected to overflow the cell, so the
        // result must end in U+2026, the ellipsis.
        const QString cut = ReadUserGridDelegate::elidedNick(QString(40, QChar(u'长')), QFont());
        QVERIFY(cut.endsWith(QChar(0x2026)));
    }

    // The server's refusal text is shown as it came, and the tab bar stays hidden while failed.
    void failureOffersRetry() {
        f.http.setReply(kPath, fakezorq::Reply::failure(QStringLiteral("没有权限")));
        GroupReadUsersSheet sheet(conversation(), 1, 2);
        sheet.show();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.state(), State::failed, kWait);
        QCOMPARE(*sheet.errorText(), QStringLiteral("没有权限"));
        QCOMPARE(sheet.errorLabel()->text(), QStringLiteral("没有权限"));
        QVERIFY(!sheet.tabBar()->isVisible());
        // The reply is switched to success before the click, so the retry's new request loads and
        // brings the tab bar back.
        answer({{"readcount", 1},
                {"unreadcount", 0},
                {"reads", members(1, 1)},
                {"unreads", QJsonArray()}});
        QTest::mouseClick(sheet.retryButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(sheet.state(), State::loaded, kWait);
        QVERIFY(sheet.tabBar()->isVisible());
    }

    void refusalWithoutMessageHasItsOwnText() {
        // A refusal with neither message nor data, for which the sheet supplies its own fallback
        // text.
        f.http.setReply(kPath, fakezorq::Reply::envelope(false, std::nullopt, std::nullopt));
        GroupReadUsersSheet sheet(conversation(), 1, 2);
        sheet.show();
        QTRY_COMPARE_WITH_TIMEOUT(sheet.state(), State::failed, kWait);
        QCOMPARE(*sheet.errorText(), QStringLiteral("查询已读详情失败"));
    }

    // The first call is held back 300 ms; the sheet is deleted after the request has gone out but
    // before its answer, and the 500 ms wait lets that answer arrive. There is no check after the
    // wait, so the slot passes as long as handling the late reply does not crash.
    void lateAnswerForAClosedSheetIsDropped() {
        answer({{"readcount", 1},
                {"unreadcount", 0},
                {"reads", members(1, 1)},
                {"unreads", QJsonArray()}});
        f.http.delayNth(kPath, 1, 300);
        auto* sheet = new GroupReadUsersSheet(conversation(), 1, 2);
        sheet->show();
        // Waiting for the call makes sure the request left before the delete.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kPath), 1, kWait);
        delete sheet;
        QTest::qWait(500); // the answer arrives and finds nobody
    }

    // The readUsers factory takes a PaneSheetScope and a GroupReadUsersRequest and returns a
    // QDialog the caller owns, here through unique_ptr; the cast checks that the group read-users
    // sheet was built.
    void thePanesFactoryUsesTheRequest() {
        PaneSheets sheets;
        addMessageListSheets(sheets);
        MessagePaneState pane;
        FakePaneSheetOpener opened;
        auto store = f.makeStore();
        // addMessageListSheets must have set readUsers, or the call below would have nothing to
        // run.
        QVERIFY(sheets.readUsers);
        std::unique_ptr<QDialog> dialog(sheets.readUsers(
            PaneSheetScope{*store, pane, opened, nullptr}, GroupReadUsersRequest{20001, 9001}));
        QVERIFY(qobject_cast<GroupReadUsersSheet*>(dialog.get()));
    }
};

// QTEST_MAIN supplies main(); the .moc include is required for the Q_OBJECT class in this file.
QTEST_MAIN(TestGroupReadUsersSheet)
#include "test_group_read_users_sheet.moc"
