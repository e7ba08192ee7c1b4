// The friends tab against the real store and the local server: the order
// (letter, then name, in code points after composition, ties in the
// server's order), the search, the empty texts, the chosen friend kept
// through searches and refreshes, and the detail's profile and chat.

#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/friend_list_model.h"
#include "services/store/navigation.h"
#include "support/contacts_fixture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "views/common/list_search_field.h"
#include "views/common/pane_empty_state.h"
#include "views/friend/contacts_split_view.h"
#include "views/friend/friend_detail_pane.h"
#include "views/friend/friend_filter_model.h"
#include "views/friend/friend_list_view.h"
#include "views/friend/sheets/user_detail_sheet.h"

#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

// The same path serves both lists: requests carrying mode 2 get the group rows, all others the
// friend rows, as the handler in useFriends tells them apart.
const QString kFriendMailList = QStringLiteral("/myzorq/chat/mailList");

// Reads the display text of column 0 row by row in the filter model's order, so it sees what the
// list shows after search and sort.
QStringList shownFriendNames(const FriendFilterModel* rows) {
    QStringList out;
    for (int row = 0; row < rows->rowCount(); ++row)
        out << rows->index(row, 0).data().toString();
    return out;
}

// Same walk as shownFriendNames but reads IdRole, which lets the order test tell apart friends
// that share a name and letter.
QList<qint64> shownUids(const FriendFilterModel* rows) {
    QList<qint64> out;
    for (int row = 0; row < rows->rowCount(); ++row)
        out << rows->index(row, 0).data(FriendListModel::IdRole).toLongLong();
    return out;
}

// Types as the user does, one key at a time.
void typeFriendSearch(FriendListView& view, const QString& text) {
    QLineEdit* edit = view.split()->searchField()->lineEdit();
    edit->setFocus();
    // Select all and delete, then type: Latin keys, and other text through
    // the input method, as a user does.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Each QChar is one UTF-16 unit. ASCII units go through key clicks, and each other unit is
    // committed as its own input method event. An empty text leaves only the field cleared by the
    // two keys above.
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClicks(edit, QString(ch));
        } else {
            QInputMethodEvent event;
            event.setCommitString(QString(ch));
            QCoreApplication::sendEvent(edit, &event);
        }
    }
}

} // namespace

class TestFriendList : public QObject {
    Q_OBJECT

    StoreFixture f;

    // Signed in, with the server's friend list now `rows`.
    std::unique_ptr<AppState> storeWith(const QJsonArray& rows) {
        auto store = f.signedIn();
        useFriends(*store, rows);
        return store;
    }

    // Replaces the server's answer for the list path and captures rows by value, so the handler
    // outlives this call. Mode 2 requests get an empty group list. The forced refresh is run to
    // completion, so the store holds rows when this returns.
    void useFriends(AppState& store, const QJsonArray& rows) {
        f.http.setHandler(kFriendMailList, [rows](const fakezorq::RecordedRequest& request) {
            if (request.param(QStringLiteral("mode")) == u"2")
                return Reply::success(QJsonObject{{"group", QJsonArray()}});
            return Reply::success(QJsonObject{{"fd", rows}});
        });
        runTask(store.contacts()->refreshContacts(true));
    }

private Q_SLOTS:
    // Started once for the whole class; a failed start fails the test case.
    void initTestCase() { QVERIFY(f.start()); }
    // Qt runs init before each test function, so every test begins from a reset fixture.
    void init() { f.reset(); }

