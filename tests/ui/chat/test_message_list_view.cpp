// The message list over the real store against the local server: paging and
// the kept reading position, scrolling to new messages, rows coming into
// view, clicks placed by the rows' rectangles, the context menu, text
// selection and the keyboard.

#include "crypto/p2p_sm_crypto.h"
#include "network/im_command.h"
#include "network/im_socket_client.h"
#include "platform/fake_file_revealer.h"
#include "platform/linux/qt_audio_clip_player.h"
#include "services/media/voice_player.h"
#include "services/store/account_store.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/message_list_model.h"
#include "services/store/session_store.h"
#include "support/fake_pane_sheet_opener.h"
#include "support/keyboard_outline.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "support/unnamed_controls.h"
#include "views/chat/message_list_actions.h"
#include "views/chat/message_list_view.h"
#include "views/chat/message_pane_state.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

using namespace kivo;
using namespace kivo::test;

namespace {

// Upper bound in milliseconds for the waits on the store, the socket and the view.
constexpr int kWait = 5000;
// How long a single click on an avatar waits for a second one here.
constexpr int kClickInterval = 10;

// Builds a text message in the server's JSON form, with sender f equal to uid; uid 10001 gets the
// signed-in user's nick, and other users get the peer's.
QJsonObject incoming(qint64 mid, qint64 uid, const QString& text, qint64 chat = 101) {
    return QJsonObject{{"chatlinkid", chat},
                       {"mid", mid},
                       {"uid", uid},
                       {"f", uid},
                       {"ct", 1},
                       {"c", text},
                       {"nick", uid == 10001 ? "演示用户" : "李雷"},
                       {"t", "2024-06-01 10:00:00"}};
}

} // namespace

// Each test builds its own signed-in store and shown view through openChat; cleanup destroys the
// view first because it refers to the other objects.
class TestMessageListView : public QObject {
    Q_OBJECT

    StoreFixture f;
    std::unique_ptr<AppState> store;
    std::unique_ptr<MessagePaneState> pane;
    std::unique_ptr<FakePaneSheetOpener> opened;
    std::unique_ptr<VoicePlayer> player;
    FakeFileRevealer revealer;
    // Built over references to the store, pane, opener, player and revealer, so it has to go
    // before them.
    std::unique_ptr<MessageListView> view;

