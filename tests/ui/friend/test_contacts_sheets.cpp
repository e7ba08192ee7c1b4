// The contacts sheets against the real store and the local server: adding a
// friend (trimmed keyword, results kept on failure, one busy flag, a toast
// that outlives the sheet), the profile card (its lines, the channel row,
// failures, closing mid-load, its buttons) and group creation (the count,
// late preselection, no id, a refusal kept, closing mid-creation), and the
// entry points that present them.

#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "services/store/feed_store.h"
#include "services/store/navigation.h"
#include "services/store/user_profile_loader.h"
#include "support/contacts_fixture.h"
#include "support/fake_pane_sheet_opener.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "support/toast_recorder.h"
#include "views/chat/chat_list_view.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheets.h"
#include "views/friend/friend_filter_model.h"
#include "views/friend/sheets/add_friend_sheet.h"
#include "views/friend/sheets/contacts_sheets.h"
#include "views/friend/sheets/create_group_sheet.h"
#include "views/friend/sheets/thumbnail_strip.h"
#include "views/friend/sheets/user_detail_sheet.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

// Builds a server path: route("/user/search2") gives "/myzorq/user/search2.zorq_x", the form the
// fixture's request counts and replies are keyed by.
QString route(const char* path) {
    return QStringLiteral("/myzorq") + QLatin1StringView(path) + QStringLiteral(".zorq_x");
}

const QString kSearch = route("/user/search2");
const QString kApply = route("/chat/friendApply");
const QString kInfo = route("/user/info");
const QString kCreate = route("/chat/createGroup");
// Unlike the paths above, this one is written out in full without the ".zorq_x" ending that route
// adds.
const QString kSheetsMailList = QStringLiteral("/myzorq/chat/mailList");

} // namespace

// Each test builds its own signed-in AppState against the shared fixture's local server and drives
// one sheet through its public accessors, checking both the widgets and what reached the server.
class TestContactsSheets : public QObject {
    Q_OBJECT

    StoreFixture f;
    // Filled once in initTestCase by addContactsSheets; only the entry-point test reads it,
    // through its userDetail factory.
    PaneSheets m_sheets;