    // Each string goes through friendRows as uid|letter|name, and an optional fourth field is the
    // name the list shows in place of the third, as the search test confirms.
    void order_data() {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<qint64>>("expected");
        // The empty letter sorts first, then code points: '#' 0x23, 'A' 0x41, 'B' 0x42, 'a' 0x61.
        // That gives 2, 4, 3, 1, 5, so a lower-case letter is not folded onto its capital.
        QTest::newRow("none, #, A, B, a")
            << QStringList{"1|B|b", "2||none", "3|A|a", "4|#|hash", "5|a|low"}
            << QList<qint64>{2, 4, 3, 1, 5};
        // Within a letter the names compare by code point, 'A' 0x41 before 'b' 0x62, with no case
        // folding.
        QTest::newRow("Alice before bob under A")
            << QStringList{"1|A|bob", "2|A|Alice"} << QList<qint64>{2, 1};
        // 'Z' 0x5A sorts below 'a' 0x61, and 李 lies far above ASCII, so it comes last.
        QTest::newRow("Zoe before amy, Chinese last")
            << QStringList{"1|A|李雷", "2|A|amy", "3|A|Zoe"} << QList<qint64>{3, 2, 1};
        // Equal keys are not re-sorted by uid: 7, 3, 5 is the order the rows were given.
        QTest::newRow("equal letter and name keep the server's order")
            << QStringList{"7|W|王芳", "3|W|王芳", "5|W|王芳"} << QList<qint64>{7, 3, 5};
        QTest::newRow("the remark is the name")
            << QStringList{"1|Z|Zhang|Boss", "2|Z|Adam"} << QList<qint64>{2, 1};
        // U+20BB7 is the UTF-16 pair D842 DFB7, which is below ｊ U+FF4A, so comparing UTF-16 units
        // would put friend 1 first. By code point U+FF4A is below U+20BB7, which gives 2, 1.
        QTest::newRow("a name beyond U+FFFF after the full-width letters")
            << QStringList{"1|J|𠮷野家", "2|J|ｊａｍｅｓ"} << QList<qint64>{2, 1};
        // e followed by U+0301 composes to U+00E9, and then éa sorts before éz. Uncomposed, 'e'
        // 0x65 is below U+00E9 and friend 1 would come first.
        QTest::newRow("names compared composed")
            << QStringList{"1|E|e\u0301z", "2|E|\u00e9a"} << QList<qint64>{2, 1};
        // The empty name becomes 用户1024, and 用 U+7528 is above 'z' 0x7A, so friend 9 comes first.
        QTest::newRow("no nick sorts as 用户 + uid")
            << QStringList{"1024|#|", "9|#|zz"} << QList<qint64>{9, 1024};
    }

