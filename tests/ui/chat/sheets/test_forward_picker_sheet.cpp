// The forward picker: ticks go into the presenter's sets, "发送" only with a
// tick, names as listed; and the registered factory's cancel and confirm.

#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "support/contact_rows.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheet_presenter.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/forward_picker_sheet.h"
#include "views/chat/sheets/message_list_sheets.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

class TestForwardPickerSheet : public QObject {
    Q_OBJECT

    StoreFixture f;

private Q_SLOTS:
    // initTestCase runs once before every other slot, so all slots share this started fixture; if
    // start() fails here, Qt Test runs none of the remaining slots.
    void initTestCase() { QVERIFY(f.start()); }

    // The sheet writes straight into the two sets it is given by reference, so the test reads them
    // directly; each tick or untick updates the set and the send button's enabled state at once,
    // with no event loop needed.
    void sendNeedsATick() {
        QSet<qint64> friends;
        QSet<qint64> groups;
        int confirms = 0;
        // The last callback is the one the send button calls, as the confirms count shows; the one
        // before it is never called in this slot.
        ForwardPickerSheet sheet(
            {friendRow(1, QStringLiteral("甲")), friendRow(2, QStringLiteral("乙"))},
            {groupRow(9, QStringLiteral("群"))}, friends, groups, [] {}, [&] { ++confirms; });
        QVERIFY(!sheet.sendButton()->isEnabled());
        sheet.friendItem(2)->setCheckState(Qt::Checked);
        // A friend tick lands only in friends; groups stays empty.
        QCOMPARE(friends, QSet<qint64>{2});
        QVERIFY(sheet.sendButton()->isEnabled());
        // Unticking removes the id again, and with both sets empty the button turns off.
        sheet.friendItem(2)->setCheckState(Qt::Unchecked);
        QVERIFY(friends.isEmpty());
        QVERIFY(!sheet.sendButton()->isEnabled());
        // A group tick alone is enough to allow sending.
        sheet.groupItem(9)->setCheckState(Qt::Checked);
        QCOMPARE(groups, QSet<qint64>{9});
        QVERIFY(sheet.sendButton()->isEnabled());
        // A real mouse click goes through the button's clicked signal, which must run the confirm
        // callback exactly once.
        QTest::mouseClick(sheet.sendButton(), Qt::LeftButton);
        QCOMPARE(confirms, 1);
    }

    // A friend with no name falls back to "用户" plus its id (5 gives "用户5"), the second text given
    // for friend 6 wins over the first, and a group with an empty or absent name shows "群聊".
    void namesAndSections() {
        QSet<qint64> friends;
        QSet<qint64> groups;
        ForwardPickerSheet sheet(
            {friendRow(5, std::nullopt),
             friendRow(6, QStringLiteral("昵称"), QStringLiteral("备注"))},
            {groupRow(8, QString()), groupRow(9, std::nullopt)}, friends, groups, [] {}, [] {});
        QCOMPARE(sheet.friendItem(5)->text(), QStringLiteral("用户5"));
        QCOMPARE(sheet.friendItem(6)->text(), QStringLiteral("备注"));
        QCOMPARE(sheet.groupItem(8)->text(), QStringLiteral("群聊"));
        QCOMPARE(sheet.groupItem(9)->text(), QStringLiteral("群聊"));
        // The list mixes header rows with items: row 0 is the "好友" header, rows 1 and 2 are the
        // two friends, so row 3 is the "群聊" header.
        QCOMPARE(sheet.list()->item(0)->text(), QStringLiteral("好友"));
        QCOMPARE(sheet.list()->item(3)->text(), QStringLiteral("群聊"));
        // The sheet has a fixed size of 420 by 480.
        QCOMPARE(sheet.size(), QSize(420, 480));
    }

    // With no friends and no groups the list still holds the two header rows, and with nothing to
    // tick the send button stays off.
    void emptyListsStillShowBothSections() {
        QSet<qint64> friends;
        QSet<qint64> groups;
        ForwardPickerSheet sheet(
            {}, {}, friends, groups, [] {}, [] {});
        QCOMPARE(sheet.list()->count(), 2);
        QVERIFY(!sheet.sendButton()->isEnabled());
    }