    // The login runs to completion through runTask before returning, so every test starts signed
    // in as the demo user. The toast duration is raised to 30 seconds on the options before the
    // state is built.
    std::unique_ptr<AppState> store() {
        AppStateOptions options = f.options();
        options.timings.toastDuration = std::chrono::seconds(30);
        auto s = std::make_unique<AppState>(options);
        runTask(s->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        return s;
    }

    // The sheet on screen and active, with the results for `keyword`.
    static void showSearchFor(AddFriendSheet& sheet, const QString& keyword) {
        // QVERIFY inside this static helper can only return from the helper, so its callers check
        // QTest::currentTestFailed() right after calling it and stop there.
        sheet.show();
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        sheet.keywordField()->setText(keyword);
        // The search is awaited to the end, so results and tip are settled when the helper
        // returns.
        runTask(sheet.search());
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(f.start());
        // Registers the contacts sheets' factories into m_sheets once for the whole run.
        addContactsSheets(m_sheets);
    }
    // Resets the fixture before each test, which the exact call counts checked below (such as a
    // count of 1) depend on.
    void init() { f.reset(); }

    // --- Add friend -------------------------------------------------------------

    void theKeywordGoesOutTrimmed_data() {
        // Whether the search button is enabled, and the exact query sent, for what was typed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QByteArray>("query");
        // The expected query holds the percent-encoded keyword with no encoded spaces, so the
        // spaces around it are trimmed before sending.
        QTest::newRow("spaces around") << QStringLiteral("  赵敏 ") << true
                                       << QByteArray("pageNumber=1&searchName=%E8%B5%B5%E6%95%8F");
        // Spaces alone count as empty: the button stays disabled and no query is expected.
        QTest::newRow("only spaces") << QStringLiteral("   ") << false << QByteArray();
    }

    void theKeywordGoesOutTrimmed() {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QFETCH(QByteArray, query);
        auto s = store();
        AddFriendSheet sheet(*s);
        sheet.show();
        QCOMPARE(sheet.greetField()->text(), QStringLiteral("你好，想加你为好友"));
        sheet.keywordField()->setText(typed);
        // The button's state follows the trimmed text as soon as it is set.
        QCOMPARE(sheet.searchButton()->isEnabled(), enabled);
        // Return in the field searches nothing.
        QTest::keyClick(sheet.keywordField(), Qt::Key_Return);
        // qWaitFor returns false on timeout, so this asserts no search request arrived within 100
        // ms of pressing Return.
        QVERIFY(!QTest::qWaitFor([&] { return f.http.callCount(kSearch) > 0; }, 100));
        // search() is called directly even when the button is disabled; the zero count expected
        // then shows search() checks the keyword itself rather than relying on the button.
        runTask(sheet.search());
        QCOMPARE(f.http.callCount(kSearch), enabled ? 1 : 0);
        if (enabled) {
            QCOMPARE(f.http.requests(kSearch).first().query, query);
            QCOMPARE(sheet.results().size(), 1);
            QCOMPARE(sheet.tip(), std::nullopt);
        }
        // unnamedControls lists controls without an accessible name; none are allowed.
        QCOMPARE(unnamedControls(&sheet), QStringList{});
    }

    // A search with no match shows the "not found" tip and no rows; a later failure reports the
    // server's text but leaves the previous results in place.
    void nobodyFoundThenAFailureKeepsTheResults() {
        auto s = store();
        AddFriendSheet sheet(*s);
        sheet.show();
        sheet.keywordField()->setText(QStringLiteral("nobody-here"));
        runTask(sheet.search());
        QCOMPARE(sheet.tip(), std::optional<QString>("未找到用户"));
        QCOMPARE(sheet.shownResultCount(), 0);

        sheet.keywordField()->setText(QStringLiteral("o"));
        runTask(sheet.search());
        // A search that finds users clears the earlier tip.
        QCOMPARE(sheet.tip(), std::nullopt);
        const qsizetype found = sheet.results().size();
        QVERIFY(found >= 2);

        // From here every search gets a failure reply carrying this message.
        f.http.setReply(kSearch, Reply::failure(QStringLiteral("搜索太频繁")));
        sheet.keywordField()->setText(QStringLiteral("amy"));
        runTask(sheet.search());
        QCOMPARE(sheet.tip(), std::optional<QString>("搜索太频繁"));
        // Both the result list and the shown rows keep the count from the last successful search.
        QCOMPARE(sheet.results().size(), found);
        QCOMPARE(sheet.shownResultCount(), found);
        // The failure stays in the sheet's tip and is not raised as an account error.
        QVERIFY(s->account()->errorMessage().isEmpty());
    }

    // While one request runs, a single busy flag disables the search button and every row's add
    // button, yet both text fields stay editable.
    void oneBusyFlagHoldsEveryButtonButNoField() {
        auto s = store();
        ToastRecorder toasts(*s);
        AddFriendSheet sheet(*s);
        sheet.show();
        sheet.keywordField()->setText(QStringLiteral("赵敏"));
        runTask(sheet.search());
        QVERIFY(sheet.addButton(0)->isEnabled());
        // Delays the first friend-apply reply by 400 ms so the busy state can be seen before it
        // ends.
        f.http.delayNth(kApply, 1, 400);
        // With the greeting cleared, the body below carries an empty greet field rather than
        // omitting it.
        sheet.greetField()->clear();
        QTest::mouseClick(sheet.addButton(0), Qt::LeftButton);
        QVERIFY(sheet.busy());
        QVERIFY(!sheet.searchButton()->isEnabled());
        QVERIFY(!sheet.addButton(0)->isEnabled());
        QVERIFY(sheet.keywordField()->isEnabled() && sheet.greetField()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.busy(), 5000);
        QCOMPARE(sheet.tip(), std::optional<QString>("已发送好友申请"));
        QVERIFY(sheet.addButton(0)->isEnabled());
        // The body goes out as form fields; touid 10020 is the user the keyword found.
        QCOMPARE(f.http.requests(kApply).first().body,
                 QByteArray("friendperm=2&greet=&touid=10020"));
        QTRY_COMPARE_WITH_TIMEOUT(toasts.shown, QStringList{"已发送好友申请"}, 2000);
        // The row stays and can ask again.
        QCOMPARE(sheet.shownResultCount(), 1);
    }

    // A result's "添加" is in the accessibility tree under the sheet, named
    // after its user, and pressing it there sends the request; Tab reaches
    // it too.
    void addIsReachableFromTheTreeAndTheKeyboard() {
        // The add button is found by walking the sheet's accessibility tree for a push button
        // named after the result's user, then pressed through its action interface.
        auto s = store();
        AddFriendSheet sheet(*s);
        showSearchFor(sheet, QStringLiteral("赵敏"));
        if (QTest::currentTestFailed()) return;
        QCOMPARE(sheet.results().size(), 1);
        QAccessibleInterface* add = nullptr;
        for (QAccessibleInterface* node :
             accessibleNodes(QAccessible::queryAccessibleInterface(&sheet)))
            if (node->role() == QAccessible::PushButton &&
                node->text(QAccessible::Name) == QStringLiteral("添加 赵敏"))
                add = node;
        QVERIFY(add);
        QVERIFY(add->actionInterface());
        add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // applies() is the server side's record of friend requests, so this waits for the request
        // to actually arrive.
        QTRY_COMPARE_WITH_TIMEOUT(f.world->applies().size(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.busy(), 5000);

        // From the greeting the next Tab is on the row's "添加".
        sheet.greetField()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(sheet.greetField()->hasFocus());
        QTest::keyClick(sheet.greetField(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), sheet.addButton(0));
        QTest::keyClick(sheet.addButton(0), Qt::Key_Space);
        // Space on the focused button sends a second request, making two in all.
        QTRY_COMPARE_WITH_TIMEOUT(f.world->applies().size(), 2, 5000);
    }

    // Pressed from the keyboard, "添加" is disabled while its request runs:
    // the keyboard waits on its row, not on the sheet's "关闭", and is back
    // on the button when the request has ended.
    void theKeyboardStaysOnTheRowWhileAddIsBusy() {
        auto s = store();
        AddFriendSheet sheet(*s);
        showSearchFor(sheet, QStringLiteral("赵敏"));
        if (QTest::currentTestFailed()) return;
        QCOMPARE(sheet.shownResultCount(), 1);
        // A row laid into the shown list shows on the next turn.
        QTRY_VERIFY(sheet.addButton(0)->isVisible());
        sheet.greetField()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(sheet.greetField()->hasFocus());
        QTest::keyClick(sheet.greetField(), Qt::Key_Tab);
        QPushButton* add = sheet.addButton(0);
        QCOMPARE(QApplication::focusWidget(), add);

        QTest::keyClick(add, Qt::Key_Space);
        QVERIFY(sheet.busy());
        // Disabling the focused button would otherwise push focus onward; the checks below show it
        // lands on the row itself.
        QVERIFY(!add->isEnabled());
        QVERIFY(QApplication::focusWidget() != sheet.closeButton());
        // The row widget holding the button takes the focus while it is disabled; its accessible
        // name is the user's name.
        QCOMPARE(QApplication::focusWidget(), add->parentWidget());
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("赵敏"));
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.busy(), 5000);
        QCOMPARE(sheet.tip(), std::optional<QString>("已发送好友申请"));
        // Once the request ends and the button is enabled again, focus returns to it.
        QCOMPARE(QApplication::focusWidget(), add);
    }