    // Waits for the socket rather than only the login, because the chat's messages arrive over it;
    // rows is the first page's expected count, for example 20 for chat 101 and 3 for 102.
    bool openChat(qint64 chat, int rows) {
        store = f.makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, kWait)) return false;
        pane = std::make_unique<MessagePaneState>();
        opened = std::make_unique<FakePaneSheetOpener>();
        player =
            std::make_unique<VoicePlayer>([] { return std::make_unique<QtAudioClipPlayer>(); });
        view = std::make_unique<MessageListView>(*store, *pane, *opened, *player, revealer);
        // A short click interval keeps the waits for a second click on an avatar brief.
        view->setClickIntervalForTesting(kClickInterval);
        // A fixed size makes the scroll range and the row rectangles the same on every run.
        view->resize(480, 360);
        view->show();
        // The view is exposed before the chat is selected, so the first page is laid out in a
        // visible viewport.
        if (!QTest::qWaitForWindowExposed(view.get())) return false;
        store->conversation()->selectSession(*store->sessions()->list()->find(chat));
        return QTest::qWaitFor([&] { return store->conversation()->messages()->count() == rows; },
                               kWait);
    }

    // Pushes messages as the server's newest page (they land at the end).
    void pushPage(const QJsonArray& newestFirst, qint64 chat = 101) {
        // Chat 101 uses command 605 and any other chat 621; the page carries the messages under
        // data, newest first.
        f.im.push(chat == 101 ? 605 : 621,
                  QJsonObject{{"chatlinkid", chat}, {"lastPage", false}, {"data", newestFirst}});
    }

    QModelIndex rowOfMid(qint64 mid) const {
        // Maps a mid to a model index through the model's own row lookup.
        return store->conversation()->messages()->index(
            store->conversation()->messages()->rowOfMid(mid));
    }
    qint64 newestMid() const {
        // Dereferences the last row's mid, so the newest row must have one; tests add 1, 2 or 3 to
        // get mids not yet in the list.
        return *store->conversation()
                    ->messages()
                    ->at(store->conversation()->messages()->count() - 1)
                    .mid;
    }

    // Lets a single click on an avatar that is waiting for a second one run
    // out: a timer of the same interval started later fires after it.
    static bool clickIntervalPassed() {
        // The spy's wait runs the event loop, which also lets the view's pending click timer fire;
        // returns false if the marker does not fire within kWait.
        QTimer marker;
        marker.setSingleShot(true);
        marker.setTimerType(Qt::PreciseTimer);
        QSignalSpy fired(&marker, &QTimer::timeout);
        marker.start(kClickInterval);
        return fired.wait(kWait);
    }

    // Waits until the server has every frame the client sent so far: a
    // heartbeat sent now arrives behind them on the same socket.
    bool serverCaughtUp() {
        // The heartbeat count is the difference between the two sent-frame lists.
        const auto heartbeats = [&] { return f.sentFrames(false).size() - f.sentFrames().size(); };
        const qsizetype before = heartbeats();
        store->im()->send(IMCommand::heartbeatReq);
        // The new heartbeat has reached the server once the count goes past what it was before
        // sending.
        return QTest::qWaitFor([&] { return heartbeats() > before; }, kWait);
    }

    // A chat of 20 texts and then a video from the peer, the list reached by
    // Tab: the keyboard is on the video, whose address goes to `clip`.
    void tabToANewVideo(QUrl& clip) {
        // A failed QVERIFY only returns from this helper, so callers check currentTestFailed
        // before going on.
        QVERIFY(openChat(101, 20));
        clip = f.http.baseUrl().resolved(QUrl(QStringLiteral("/files/clip.mp4")));
        // Turns a fresh text into kind 5 whose content names the clip's address.
        QJsonObject video = incoming(newestMid() + 1, 10002, QString());
        video.insert(QStringLiteral("ct"), 5);
        video.insert(QStringLiteral("c"), QStringLiteral(R"({"url":"%1"})").arg(clip.toString()));
        pushPage({video});
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 21, kWait);
        // Waiting for the scroll to settle keeps the focus from landing while the view is still
        // moving.
        QTRY_VERIFY_WITH_TIMEOUT(view->isAtBottom() && !view->isScrollAnimating(), kWait);
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        // Clearing and then setting the focus with the tab reason imitates reaching the list by
        // Tab; the current row should then be 20, the video.
        view->clearFocus();
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex().row(), 20);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }
    // The view is reset before the player, pane and store it refers to.
    void cleanup() {
        view.reset();
        player.reset();
        pane.reset();
        store.reset();
    }

    void opensAtTheNewestMessage() {
        QVERIFY(openChat(101, 20));
        // A positive maximum proves the rows overflow the viewport, so being at the bottom means
        // something.
        QTRY_VERIFY_WITH_TIMEOUT(view->verticalScrollBar()->maximum() > 0, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(view->isAtBottom(), kWait);
        // The last of the 20 rows has its centre inside the viewport.
        const QRect last = view->visualRect(store->conversation()->messages()->index(19));
        QVERIFY(view->viewport()->rect().contains(last.center()));
    }

    // A first page of 20 rows shows no button and gives a null rectangle; a 21st row brings the
    // button.
    void loadEarlierShowsFromTwentyOneMessages() {
        QVERIFY(openChat(101, 20));
        QVERIFY(!view->showsLoadEarlier());
        QVERIFY(view->loadEarlierRect().isNull());
        pushPage({incoming(newestMid() + 1, 10002, QStringLiteral("第二十一条"))});
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 21, kWait);
        QVERIFY(view->showsLoadEarlier());
    }

    void olderPageKeepsTheReadingPosition() {
        QVERIFY(openChat(101, 20));
        // A new message as the server pushes it (the paging cursor stays).
        f.im.push(603, incoming(newestMid() + 1, 10002, QStringLiteral("第二十一条")));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 21, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(view->isAtBottom() && !view->isScrollAnimating(), kWait);
        // Read from the top of the page, then ask for more.
        view->verticalScrollBar()->setValue(0);
        // The top row's id and its y position are recorded, so the same row can be found again
        // after older rows are inserted above it.
        const QString topId = store->conversation()->messages()->rowAt(0).rowId;
        const int topY = view->visualRect(store->conversation()->messages()->index(0)).top();
        const QRect button = view->loadEarlierRect();
        QVERIFY(button.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
        // 21 rows plus the 14 older ones the server returns make 35, and the request carries a
        // startmid.
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 35, kWait);
        QVERIFY(f.sentFrames().last().contains(QStringLiteral("startmid")));
        // Lets the view run its deferred restoring of the position before the rows are measured.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        int row = -1;
        for (int i = 0; i < store->conversation()->messages()->count(); ++i)
            if (store->conversation()->messages()->rowAt(i).rowId == topId) row = i;
        // With 14 rows inserted above, the former row 0 is now row 14, and it has to sit at the
        // same y.
        QCOMPARE(row, 14);
        QCOMPARE(view->visualRect(store->conversation()->messages()->index(row)).top(), topY);
        QVERIFY(!view->isAtBottom());
    }

    // Loading older history directly brings 34 rows (20 + 14) with nothing more to fetch; a click
    // on the button then sends no frame and the button stays.
    void loadEarlierDoesNothingWithoutMoreHistoryAndStays() {
        QVERIFY(openChat(101, 20));
        store->conversation()->loadOlderHistory();
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 34, kWait);
        QVERIFY(!store->conversation()->hasMoreHistory());
        const int frames = int(f.sentFrames().size());
        view->verticalScrollBar()->setValue(0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->loadEarlierRect().center());
        // Once the server holds every frame sent so far, any frame from the click would already be
        // counted.
        QVERIFY(serverCaughtUp());
        QCOMPARE(int(f.sentFrames().size()), frames);
        QVERIFY(view->showsLoadEarlier());
    }

    // Even after the user has scrolled to the top, a new message at the end brings the view back
    // to the bottom.
    void newMessageAtTheEndScrollsToTheNewest() {
        QVERIFY(openChat(101, 20));
        QTRY_VERIFY_WITH_TIMEOUT(view->isAtBottom(), kWait);
        view->verticalScrollBar()->setValue(0);
        pushPage({incoming(newestMid() + 1, 10002, QStringLiteral("新到的消息"))});
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 21, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(view->isAtBottom(), kWait);
    }

    // rowAppeared fires when a row enters the viewport, not on repaints; after scrolling away and
    // back, the newest row is reported exactly once.
    void rowsAppearOncePerEntryIntoView() {
        QVERIFY(openChat(101, 20));
        QTRY_VERIFY_WITH_TIMEOUT(view->isAtBottom(), kWait);
        QSignalSpy appeared(view.get(), &MessageListView::rowAppeared);
        const QString newest = store->conversation()->messages()->rowAt(19).rowId;
        QVERIFY(view->visibleRowIds().contains(newest));
        // Repaints report nothing.
        view->viewport()->repaint();
        view->viewport()->repaint();
        QCOMPARE(appeared.count(), 0);
        view->verticalScrollBar()->setValue(0);
        QVERIFY(!view->visibleRowIds().contains(newest));
        // Scrolling to the top both hides the newest row and brings other rows into view, which
        // must be reported.
        QVERIFY(appeared.count() > 0);
        appeared.clear();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QList<QString> ids;
        for (const auto& args : appeared)
            ids << args.first().toString();
        QCOMPARE(ids.count(newest), 1);
    }

    // In multi-select, the check mark toggles the selection by mid and a click on the bubble
    // leaves it alone; leaving the mode removes the check mark's rectangle.
    void checkMarksToggleInMultiSelect() {
        QVERIFY(openChat(101, 20));
        store->conversation()->setMultiSelectMode(true);
        const QModelIndex index = store->conversation()->messages()->index(19);
        // Scrolling first puts the part rectangles inside the viewport, where clicks reach them.
        view->scrollTo(index);
        const QRect check = view->partRect(index, BubblePart::CheckMark);
        QVERIFY(check.isValid());
        const qint64 mid = *store->conversation()->messages()->at(19).mid;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, check.center());
        QCOMPARE(store->conversation()->selectedMessageMids(), QSet<qint64>{mid});
        // The bubble itself selects nothing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->partRect(index, BubblePart::Bubble).topLeft() + QPoint(2, 2));
        QCOMPARE(store->conversation()->selectedMessageMids(), QSet<qint64>{mid});
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->partRect(index, BubblePart::CheckMark).center());
        QVERIFY(store->conversation()->selectedMessageMids().isEmpty());
        store->conversation()->setMultiSelectMode(false);
        QVERIFY(view->partRect(index, BubblePart::CheckMark).isNull());
    }

    // A double click on a peer's avatar must not open the profile; a later single click opens it
    // only after the click interval has passed.
    void avatarClickOpensTheProfileAndDoubleClickDoesNot() {
        QVERIFY(openChat(101, 20));
        // The newest demo page ends with lilei's text.
        const int row = 19;
        QVERIFY(*store->conversation()->messages()->at(row).uid == 10002);
        const QModelIndex index = store->conversation()->messages()->index(row);
        view->scrollTo(index);
        const QRect avatar = view->partRect(index, BubblePart::Avatar);
        QVERIFY(avatar.isValid());
        // A double click as the window system delivers it: a whole click,
        // then the second press as a double click, then its release.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, avatar.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, avatar.center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, avatar.center());
        // Waits out the interval, so a single click left pending from the sequence would already
        // have opened the profile.
        QVERIFY(clickIntervalPassed());
        QVERIFY(!opened->userDetail);
        // The double click patted lilei: the pat's own row may have been
        // added below, so find the avatar again before the single click.
        view->scrollTo(index);
        const QRect again = view->partRect(index, BubblePart::Avatar);
        QVERIFY(again.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, again.center());
        // Right after the click nothing is open, because the view first waits a click interval for
        // a second click.
        QVERIFY(!opened->userDetail);
        QTRY_VERIFY_WITH_TIMEOUT(opened->userDetail.has_value(), kWait);
        QCOMPARE(opened->userDetail->id, qint64(10002));
        QCOMPARE(opened->userDetail->nick, std::optional<QString>(QStringLiteral("李雷")));
    }

    // Searches back from the newest row for the signed-in user's own message; its avatar lies on
    // the right half, and a click on it opens nothing even after the interval.
    void ownAvatarTakesNoClicks() {
        QVERIFY(openChat(101, 20));
        int row = -1;
        for (int i = 19; i >= 0 && row < 0; --i)
            if (store->conversation()->messages()->at(i).uid == 10001) row = i;
        QVERIFY(row >= 0);
        const QModelIndex index = store->conversation()->messages()->index(row);
        view->scrollTo(index);
        const QRect avatar = view->partRect(index, BubblePart::Avatar);
        QVERIFY(avatar.right() > view->viewport()->width() / 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, avatar.center());
        QVERIFY(clickIntervalPassed());
        QVERIFY(!opened->userDetail);
    }

    void groupReadCountOpensTheReadUsersSheet() {
        // Group chat 102 starts with 3 rows; an own message with group 20001 and readcount 3 makes
        // a fourth.
        QVERIFY(openChat(102, 3));
        QJsonObject own = incoming(9001, 10001, QStringLiteral("周末见"), 102);
        own.insert(QStringLiteral("g"), 20001);
        own.insert(QStringLiteral("readcount"), 3);
        pushPage({own}, 102);
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 4, kWait);
        const QModelIndex index = rowOfMid(9001);
        view->scrollTo(index);
        const QRect count = view->partRect(index, BubblePart::ReadCount);
        QVERIFY(count.isValid());
        // The receipt text is taken from the delegate's layout for this row at the viewport's
        // width.
        QCOMPARE(
            view->bubbleDelegate()->layoutFor(index.row(), view->viewport()->width())->receipt.text,
            QStringLiteral("3人已读"));
        // Clicking the read count opens the sheet with the message's group and mid.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, count.center());
        QVERIFY(opened->readUsers);
        QCOMPARE(opened->readUsers->groupid, qint64(20001));
        QCOMPARE(opened->readUsers->mid, qint64(9001));
    }

    // The newest text's menu holds six items in a fixed order; the triggers below pick items by
    // position, so they rely on that order.
    void contextMenuFollowsTheRulesAndActs() {
        QVERIFY(openChat(101, 20));
        const QModelIndex index = store->conversation()->messages()->index(19);
        std::unique_ptr<QMenu> menu(view->createContextMenu(index));
        QVERIFY(menu);
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("复制"), QStringLiteral("引用"),
                                     QStringLiteral("转发"), QStringLiteral("收藏"),
                                     QStringLiteral("翻译"), QStringLiteral("删除")}));
        menu->actions().at(1)->trigger();
        // Quoting stores the mid as a string and moves the focus to the input.
        QVERIFY(store->conversation()->pendingQuote());
        QCOMPARE(store->conversation()->pendingQuote()->mid,
                 std::optional<QString>(
                     QString::number(*store->conversation()->messages()->at(19).mid)));
        QVERIFY(pane->inputFocused);

        // A preset friend pick shows that forwarding clears the earlier choice.
        pane->selectedForwardFriends = {7};
        menu->actions().at(2)->trigger();
        QVERIFY(opened->forward);
        QCOMPARE(opened->forward->mid, store->conversation()->messages()->at(19).mid);
        QVERIFY(pane->selectedForwardFriends.isEmpty());
    }

    // A screen reader finds each message with its context menu's items as
    // named actions, and doing one acts as the menu item does.
    void messagesOfferTheirMenuToScreenReaders() {
        // The accessible list item is found by matching its name to the row's AccessibleTextRole;
        // its action names must equal the menu texts, and doing one by name acts like the item.
        QVERIFY(openChat(101, 20));
        const QModelIndex index = store->conversation()->messages()->index(19);
        std::unique_ptr<QMenu> menu(view->createContextMenu(index));
        QVERIFY(menu);
        QCOMPARE(unnamedControls(menu.get()), QStringList{});
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();

        // The view's own accessible interface is where its rows appear as children.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.get());
        QVERIFY(list);
        const QString spoken = index.data(Qt::AccessibleTextRole).toString();
        QAccessibleInterface* row = nullptr;
        for (int i = 0; i < list->childCount() && !row; ++i)
            if (list->child(i)->role() == QAccessible::ListItem &&
                list->child(i)->text(QAccessible::Name) == spoken)
                row = list->child(i);
        QVERIFY(row);
        QAccessibleActionInterface* actions = row->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames(), texts);
        actions->doAction(QStringLiteral("引用"));
        QVERIFY(store->conversation()->pendingQuote());
        QCOMPARE(store->conversation()->pendingQuote()->mid,
                 std::optional<QString>(
                     QString::number(*store->conversation()->messages()->at(19).mid)));
        // The view, not only the menu, must leave no control unnamed.
        QCOMPARE(unnamedControls(view.get()), QStringList{});
    }

    // Tab reaches the list at the newest message; Up and Down move the
    // outlined message; the Menu key and Shift+F10 open its menu at it, and
    // the menu's items act on it. The mouse hides the outline.
    void theKeyboardReachesAMessageAndItsMenu() {
        // Waits for the view to settle at the bottom and become active, so key events reach it.
        QVERIFY(openChat(101, 20));
        QTRY_VERIFY_WITH_TIMEOUT(view->isAtBottom() && !view->isScrollAnimating(), kWait);
        view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QVERIFY(view->focusPolicy() & Qt::TabFocus);
        // The window gave its only widget the focus before the chat opened.
        view->clearFocus();
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());
        MessageListModel* messages = store->conversation()->messages();
        // The bubble widened by 5 pixels on each side, the area where the outline is looked for.
        const auto around = [&](int row) {
            return view->partRect(messages->index(row), BubblePart::Bubble).adjusted(-5, -5, 5, 5);
        };
        QCOMPARE(view->currentIndex().row(), 19);
        QVERIFY(outlinedAt(view->viewport(), around(19), 5));

        QTest::keyClick(view.get(), Qt::Key_Up);
        QCOMPARE(view->currentIndex().row(), 18);
        QVERIFY(outlinedAt(view->viewport(), around(18), 5));
        QVERIFY(!outlinedAt(view->viewport(), around(19), 5));
        QTest::keyClick(view.get(), Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 19);
        // Down on the last row keeps it there; the current row does not wrap.
        QTest::keyClick(view.get(), Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 19);

        // The menu key opens a popup whose items match rowActions for row 19, placed at the
        // bubble's centre within one pixel.
        QTest::keyClick(view.get(), Qt::Key_Menu);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QStringList texts;
        QAction* quote = nullptr;
        for (QAction* action : menu->actions()) {
            texts << action->text();
            if (action->text() == QStringLiteral("引用")) quote = action;
        }
        QCOMPARE(texts, view->rowActions(19));
        const QPoint at = view->viewport()->mapToGlobal(
            view->partRect(messages->index(19), BubblePart::Bubble).center());
        QVERIFY(menu->geometry().adjusted(-1, -1, 1, 1).contains(at));
        QVERIFY(quote);
        quote->trigger();
        // Triggering the action leaves the popup open, so it is closed here.
        menu->close();
        QVERIFY(store->conversation()->pendingQuote());
        QCOMPARE(store->conversation()->pendingQuote()->mid,
                 std::optional<QString>(QString::number(*messages->at(19).mid)));

        // Waiting for the first popup to close makes sure the next popup found is the one opened
        // by Shift+F10.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QTest::keyClick(view.get(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QApplication::activePopupWidget()->close();
        QTRY_VERIFY(!QApplication::activePopupWidget());

        // A mouse click hides the outline but keeps the current row, so Up then outlines row 18.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!outlinedAt(view->viewport(), around(19), 5));
        QTest::keyClick(view.get(), Qt::Key_Up);
        QVERIFY(outlinedAt(view->viewport(), around(18), 5));
    }

    // Return on a message does what a click on it does: a video plays; in
    // multi-select the message is picked.
    void returnDoesWhatAClickOnTheMessageDoes() {
        QUrl clip;
        tabToANewVideo(clip);
        // Stops this test if the helper's checks failed.
        if (QTest::currentTestFailed()) return;

        // Return on the video row hands its clip address to the opener.
        QTest::keyClick(view.get(), Qt::Key_Return);
        QCOMPARE(opened->video, std::optional<QUrl>(clip));

        // A text message takes no click.
        opened->presented.clear();
        QTest::keyClick(view.get(), Qt::Key_Up);
        QTest::keyClick(view.get(), Qt::Key_Return);
        QVERIFY(opened->presented.isEmpty());

        // In multi-select, keypad Enter on row 20 selects its mid and presents nothing.
        store->conversation()->setMultiSelectMode(true);
        QTest::keyClick(view.get(), Qt::Key_Down);
        QTest::keyClick(view.get(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(store->conversation()->selectedMessageMids(),
                 QSet<qint64>{*store->conversation()->messages()->at(20).mid});
        QVERIFY(opened->presented.isEmpty());
    }

    // Keys the text selection's editor leaves unused do not reach the
    // list's current message.
    void keysInTheSelectionEditorStayThere() {
        QUrl clip;
        tabToANewVideo(clip);
        if (QTest::currentTestFailed()) return;

        const QRect text =
            view->partRect(store->conversation()->messages()->index(19), BubblePart::Text);
        // A press and release on the text opens the selection editor and moves the focus into it.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, text.topLeft() + QPoint(1, 3));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, text.topLeft() + QPoint(1, 3));
        QPlainTextEdit* editor = view->selectionEditor();
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        const QModelIndex current = view->currentIndex();
        // Return, Up and Down in the editor must neither present anything nor move the list's
        // current row.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(editor, key);
        QVERIFY(opened->presented.isEmpty());
        QCOMPARE(view->currentIndex(), current);
    }

    void copyTakesTheDisplayTextWithoutGlyphs() {
        QVERIFY(openChat(101, 20));
        // The bracketed token has to be copied as its original text, not as a drawn glyph.
        pushPage({incoming(newestMid() + 1, 10002, QStringLiteral("好的[微笑]"))});
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 21, kWait);
        std::unique_ptr<QMenu> menu(
            view->createContextMenu(store->conversation()->messages()->index(20)));
        menu->actions().first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("好的[微笑]"));
    }

    void peerTextIsDrawnAsPlainText() {
        QVERIFY(openChat(101, 20));
        // The peer's markup is laid out as literal characters, not interpreted.
        pushPage({incoming(newestMid() + 1, 10002, QStringLiteral("<b>粗体</b>"))});
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 21, kWait);
        const auto layout = view->bubbleDelegate()->layoutFor(20, view->viewport()->width());
        QCOMPARE(layout->text.layout->text(), QStringLiteral("<b>粗体</b>"));
    }

    // A text too long for its bubble shows its beginning; the selection
    // viewer still has all of it.
    void aVeryLongTextShowsItsBeginningAndSelectsWhole() {
        QVERIFY(openChat(101, 20));
        QString longText;
        // Twenty-character chunks are appended until the length reaches 40000, exactly 2000 of
        // them.
        while (longText.size() < 40000)
            longText += QStringLiteral("0123456789abcdefghij");
        pushPage({incoming(newestMid() + 1, 10002, longText)});
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 21, kWait);
        const int width = view->viewport()->width();
        const auto layout = view->bubbleDelegate()->layoutFor(20, width);
        // The layout keeps the whole text, but what is shown is cut and ends in an ellipsis
        // character.
        QVERIFY(layout->text.isCut());
        QCOMPARE(layout->text.layout->text(), longText);
        QVERIFY(layout->text.shown->text().endsWith(QChar(0x2026)));

        const QModelIndex index = store->conversation()->messages()->index(20);
        view->scrollTo(index);
        const QRect text = view->partRect(index, BubblePart::Text);
        QVERIFY(text.isValid());
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, text.topLeft() + QPoint(1, 3));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, text.topLeft() + QPoint(1, 3));
        QPlainTextEdit* editor = view->selectionEditor();
        QVERIFY(editor);
        // The selection editor holds all 40000 characters, not just the shown part.
        QCOMPARE(editor->toPlainText(), longText);
    }

    void pressingTheTextOpensASelectableCopy() {
        QVERIFY(openChat(101, 20));
        const QModelIndex index = store->conversation()->messages()->index(19);
        view->scrollTo(index);
        const QRect text = view->partRect(index, BubblePart::Text);
        QVERIFY(text.isValid());
        // A drag across the text opens a read-only editor whose content is the row's display text,
        // ready for copying.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, text.topLeft() + QPoint(1, 3));
        QTest::mouseMove(view->viewport(), text.bottomRight() - QPoint(1, 3));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {},
                            text.bottomRight() - QPoint(1, 3));
        QPlainTextEdit* editor = view->selectionEditor();
        QVERIFY(editor);
        QVERIFY(editor->isReadOnly());
        QCOMPARE(editor->toPlainText(), store->conversation()->messages()->rowAt(19).displayText);
        editor->selectAll();
        editor->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 store->conversation()->messages()->rowAt(19).displayText);
        // Escape closes the editor and the view drops it.
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!view->selectionEditor());
    }

    // Saves a picture of a chat with several kinds of rows into the folder
    // named by KIVO_SHOTS, for looking at the list by eye.
    void pictureForTheEye() {
        const QString folder = qEnvironmentVariable("KIVO_SHOTS");
        // Skips rather than fails when no folder is given.
        if (folder.isEmpty()) QSKIP("KIVO_SHOTS names no folder");
        QVERIFY(openChat(101, 20));
        // An own quoted reply, a burn-after-reading text and a recall notice, each built by adding
        // one field to a plain text.
        QJsonObject quoted = incoming(newestMid() + 1, 10001, QStringLiteral("好的，周六见[微笑]"));
        quoted.insert(
            QStringLiteral("operbizdata"),
            QStringLiteral(
                "zorq_quote:{\"mid\":\"1\",\"nick\":\"李雷\",\"content\":\"周六一起去爬山吗？\"}"));
        QJsonObject burn = incoming(newestMid() + 2, 10002, QStringLiteral("看完就删"));
        burn.insert(QStringLiteral("operbizdata"), QStringLiteral("{\"burn\":1}"));
        QJsonObject recall = incoming(newestMid() + 3, 10002, QString());
        recall.insert(QStringLiteral("sysmsgkey"), QStringLiteral("msgback"));
        // Given newest first, so the recall (+3) ends up last; the count reaches 23.
        pushPage({recall, burn, quoted});
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->messages()->count(), 23, kWait);
        // Multi-select adds the check marks to the picture.
        store->conversation()->setMultiSelectMode(true);
        QTRY_VERIFY_WITH_TIMEOUT(view->isAtBottom(), kWait);
        QVERIFY(view->grab().save(folder + QStringLiteral("/message_list.png")));
    }

    // A text typed while the link is down stays in the list marked as not
    // sent, painted and spoken; after the reconnect the next text reaches the
    // other side once and the failed one never does.
    void aFailedSendIsMarkedAndTheNextOneArrivesOnce() {
        QVERIFY(openChat(101, 20));
        // Refusing new connections and then dropping the open ones keeps the store offline while
        // the text is sent.
        f.im.setRefusing(true);
        f.im.dropConnections();
        QTRY_VERIFY_WITH_TIMEOUT(!store->wsConnected(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(f.im.openConnectionCount(), 0, kWait);
        store->conversation()->sendText(QStringLiteral("没发出去"));
        const int row = store->conversation()->messages()->count() - 1;
        const QModelIndex index = store->conversation()->messages()->index(row);
        // The new last row gets the send-failed role.
        QTRY_VERIFY_WITH_TIMEOUT(index.data(MessageListModel::SendFailedRole).toBool(), kWait);

        const auto layout = view->bubbleDelegate()->layoutFor(row, view->viewport()->width());
        QVERIFY(layout->failedMark);
        // The mark lies beside the bubble, never over it, and translating it by the row's top-left
        // gives viewport coordinates.
        QVERIFY(!layout->failedMark->intersects(layout->bubble));
        QTRY_VERIFY_WITH_TIMEOUT(view->isAtBottom() && !view->isScrollAnimating(), kWait);
        const QRect mark = layout->failedMark->translated(view->visualRect(index).topLeft());
        QVERIFY(view->viewport()->rect().contains(mark));
        const QImage shot = view->viewport()->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const QColor painted =
            shot.pixelColor(QPointF(mark.left() + 3, mark.center().y()).toPoint() * ratio);
        QVERIFY2(painted.red() > 200 && painted.green() < 120 && painted.blue() < 120,
                 qPrintable(painted.name()));
        // A sent row has no mark.
        QVERIFY(!view->bubbleDelegate()->layoutFor(row - 1, view->viewport()->width())->failedMark);

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view.get());
        QVERIFY(list);
        QString spoken;
        for (int i = 0; i < list->childCount() && spoken.isEmpty(); ++i) {
            const QString text = list->child(i)->text(QAccessible::Name);
            if (text.contains(QStringLiteral("没发出去"))) spoken = text;
        }
        // The failed row's accessible name carries the failure text.
        QVERIFY2(spoken.contains(QStringLiteral("发送失败")), qPrintable(spoken));
        // The text stays there to be copied.
        std::unique_ptr<QMenu> menu(view->createContextMenu(index));
        menu->actions().first()->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("没发出去"));

        // Accepting connections again lets the store reconnect.
        f.im.setRefusing(false);
        QTRY_VERIFY_WITH_TIMEOUT(store->wsConnected(), kWait);
        // The other side of the chat, signed in on its own socket: the texts
        // of the chat notices it gets.
        QWebSocket peer;
        QStringList received;
        connect(&peer, &QWebSocket::binaryMessageReceived, &peer, [&](const QByteArray& bytes) {
            // Only frames with this five-byte prefix are read; the JSON body follows the prefix.
            if (!bytes.startsWith("00603")) return;
            const QJsonObject body = QJsonDocument::fromJson(bytes.mid(5)).object();
            // A text that cannot be decrypted is still recorded, as an empty string, so it shows
            // up in the comparison.
            received << P2pSmCrypto::decryptText(body.value(QStringLiteral("c")).toString())
                            .value_or(QString());
        });
        QUrl address(QStringLiteral("ws://%1:%2/").arg(f.im.host()).arg(f.im.port()));
        // The query carries the demo cookie with the peer's token, so the socket signs in as the
        // other side.
        address.setQuery(QString::fromLatin1(fakezorq::DemoWorld::kCookieName) + u'=' +
                         fakezorq::DemoWorld::lilei().token);
        peer.open(address);
        // Two open connections means the store's socket and the peer's are both up.
        QTRY_COMPARE_WITH_TIMEOUT(f.im.openConnectionCount(), 2, kWait);
        store->conversation()->sendText(QStringLiteral("这次发出"));
        // A last text: when it arrives, everything sent before it has.
        store->conversation()->sendText(QStringLiteral("最后一条"));
        QTRY_VERIFY_WITH_TIMEOUT(received.contains(QStringLiteral("最后一条")), kWait);
        // Exactly these two, in this order: the failed text never arrives, and the next one
        // arrives once.
        QCOMPARE(received, (QStringList{QStringLiteral("这次发出"), QStringLiteral("最后一条")}));
        // The failed row keeps its mark after the reconnect.
        QVERIFY(index.data(MessageListModel::SendFailedRole).toBool());
    }

    void layoutsAreCachedAndDroppedOnChange() {
        QVERIFY(openChat(101, 20));
        auto* delegate = view->bubbleDelegate();
        const int width = view->viewport()->width();
        // The same row at the same width returns the same cached layout.
        const auto first = delegate->layoutFor(5, width);
        QCOMPARE(delegate->layoutFor(5, width), first);
        const int before = delegate->cachedLayoutCount();
        // All 20 rows of chat 101 are already cached before this test measures anything itself.
        QCOMPARE(before, 20);
        // Another width lays the row out again.
        QVERIFY(delegate->layoutFor(5, width - 40) != first);
        // A changed row is measured again; the others keep their layouts.
        const auto other = delegate->layoutFor(6, width);
        // Announcing a change on row 6 drops only that row's layout, so the next request lays it
        // out again.
        Q_EMIT store->conversation()->messages()->dataChanged(
            store->conversation()->messages()->index(6),
            store->conversation()->messages()->index(6));
        QVERIFY(delegate->layoutFor(6, width) != other);
    }
};

// The moc include is needed because a Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestMessageListView)
#include "test_message_list_view.moc"