    void order() {
        QFETCH(QStringList, rows);
        QFETCH(QList<qint64>, expected);
        auto store = storeWith(friendRows(rows));
        FriendListView view(*store);
        QCOMPARE(shownUids(view.rows()), expected);
    }

    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // The unfiltered order is by letter: '#' then 'B', 'L', 'W'. Li Lei comes before lily
        // because 'L' 0x4C is below 'l' 0x6C.
        const QStringList all{"用户1024", "Boss", "Li Lei", "lily", "王芳"};
        // The text is trimmed to "li" and matched case-insensitively as a substring.
        QTest::newRow("spaces around") << QStringLiteral("  li ") << QStringList{"Li Lei", "lily"};
        QTest::newRow("only spaces") << QStringLiteral("   ") << all;
        QTest::newRow("other case") << QStringLiteral("LI") << QStringList{"Li Lei", "lily"};
        // Friend 3 is shown as Boss, and its name Zhang is not searched.
        QTest::newRow("a nick behind a remark") << QStringLiteral("Zhang") << QStringList{};
        // The nameless friend is matched through its shown name 用户1024, which contains 102.
        QTest::newRow("uid digits of a nameless friend")
            << QStringLiteral("102") << QStringList{"用户1024"};
        QTest::newRow("Chinese") << QStringLiteral("芳") << QStringList{"王芳"};
        // 加油 appears only in 王芳's fifth field, which is the sign.
        QTest::newRow("the sign is not searched") << QStringLiteral("加油") << QStringList{};
    }

    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        auto store = storeWith(friendRows(
            {"1|L|Li Lei", "2|L|lily", "3|B|Zhang|Boss", "1024|#||", "5|W|王芳||今天也要加油"}));
        FriendListView view(*store);
        view.resize(900, 600);
        // Shown so that the line edit can take focus before the typing.
        view.show();
        typeFriendSearch(view, text);
        QCOMPARE(shownFriendNames(view.rows()), expected);
        // The empty text appears exactly when no row matches, and then it reads 无匹配结果.
        QCOMPARE(view.split()->showsEmptyText(), expected.isEmpty());
        if (expected.isEmpty()) QCOMPARE(view.split()->emptyText(), QStringLiteral("无匹配结果"));
    }

    void anEmptyStoreSaysSoWhateverTheSearch() {
        auto store = storeWith(QJsonArray());
        FriendListView view(*store);
        view.show();
        // With no friends at all, 暂无好友 stays in place of the no-match text even while a search is
        // typed.
        QCOMPARE(view.split()->emptyText(), QStringLiteral("暂无好友"));
        typeFriendSearch(view, QStringLiteral("li"));
        QCOMPARE(view.split()->emptyText(), QStringLiteral("暂无好友"));
        QCOMPARE(view.split()->emptyDetail()->title(), QStringLiteral("选择一位好友"));
        QCOMPARE(view.split()->emptyDetail()->systemImage(), QStringLiteral("person.crop.circle"));
        // Friends arriving replace the text with the list. Showing the empty
        // tab started a load of its own, which the forced one does not
        // interrupt: the friends come with that load's answer.
        useFriends(*store, friendRows({"1|L|lily"}));
        // The long timeout allows for the friends arriving with the load that showing the tab
        // began.
        QTRY_VERIFY_WITH_TIMEOUT(!view.split()->showsEmptyText(), 10000);
        QCOMPARE(shownFriendNames(view.rows()), QStringList{"lily"});
    }

    void theChosenFriendOutlivesSearchAndRefresh() {
        auto store = storeWith(friendRows({"1|A|Amy||旧签名", "2|B|Bob"}));
        FriendListView view(*store);
        view.resize(900, 600);
        view.show();
        // Row 1 is Bob, because letter A sorts before B.
        view.selectRow(1);
        QCOMPARE(view.selected()->uid, 2);
        QCOMPARE(view.highlightedRow(), 1);

        // Searched away: the detail stays, the highlight goes; back again.
        typeFriendSearch(view, QStringLiteral("Amy"));
        QCOMPARE(view.selected()->uid, 2);
        QCOMPARE(view.detailPane()->record().uid, 2);
        // The highlight follows only visible rows, while the selection and the detail keep Bob.
        QCOMPARE(view.highlightedRow(), -1);
        typeFriendSearch(view, QString());
        // Clearing the search brings Bob's row, and so the highlight, back to row 1.
        QCOMPARE(view.highlightedRow(), 1);

        // A refresh that changes the friend: the old record stays in the
        // detail, and no row shows it chosen.
        view.selectRow(0);
        QCOMPARE(view.detailPane()->signLabel()->text(), QStringLiteral("旧签名"));
        useFriends(*store, friendRows({"1|A|Amy||新签名", "2|B|Bob"}));
        // Only the sign changed, yet the detail keeps the record it was given.
        QCOMPARE(view.detailPane()->signLabel()->text(), QStringLiteral("旧签名"));
        QCOMPARE(view.selected()->sign, std::optional<QString>("旧签名"));
        // A row is highlighted only when its record equals the chosen one, not merely its uid.
        QCOMPARE(view.highlightedRow(), -1);
        // A refresh back to the record shown highlights it again.
        useFriends(*store, friendRows({"1|A|Amy||旧签名", "2|B|Bob"}));
        QCOMPARE(view.highlightedRow(), 0);
    }

    void aRefreshMovesRowsInPlace() {
        auto store = storeWith(friendRows({"1|A|Amy", "2|B|Bob", "3|C|Cid"}));
        FriendListView view(*store);
        view.resize(900, 600);
        view.show();
        // Attached after the first load, so only the refresh below is counted.
        QSignalSpy resets(view.rows(), &QAbstractItemModel::modelReset);
        useFriends(*store, friendRows({"1|A|Amy", "3|C|Cid", "2|D|Bob", "4|B|Ben"}));
        // The new letters A, B, C, D give 1, 4, 3, 2: Bob moves from B to D and Ben is inserted
        // under B.
        QCOMPARE(shownUids(view.rows()), (QList<qint64>{1, 4, 3, 2}));
        // The refresh must reach the filter model as row changes, with no model reset.
        QCOMPARE(resets.count(), 0);
    }

    void theDetailOpensTheProfileAndTheChat() {
        auto store = storeWith(friendRows({"10002|L|李雷|雷哥", "10006||王芳||今天也要加油"}));
        FriendListView view(*store);
        view.resize(900, 600);
        view.show();
        view.selectRow(1); // 李雷 under L, after the friend without a letter
        FriendDetailPane* pane = view.detailPane();
        // The fourth field, 雷哥, is shown in place of the name 李雷.
        QCOMPARE(pane->nameLabel()->text(), QStringLiteral("雷哥"));
        QCOMPARE(pane->idLabel()->text(), QStringLiteral("ID: 10002"));
        // With no sign, the pane creates no sign label at all.
        QCOMPARE(pane->signLabel(), nullptr);
        // Plain text, so a name containing markup is shown literally.
        QCOMPARE(pane->nameLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(unnamedControls(&view), QStringList{});

        QTest::mouseClick(pane->avatarButton(), Qt::LeftButton);
        // The avatar opens a target of the uid and the shown name, with its third member empty.
        QCOMPARE(view.openDetail(), std::optional<UserDetailTarget>(UserDetailTarget{
                                        10002, QStringLiteral("雷哥"), std::nullopt}));
        QVERIFY(qobject_cast<UserDetailSheet*>(view.detailSheet()));
        view.detailSheet()->reject();
        // Rejecting the sheet clears the open target.
        QCOMPARE(view.openDetail(), std::nullopt);
        QTest::mouseClick(pane->profileButton(), Qt::LeftButton);
        QCOMPARE(view.openDetail()->id, 10002);
        // Cleared by hand, because nothing here closes the sheet the profile button opened.
        view.setOpenDetail(std::nullopt);

        // The tab is set to friends first, so the switch to chat is observable.
        store->navigation()->setSelectedTab(Navigation::Tab::friends);
        QTest::mouseClick(pane->chatButton(), Qt::LeftButton);
        QCOMPARE(store->navigation()->selectedTab(), Navigation::Tab::chat);
        // The session is selected asynchronously. The expected value is the demo world's chat for
        // 10001 under the pair key naming 10001 and 10002.
        QTRY_COMPARE_WITH_TIMEOUT(
            store->conversation()->selectedSessionIDValue(),
            fakezorq::DemoWorld::chatOf(10001, QStringLiteral("p:10001:10002")), 5000);
        // Switching to the chat leaves the chosen friend in place.
        QCOMPARE(view.selected()->uid, 10002);
    }

    void showingTheTabAsksForARefreshWhenDue() {
        auto store = f.signedIn();
        // Counts the loads that signing in already made, so only the loads caused by showing the
        // tab are measured.
        const int loads = f.http.callCount(kFriendMailList);
        FriendListView view(*store);
        view.show();
        // qWaitFor returns false once 100 ms pass with no new call: right after signing in,
        // showing the tab does not load.
        QVERIFY(!QTest::qWaitFor([&] { return f.http.callCount(kFriendMailList) > loads; }, 100));
        // Moving the fixture clock 301 seconds makes a refresh due at the next show, which the
        // hide and show below trigger.
        f.clock = f.clock.addSecs(301);
        view.hide();
        view.show();
        // The refresh calls the shared path twice, which fits the one path serving both the friend
        // rows and the mode 2 group rows.
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kFriendMailList), loads + 2, 3000);
    }
};

QTEST_MAIN(TestFriendList)
#include "test_friend_list.moc"