    // Deleting the sheet while its friend request is in flight does not cancel it: the server
    // still receives one request and the toast still appears.
    void aRequestOutlivingItsSheetStillToasts() {
        auto s = store();
        ToastRecorder toasts(*s);
        auto* sheet = new AddFriendSheet(*s);
        sheet->show();
        sheet->keywordField()->setText(QStringLiteral("赵敏"));
        runTask(sheet->search());
        // Delays the first reply by 300 ms so the delete below happens while the request is
        // pending.
        f.http.delayNth(kApply, 1, 300);
        QTest::mouseClick(sheet->addButton(0), Qt::LeftButton);
        delete sheet;
        QTRY_COMPARE_WITH_TIMEOUT(toasts.shown, QStringList{"已发送好友申请"}, 3000);
        QCOMPARE(f.world->applies().size(), 1);
        // The greeting field was left untouched, so the default greeting is what gets sent.
        QCOMPARE(f.world->applies().first().greet, QStringLiteral("你好，想加你为好友"));
    }

    // --- Profile ----------------------------------------------------------------

    void theCardShowsTheProfile_data() {
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("channels");
        // For 10008 a remark shows as the name and the nickname moves to its own line.
        QTest::newRow("a remark over the nick") << qint64(10008) << "老板"
                                                << "昵称：张伟"
                                                << "Kivo号：zhangwei" << false;
        // For 10003 there is no separate nickname line, and the channel row is shown.
        QTest::newRow("a channel author")
            << qint64(10003) << "韩梅梅" << QString() << "Kivo号：hanmeimei" << true;
    }