    // The sheet reads the sets when it is built, so id 1 comes up ticked; after the set is changed
    // from outside, syncFromSelection must be called for the ticks and the button to follow.
    void reopenedSheetShowsWhatTheSetsHold() {
        QSet<qint64> friends{1};
        QSet<qint64> groups;
        ForwardPickerSheet sheet(
            {friendRow(1, QStringLiteral("甲"))}, {}, friends, groups, [] {}, [] {});
        QCOMPARE(sheet.friendItem(1)->checkState(), Qt::Checked);
        friends.clear();
        sheet.syncFromSelection();
        QCOMPARE(sheet.friendItem(1)->checkState(), Qt::Unchecked);
        QVERIFY(!sheet.sendButton()->isEnabled());
    }

    // Goes through the factory addMessageListSheets installs, with a logged-in store talking to
    // the fixture's fake server.
    void registeredSheetConfirmsAndCancels() {
        f.reset();
        auto store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        QTRY_VERIFY_WITH_TIMEOUT(store->account()->isLoggedIn(), 5000);
        // The contacts refresh loads the friends the picker lists; the tick below relies on a
        // friend with id 10002 being among them.
        runTask(store->contacts()->refreshContacts(true));
        QVERIFY(!store->contacts()->friends()->isEmpty());
        PaneSheets sheets;
        addMessageListSheets(sheets);
        MessagePaneState pane;
        // mid 12 must come back as the "mids" parameter of the forward request.
        ChatMessage message;
        message.mid = 12;
        message.chatlinkid = 101;
        message.ct = 1;
        message.c = QStringLiteral("转给你");
        // addMessageListSheets must have set the forward factory, or presentForward would have
        // nothing to build.
        QVERIFY(sheets.forward);
        PaneSheetPresenter presenter(*store, pane, sheets, nullptr);
        presenter.presentForward(message);
        // QPointer nulls itself if the presenter deletes the sheet, so holding it across the click
        // cannot dangle.
        QPointer<ForwardPickerSheet> sheet =
            qobject_cast<ForwardPickerSheet*>(presenter.dialog(PaneSheet::Forward));
        QVERIFY(sheet);
        sheet->friendItem(10002)->setCheckState(Qt::Checked);
        // The registered sheet ticks into the pane's selectedForwardFriends rather than private
        // sets.
        QCOMPARE(pane.selectedForwardFriends, QSet<qint64>{10002});
        // Dropping the login and contacts requests leaves only what the click sends to be counted
        // below.
        f.http.clearRequests();
        QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
        // Confirming both closes the sheet and empties the pane's selection.
        QVERIFY(!presenter.dialog(PaneSheet::Forward));
        QVERIFY(pane.selectedForwardFriends.isEmpty());
        // The message the picker was opened for goes to the ticked friend.
        const QString forward = QStringLiteral("/myzorq/chat/msgForward.zorq_x");
        // The forward request is sent asynchronously, so its count is polled rather than read
        // once.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(forward), 1, 5000);
        QCOMPARE(f.http.requests(forward).first().param(QStringLiteral("uids")),
                 QStringLiteral("10002"));
        QCOMPARE(f.http.requests(forward).first().param(QStringLiteral("mids")),
                 QStringLiteral("12"));

        // Presetting the group set before reopening checks that the new sheet is built from the
        // pane's state.
        pane.selectedForwardGroups = {20001};
        presenter.presentForward(message);
        sheet = qobject_cast<ForwardPickerSheet*>(presenter.dialog(PaneSheet::Forward));
        QVERIFY(sheet);
        QCOMPARE(sheet->groupItem(20001)->checkState(), Qt::Checked);
        // Cancel also closes the sheet and clears the selection, here on the group side.
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QVERIFY(!presenter.dialog(PaneSheet::Forward));
        QVERIFY(pane.selectedForwardGroups.isEmpty());
    }
};

// QTEST_MAIN supplies main(), and the .moc include is needed because the Q_OBJECT class lives in
// this .cpp file.
QTEST_MAIN(TestForwardPickerSheet)
#include "test_forward_picker_sheet.moc"