    void theCardShowsTheProfile() {
        QFETCH(qint64, uid);
        QFETCH(QString, name);
        QFETCH(QString, nickname);
        QFETCH(QString, login);
        QFETCH(bool, channels);
        auto s = store();
        // Pictures come from the test server.
        UserDefaults::setValue(QStringLiteral("kivo.resTarget"), f.http.baseUrl().toString());
        // The target's name is only a placeholder; the expected name comes from the loaded
        // profile. The spinner is up from construction, before the sheet is shown.
        UserDetailSheet sheet(*s, UserDetailTarget{uid, QStringLiteral("旧名"), std::nullopt});
        QVERIFY(sheet.showsSpinner());
        sheet.show();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.loader()->loading(), 5000);
        QVERIFY(!sheet.showsSpinner());
        QCOMPARE(sheet.nameLabel()->text(), name);
        QCOMPARE(sheet.nicknameLabel()->isVisibleTo(&sheet), !nickname.isEmpty());
        if (!nickname.isEmpty()) QCOMPARE(sheet.nicknameLabel()->text(), nickname);
        QCOMPARE(sheet.loginLabel()->text(), login);
        QCOMPARE(sheet.channelsRow()->isVisibleTo(&sheet), channels);
        QCOMPARE(sheet.tipLabel()->isVisibleTo(&sheet), false);
        // The name label must render plain text, so rich-text markup in a name is shown as typed.
        QCOMPARE(sheet.nameLabel()->textFormat(), Qt::PlainText);
        if (channels) {
            // A channel author's row lists four thumbnail URLs, and all four must finish loading.
            QCOMPARE(sheet.channelThumbs()->urls().size(), 4);
            QTRY_COMPARE_WITH_TIMEOUT(sheet.channelThumbs()->loadedCount(), 4, 5000);
        }
        QCOMPARE(unnamedControls(&sheet), QStringList{});
    }

    // When the profile fails to load, the card falls back to the target's uid: uid 777 with no
    // name gives "用户777" and "Kivo号：777", with the server's text shown as the tip.
    void aFailedProfileShowsTheTargetAndTheText() {
        auto s = store();
        f.http.setReply(kInfo, Reply::failure(QStringLiteral("用户不存在")));
        UserDetailSheet sheet(*s, UserDetailTarget{777, std::nullopt, std::nullopt});
        sheet.show();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.loader()->loading(), 5000);
        QCOMPARE(sheet.nameLabel()->text(), QStringLiteral("用户777"));
        QCOMPARE(sheet.loginLabel()->text(), QStringLiteral("Kivo号：777"));
        QCOMPARE(sheet.tipLabel()->text(), QStringLiteral("用户不存在"));
        QVERIFY(sheet.tipLabel()->isVisibleTo(&sheet));
        // The moments row stays available after a failure, while the channel row stays hidden.
        QVERIFY(sheet.momentsRow()->isVisibleTo(&sheet));
        QVERIFY(!sheet.channelsRow()->isVisibleTo(&sheet));
        QVERIFY(s->account()->errorMessage().isEmpty());
    }

    // Deleting the sheet while its profile request is held for 300 ms stops the load: no user feed
    // request follows within 700 ms.
    void closingMidLoadEndsTheLoad() {
        auto s = store();
        f.http.delayNth(kInfo, 1, 300);
        auto* sheet = new UserDetailSheet(*s, UserDetailTarget{10002, {}, {}});
        sheet->show();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kInfo), 1, 3000);
        delete sheet;
        QVERIFY(!QTest::qWaitFor([&] { return f.http.callCount(route("/moments/userFeed")) > 0; },
                                 700));
    }

    void theButtonsLeadOnAndClose_data() {
        // Which button gets clicked, and the tab the navigation must land on afterwards.
        QTest::addColumn<int>("which"); // 0 chat, 1 moments, 2 channels
        QTest::addColumn<int>("tab");
        QTest::newRow("发消息 to a non-friend") << 0 << int(Navigation::Tab::chat);
        QTest::newRow("生活录") << 1 << int(Navigation::Tab::moments);
        QTest::newRow("视频号") << 2 << int(Navigation::Tab::channels);
    }

    void theButtonsLeadOnAndClose() {
        QFETCH(int, which);
        QFETCH(int, tab);
        auto s = store();
        // Starting on the friends tab makes the tab change checkable for every row, including
        // chat.
        s->navigation()->setSelectedTab(Navigation::Tab::friends);
        auto* sheet = new UserDetailSheet(*s, UserDetailTarget{10020, QStringLiteral("赵"), {}});
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        // With WA_DeleteOnClose set, the guard becomes null once the sheet has closed and been
        // deleted.
        QPointer<UserDetailSheet> guard(sheet);
        sheet->show();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->loader()->loading(), 5000);
        // The moments and channels rows are push buttons themselves, so all three can be clicked
        // alike.
        QPushButton* button = which == 0   ? sheet->chatButton()
                              : which == 1 ? sheet->momentsRow()
                                           : sheet->channelsRow();
        button->click();
        QCOMPARE(int(s->navigation()->selectedTab()), tab);
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 3000);
        // For chat, the actChat request goes to the server for uid 10020 and the selected session
        // ends up as that conversation.
        if (which == 0) {
            // The sheet closes as the request leaves; the server may see it a little later.
            QTRY_VERIFY_WITH_TIMEOUT(
                !f.http.requests(QStringLiteral("/myzorq/chat/actChat")).isEmpty(), 5000);
            QCOMPARE(f.http.requests(QStringLiteral("/myzorq/chat/actChat")).first().query,
                     QByteArray("touid=10020"));
            QTRY_COMPARE_WITH_TIMEOUT(
                s->conversation()->selectedSession().value_or(ChatSession()).bizid.value_or(0),
                10020, 5000);
        }
        // For moments, the feed store's focus uid is set to the profile's user.
        if (which == 1) QCOMPARE(s->feeds()->momentsFocusUid(), std::optional<qint64>(10020));
    }

    // --- Group creation -----------------------------------------------------------

    void theCountFollowsTheTicksThroughASearch() {
        // The create button's count follows the ticked contacts, and ticks survive the list being
        // filtered by a search.
        auto s = store();
        CreateGroupSheet sheet(*s);
        sheet.show();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.prepared(), 3000);
        QCOMPARE(sheet.createButton()->text(), QStringLiteral("创建(0)"));
        QVERIFY(!sheet.createButton()->isEnabled());
        // Ticking row 0 of the unfiltered list selects 10002, as the final selection below shows.
        sheet.toggleRow(0);
        QCOMPARE(sheet.createButton()->text(), QStringLiteral("创建(1)"));
        QVERIFY(sheet.createButton()->isEnabled());
        sheet.searchField()->setText(QStringLiteral("王"));
        // Filtering to "王" leaves one row; ticking it twice returns the count to 1, leaving only
        // the first tick.
        QCOMPARE(sheet.rows()->rowCount(), 1);
        sheet.toggleRow(0);
        QCOMPARE(sheet.createButton()->text(), QStringLiteral("创建(2)"));
        sheet.toggleRow(0);
        QCOMPARE(sheet.createButton()->text(), QStringLiteral("创建(1)"));
        QCOMPARE(sheet.selected(), QSet<qint64>{10002});
        QCOMPARE(unnamedControls(&sheet), QStringList{});
    }

    // Preselected ids given before the contacts have loaded are applied once they arrive,
    // including an id that has no row.
    void aLatePreselectionWaitsForTheContacts() {
        auto s = store();
        // As before the first contacts load.
        s->contacts()->signOut();
        QVERIFY(s->contacts()->friends()->isEmpty());
        // Targets the next mail-list call by its number, callCount + 1, and delays it 200 ms so
        // the sheet is seen unprepared first.
        f.http.delayNth(kSheetsMailList, f.http.callCount(kSheetsMailList) + 1, 200);
        CreateGroupSheet sheet(*s, {10002, 10020});
        sheet.show();
        QVERIFY(!sheet.prepared());
        // Until the contacts are prepared, the count ignores the preselected ids.
        QCOMPARE(sheet.createButton()->text(), QStringLiteral("创建(0)"));
        QTRY_VERIFY_WITH_TIMEOUT(sheet.prepared(), 5000);
        QVERIFY(!s->contacts()->friends()->isEmpty());
        // A preselected stranger has no row but counts.
        QCOMPARE(sheet.createButton()->text(), QStringLiteral("创建(2)"));
        QVERIFY(sheet.createButton()->isEnabled());
        runTask(sheet.create());
        // Both preselected ids go out in the given order, joined by commas.
        QCOMPARE(f.http.requests(kCreate).first().param(QStringLiteral("uidList")),
                 QStringLiteral("10002,10020"));
        // No name was typed, and the request carries "李雷", the name of user 10002.
        QCOMPARE(f.http.requests(kCreate).first().param(QStringLiteral("name")),
                 QStringLiteral("李雷"));
    }

    void outcomesOfACreation_data() {
        // 0 uses the server's default reply with a group id, 1 a bare success with no id, and 2 a
        // refusal.
        QTest::addColumn<int>("answer"); // 0 group id, 1 no id, 2 refused
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("tip");
        QTest::newRow("a group id") << 0 << true << QString();
        QTest::newRow("no group id") << 1 << true << QStringLiteral("创建成功，请在群聊列表中查看");
        QTest::newRow("refused") << 2 << false << QStringLiteral("人数超限");
    }

    void outcomesOfACreation() {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QString, tip);
        auto s = store();
        ToastRecorder toasts(*s);
        if (answer == 1) f.http.setReply(kCreate, Reply::success());
        if (answer == 2) f.http.setReply(kCreate, Reply::failure(QStringLiteral("人数超限")));
        CreateGroupSheet sheet(*s, {10002});
        // finished is counted to tell whether the sheet closed itself.
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.show();
        QTRY_VERIFY_WITH_TIMEOUT(sheet.prepared(), 3000);
        // The name has spaces around it; the request gets the trimmed name, while a refusal leaves
        // the field as typed.
        sheet.nameField()->setText(QStringLiteral("  周末  "));
        // The task is kept but not awaited, so the in-flight button text and disabled state can be
        // checked before the reply.
        auto creating = sheet.create();
        QCOMPARE(sheet.createButton()->text(), QStringLiteral("创建中…"));
        QVERIFY(!sheet.createButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.busy(), 5000);
        QCOMPARE(f.http.requests(kCreate).first().param(QStringLiteral("name")),
                 QStringLiteral("周末"));
        QCOMPARE(finished.count(), closes ? 1 : 0);
        QCOMPARE(sheet.tip().value_or(QString()), tip);
        // With a group id, the new group becomes the selected conversation.
        if (answer == 0)
            QTRY_COMPARE_WITH_TIMEOUT(
                s->conversation()->selectedSession().value_or(ChatSession()).bizid.value_or(0),
                fakezorq::DemoWorld::kFirstCreatedGroupId, 5000);
        // Without an id the sheet still closes, and a toast points to the group list.
        if (answer == 1)
            QTRY_COMPARE_WITH_TIMEOUT(toasts.shown, QStringList{"创建成功，请在群聊列表中查看"},
                                      2000);
        // A refusal keeps the sheet open, with its selection, name and enabled button left as they
        // were.
        if (answer == 2) {
            // Kept for another try.
            QCOMPARE(sheet.selected(), QSet<qint64>{10002});
            QCOMPARE(sheet.nameField()->text(), QStringLiteral("  周末  "));
            QCOMPARE(sheet.createButton()->text(), QStringLiteral("创建(1)"));
            QVERIFY(sheet.createButton()->isEnabled());
        }
        // None of the outcomes sets the account's error message.
        QVERIFY(s->account()->errorMessage().isEmpty());
    }

    // Deleting the sheet after its create request has left does not stop the new group from being
    // selected once the reply arrives.
    void closingMidCreationStillOpensTheGroup() {
        auto s = store();
        auto* sheet = new CreateGroupSheet(*s, {10002, 10006});
        sheet->show();
        QTRY_VERIFY_WITH_TIMEOUT(sheet->prepared(), 3000);
        // Holds the first create reply for 300 ms, so the sheet can be deleted while waiting for
        // it.
        f.http.delayNth(kCreate, 1, 300);
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kCreate), 1, 3000);
        delete sheet;
        QTRY_VERIFY_WITH_TIMEOUT(s->conversation()->selectedSession(), 5000);
        QCOMPARE(s->conversation()->selectedSession()->bizid.value_or(0),
                 fakezorq::DemoWorld::kFirstCreatedGroupId);
    }

    // --- Entry points ---------------------------------------------------------------

    void everyEntryPointPresentsItsSheet() {
        auto s = store();
        ChatListView list(*s, chatListContactSheets());
        list.show();
        list.setShowAddFriend(true);
        // Showing add-friend is confirmed with QTRY, while create-group is checked right away.
        QTRY_VERIFY_WITH_TIMEOUT(list.showAddFriend(), 1000);
        list.setShowAddFriend(false);
        list.setShowCreateGroup(true);
        QVERIFY(list.showCreateGroup());
        list.setShowCreateGroup(false);

        QVERIFY(m_sheets.userDetail);
        MessagePaneState pane;
        FakePaneSheetOpener opened;
        QWidget host;
        // The pane factory gets its scope from the signed-in state, a pane state, a fake opener
        // and a host widget, and must return a profile sheet.
        std::unique_ptr<QDialog> sheet(
            m_sheets.userDetail(PaneSheetScope{*s, pane, opened, &host},
                                UserDetailTarget{10002, QStringLiteral("李雷"), std::nullopt}));
        QVERIFY(qobject_cast<UserDetailSheet*>(sheet.get()));

        // The chat information sheet's two: the peer's profile, and a group
        // with the peer ticked.
        std::unique_ptr<QDialog> peer(makeUserDetailSheet(*s, {10002, {}, {}}, &host));
        QVERIFY(qobject_cast<UserDetailSheet*>(peer.get()));
        // The group sheet made with the peer preselected counts that peer once it is prepared.
        std::unique_ptr<QDialog> group(makeCreateGroupSheet(*s, {10002}, &host));
        auto* creation = qobject_cast<CreateGroupSheet*>(group.get());
        QVERIFY(creation);
        creation->show();
        QTRY_VERIFY_WITH_TIMEOUT(creation->prepared(), 3000);
        QCOMPARE(creation->createButton()->text(), QStringLiteral("创建(1)"));
    }
};

// QTEST_MAIN supplies main(), which creates the application and runs each private slot in turn
// with init before it.
QTEST_MAIN(TestContactsSheets)
#include "test_contacts_sheets.moc"
