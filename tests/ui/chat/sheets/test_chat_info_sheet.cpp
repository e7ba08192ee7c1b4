/*
 * Exercises ChatInfoSheet, the per-chat settings dialog, against a logged-in store and the
 * fixture's scripted HTTP double. Each test connects, waits for the friend list, then builds the
 * sheet from four stores plus a snapshot of one session row. The switches start from the row's
 * flags, the local fold pref and a sessionSetting request sent on open. Every click sends at most
 * one request, and its parameters are checked through the recorded requests. Replies can be
 * overridden per route, delayed or made to fail, to check error messages, toasts, switches that
 * stay as flipped, and a sheet deleted with a request pending.
 */
#include "services/store/account_store.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
#include "settings/local_prefs.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "views/chat/sheets/chat_history_search_sheet.h"
#include "views/chat/sheets/chat_info_sheet.h"
#include "views/chat/sheets/remark_editor_sheet.h"
#include "views/common/toggle_switch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using fakezorq::Reply;

namespace {
// Fixture ids: the one-to-one chat's session, the group chat's session, and the peer's user id,
// which the sheet sends as frienduid.
constexpr qint64 kChatWithLilei = 101;
constexpr qint64 kTeamChat = 102;
constexpr qint64 kChatInfoLilei = 10002;

// Builds both forms of a route, with and without the suffix, so a reply override works whichever
// form the client calls. chatInfoRoute takes the suffixed form, and the counts and request lookups
// read only that one.
QStringList chatInfoBoth(const char* path) {
    const QString bare = QStringLiteral("/myzorq") + QLatin1StringView(path);
    return {bare + QStringLiteral(".zorq_x"), bare};
}

QString chatInfoRoute(const char* path) {
    return chatInfoBoth(path).first();
}

// Types text as the user would: one key press carrying the whole text, so
// the field reports it as an edit.
void infoTypeText(QWidget* field, const QString& text) {
    // Sends one key press carrying the whole text, so the field treats it as typed input and emits
    // textEdited.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
}
} // namespace

// Each slot gets a fresh store from connected() and reads the outgoing traffic through f.http.
class TestChatInfoSheet : public QObject {
    Q_OBJECT
    test::StoreFixture f;

    // Logs in and waits for the websocket and for a non-empty friend list, so the peer's friend
    // row can be looked up. Returns null on either five-second timeout.
    std::unique_ptr<AppState> connected() {
        auto store = f.makeStore();
        test::runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        if (!QTest::qWaitFor([&] { return store->contacts()->friends()->rowCount() > 0; }, 5000))
            return nullptr;
        return store;
    }

    // The brace order must match ChatInfoSheet::Stores: sessions, contacts, conversation, account.
    static ChatInfoSheet::Stores storesOf(AppState& store) {
        return {store.sessions(), store.contacts(), store.conversation(), store.account()};
    }

    static ChatSession rowOf(AppState& store, qint64 id) {
        return *store.sessions()->list()->find(id);
    }

    // Edits a copy and writes it back through update. Writing back through the list is how an open
    // sheet sees the change (see theCardsFollowTheRow...).
    static void setRow(AppState& store, qint64 id, const std::function<void(ChatSession&)>& edit) {
        ChatSession row = rowOf(store, id);
        edit(row);
        store.sessions()->list()->update(row);
    }

    // Overrides both forms of the sessionSetting route that the sheet queries on open.
    void setReminderReply(const Reply& reply) {
        for (const QString& path : chatInfoBoth("/chat/sessionSetting"))
            f.http.setReply(path, reply);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // sessionremindflag 2 reads as off and 1 as on. A reply without that field, or an HTTP 500,
    // leaves the reminder on. A msgfreeflag or topflag of 1 means muted or pinned, and 2 or 0
    // means not. The fold row shows only when muted, while the fold switch follows the local pref
    // even when hidden.
    void switchesStartFromTheRowAndTheReminder_data() {
        QTest::addColumn<qint64>("msgfreeflag");
        QTest::addColumn<qint64>("topflag");
        QTest::addColumn<bool>("foldedLocally");
        QTest::addColumn<QString>("reminder"); // "on", "off", "missing", "fail"
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<bool>("remindOn");
        QTest::newRow("muted, folded, pinned, reminder off")
            << qint64(1) << qint64(1) << true << "off" << true << true << false;
        QTest::newRow("not muted: fold hidden")
            << qint64(2) << qint64(2) << true << "on" << false << false << true;
        QTest::newRow("unknown flags")
            << qint64(0) << qint64(0) << false << "missing" << false << false << true;
        QTest::newRow("reminder unreadable")
            << qint64(1) << qint64(2) << false << "fail" << true << false << true;
    }
    void switchesStartFromTheRowAndTheReminder() {
        QFETCH(qint64, msgfreeflag);
        QFETCH(qint64, topflag);
        QFETCH(bool, foldedLocally);
        QFETCH(QString, reminder);
        QFETCH(bool, muted);
        QFETCH(bool, pinned);
        QFETCH(bool, remindOn);
        auto store = connected();
        QVERIFY(store);
        setRow(*store, kChatWithLilei, [&](ChatSession& row) {
            row.msgfreeflag = msgfreeflag;
            row.topflag = topflag;
        });
        LocalPrefs::setChatFolded(kChatWithLilei, foldedLocally);
        if (reminder == u"off")
            setReminderReply(Reply::success(QJsonObject{{"sessionremindflag", 2}}));
        else if (reminder == u"on")
            setReminderReply(Reply::success(QJsonObject{{"sessionremindflag", 1}}));
        else if (reminder == u"missing")
            setReminderReply(Reply::success(QJsonObject{{"chatbg", "x"}}));
        else
            setReminderReply(Reply::raw(500, "down"));

        ChatInfoSheet sheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        sheet.show();
        // Until the answer arrives the reminder shows on.
        QVERIFY(sheet.remindSwitch()->isChecked());
        QCOMPARE(sheet.muteSwitch()->isChecked(), muted);
        QCOMPARE(sheet.pinSwitch()->isChecked(), pinned);
        QCOMPARE(sheet.foldRow()->isVisible(), muted);
        QCOMPARE(sheet.foldSwitch()->isChecked(), foldedLocally);
        // Exactly one sessionSetting request goes out on show. The switch then follows the answer,
        // and remindOn() mirrors the switch.
        QTRY_VERIFY_WITH_TIMEOUT(f.http.callCount(chatInfoRoute("/chat/sessionSetting")) == 1,
                                 5000);
        QTRY_COMPARE_WITH_TIMEOUT(sheet.remindSwitch()->isChecked(), remindOn, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(sheet.remindOn(), remindOn, 5000);
        // Even the 500 and missing-field cases leave no account error message.
        QVERIFY(store->account()->errorMessage().isEmpty());
        // The reminder query is keyed by the session id sent as chatlinkid.
        QCOMPARE(f.http.requests(chatInfoRoute("/chat/sessionSetting")).first().param("chatlinkid"),
                 QString::number(kChatWithLilei));
    }

    // After the store turns the reminder off through the server, a freshly built sheet reads it
    // back as off.
    void theReminderReadsWhatTheServerKeeps() {
        auto store = connected();
        QVERIFY(store);
        test::runTask(store->sessions()->setSessionRemind(kChatWithLilei, false));
        ChatInfoSheet sheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        sheet.show();
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.remindSwitch()->isChecked(), 5000);
    }

    // Waits for the opening sessionSetting call first, so later counts don't include it.
    void eachSwitchCallsItsStoreOperation() {
        auto store = connected();
        QVERIFY(store);
        ChatInfoSheet sheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        sheet.show();
        QTRY_VERIFY_WITH_TIMEOUT(f.http.callCount(chatInfoRoute("/chat/sessionSetting")) == 1,
                                 5000);

        // Muting updates the sheet's state and shows the fold row at once, before the push request
        // answers.
        sheet.muteSwitch()->click();
        QVERIFY(sheet.muted());
        QVERIFY(sheet.foldRow()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(chatInfoRoute("/friend/modifyFriendPush")), 1,
                                  5000);
        // The mute request carries the peer's uid and freeflag 1, and after the answer the row's
        // msgfreeflag becomes 1.
        const auto push = f.http.requests(chatInfoRoute("/friend/modifyFriendPush")).first();
        QCOMPARE(push.param("frienduid"), QString::number(kChatInfoLilei));
        QCOMPARE(push.param("freeflag"), QStringLiteral("1"));
        QTRY_COMPARE_WITH_TIMEOUT(rowOf(*store, kChatWithLilei).msgfreeflag, qint64(1), 5000);

        // Counting every recorded request, not one route, proves that the fold toggle stays local
        // and only writes LocalPrefs.
        const int requestsBeforeFold = int(f.http.requests().size());
        sheet.foldSwitch()->click();
        QVERIFY(LocalPrefs::foldedChatIds().contains(kChatWithLilei));
        QCOMPARE(int(f.http.requests().size()), requestsBeforeFold);

        // Pinning goes through the chat oper route and carries oper 21.
        sheet.pinSwitch()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(chatInfoRoute("/chat/oper")), 1, 5000);
        QCOMPARE(f.http.requests(chatInfoRoute("/chat/oper")).first().param("oper"),
                 QStringLiteral("21"));

        // The reminder starts on here, so the click turns it off and sends sessionremindflag 2 for
        // this chat.
        sheet.remindSwitch()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(chatInfoRoute("/chat/modifySessionSetting")), 1,
                                  5000);
        const auto remind = f.http.requests(chatInfoRoute("/chat/modifySessionSetting")).first();
        QCOMPARE(remind.param("sessionremindflag"), QStringLiteral("2"));
        QCOMPARE(remind.param("chatlinkid"), QString::number(kChatWithLilei));
    }

    // Unmuting hides the fold row immediately, but folded() stays true until the push request
    // answers. The fold then clears even though the server refused. The refusal text becomes the
    // account error, and the mute switch stays off.
    void mutingOffHidesTheFoldAtOnceAndClearsItOnAnswer() {
        auto store = connected();
        QVERIFY(store);
        setRow(*store, kChatWithLilei, [](ChatSession& row) { row.msgfreeflag = 1; });
        LocalPrefs::setChatFolded(kChatWithLilei, true);
        // The server refuses: the fold is still cleared once it answered.
        for (const QString& path : chatInfoBoth("/friend/modifyFriendPush"))
            f.http.setReply(path, Reply::failure(QStringLiteral("设置失败")));
        ChatInfoSheet sheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        sheet.show();
        QVERIFY(sheet.foldSwitch()->isChecked());
        sheet.muteSwitch()->click();
        QVERIFY(!sheet.foldRow()->isVisible());
        QVERIFY(sheet.folded());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.folded(), 5000);
        QVERIFY(!sheet.foldSwitch()->isChecked());
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("设置失败"));
        // The switch stays as the user flipped it.
        QVERIFY(!sheet.muteSwitch()->isChecked());
    }

    // A refused pin leaves both the switch and pinned() on, and the failure text becomes the
    // account error.
    void failedSwitchesStayAsFlipped() {
        auto store = connected();
        QVERIFY(store);
        for (const QString& path : chatInfoBoth("/chat/oper"))
            f.http.setReply(path, Reply::failure(QStringLiteral("置顶失败")));
        ChatInfoSheet sheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        sheet.show();
        sheet.pinSwitch()->click();
        QTRY_COMPARE_WITH_TIMEOUT(store->account()->errorMessage(), QStringLiteral("置顶失败"),
                                  5000);
        QVERIFY(sheet.pinSwitch()->isChecked());
        QVERIFY(sheet.pinned());
    }

    // A group session shows the group name in a disabled member cell and hides the add cell and
    // the extra card. Muting it goes to the group push route with the group id. The one-to-one
    // sheet built next shows the peer's name, an enabled member cell and the extra card.
    void aGroupShowsTheGroupAndNoFriendEntries() {
        auto store = connected();
        QVERIFY(store);
        ChatInfoSheet sheet(storesOf(*store), rowOf(*store, kTeamChat));
        sheet.show();
        QCOMPARE(sheet.memberCell()->accessibleName(), QStringLiteral("Kivo 体验群"));
        QVERIFY(sheet.memberTitle()->text().startsWith(QStringLiteral("Kivo")));
        QVERIFY(!sheet.memberCell()->isEnabled());
        QVERIFY(!sheet.addCell()->isVisible());
        QVERIFY(!sheet.extraCard()->isVisible());
        QVERIFY(sheet.searchEntry()->isVisible());
        QVERIFY(sheet.clearButton()->isVisible());
        sheet.muteSwitch()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(chatInfoRoute("/group/modifyGroupPush")), 1,
                                  5000);
        QCOMPARE(f.http.requests(chatInfoRoute("/group/modifyGroupPush")).first().param("groupid"),
                 QStringLiteral("20001"));

        ChatInfoSheet single(storesOf(*store), rowOf(*store, kChatWithLilei));
        single.show();
        QCOMPARE(single.memberTitle()->text(), QStringLiteral("李雷"));
        QVERIFY(single.memberCell()->isEnabled());
        QVERIFY(single.addCell()->isVisible());
        QVERIFY(single.extraCard()->isVisible());
        // Every control has a name.
        for (QAbstractButton* button : single.findChildren<QAbstractButton*>())
            QVERIFY2(!button->accessibleName().isEmpty() || !button->text().isEmpty(),
                     qPrintable(button->objectName()));
    }

    // The sheet follows edits to its row in the session list. When the list is emptied it falls
    // back to the row it was opened with: the title returns to the original name, and pin still
    // targets the original chat id.
    void theCardsFollowTheRowAndKeepTheOpenedOneWhenItLeaves() {
        auto store = connected();
        QVERIFY(store);
        ChatInfoSheet sheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        sheet.show();
        setRow(*store, kChatWithLilei, [](ChatSession& row) { row.name = QStringLiteral("小李"); });
        QCOMPARE(sheet.memberTitle()->text(), QStringLiteral("小李"));
        store->sessions()->clearLocalChatHistory();
        QCOMPARE(store->sessions()->list()->rowCount(), 0);
        QCOMPARE(sheet.memberTitle()->text(), QStringLiteral("李雷"));
        sheet.pinSwitch()->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(chatInfoRoute("/chat/oper")), 1, 5000);
        QCOMPARE(f.http.requests(chatInfoRoute("/chat/oper")).first().param("chatlinkid"),
                 QString::number(kChatWithLilei));
    }

    // Without Links, both cells only log that no sheet is registered. With Links, profile receives
    // the peer id and nickname, and createGroup receives the peer preselected.
    void partnerAndAddCellsOpenTheirHooks() {
        auto store = connected();
        QVERIFY(store);
        ChatInfoSheet sheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        sheet.show();
        {
            test::LogCapture log;
            sheet.memberCell()->click();
            sheet.addCell()->click();
            QVERIFY(log.contains(QStringLiteral("[chat] no sheet registered: UserDetailSheet")));
            QVERIFY(log.contains(QStringLiteral("[chat] no sheet registered: CreateGroupSheet")));
        }
        std::optional<UserDetailTarget> target;
        // Starts as {-1} so that the later empty list proves the hook ran with nobody chosen.
        QList<qint64> preselected{-1};
        ChatInfoSheet::Links links;
        // Each hook returns a new QDialog parented to the widget the sheet passes in.
        links.profile = [&](const UserDetailTarget& t, QWidget* parent) {
            target = t;
            return new QDialog(parent);
        };
        links.createGroup = [&](const QList<qint64>& uids, QWidget* parent) {
            preselected = uids;
            return new QDialog(parent);
        };
        ChatInfoSheet linked(storesOf(*store), rowOf(*store, kChatWithLilei), links);
        linked.show();
        linked.memberCell()->click();
        QVERIFY(target);
        QCOMPARE(target->id, kChatInfoLilei);
        QCOMPARE(target->nick, std::optional<QString>(QStringLiteral("李雷")));
        linked.addCell()->click();
        QCOMPARE(preselected, QList<qint64>{kChatInfoLilei});

        // Without a peer id: no profile, group creation with nobody chosen.
        setRow(*store, kChatWithLilei, [](ChatSession& row) { row.bizid.reset(); });
        target.reset();
        linked.memberCell()->click();
        QVERIFY(!target);
        linked.addCell()->click();
        QCOMPARE(preselected, QList<qint64>{});
    }

    // Draft source order: the friend's remark, else the row's name, else empty. remarkEditor()
    // turns null only after the editor has closed, so the checks poll it.
    void theRemarkDraftComesFromTheFriendElseTheRow() {
        auto store = connected();
        QVERIFY(store);
        ChatInfoSheet sheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        sheet.show();
        // No remark yet: the row's name.
        sheet.remarkEntry()->click();
        QVERIFY(sheet.remarkEditor());
        QCOMPARE(sheet.remarkDraft(), QStringLiteral("李雷"));
        QCOMPARE(sheet.remarkEditor()->field()->text(), QStringLiteral("李雷"));
        sheet.remarkEditor()->cancelButton()->click();
        QTRY_VERIFY(!sheet.remarkEditor());

        // A remark the server keeps comes back with the friend list.
        test::runTask(
            store->contacts()->updateFriendRemark(kChatInfoLilei, QStringLiteral("老李")));
        // The forced refresh reloads friends, so the remark kept on the server shows up in
        // contacts before the entry is opened again.
        test::runTask(store->contacts()->refreshContacts(true));
        QCOMPARE(store->contacts()->friends()->find(kChatInfoLilei)->remarkname,
                 std::optional<QString>(QStringLiteral("老李")));
        sheet.remarkEntry()->click();
        QCOMPARE(sheet.remarkDraft(), QStringLiteral("老李"));
        // What is typed stays with the sheet after a cancel.
        infoTypeText(sheet.remarkEditor()->field(), QStringLiteral("头"));
        sheet.remarkEditor()->cancelButton()->click();
        QCOMPARE(sheet.remarkDraft(), QStringLiteral("老李头"));
        QTRY_VERIFY(!sheet.remarkEditor());

        // Neither a remark nor a name: empty.
        test::runTask(store->contacts()->updateFriendRemark(kChatInfoLilei, QString()));
        setRow(*store, kChatWithLilei, [](ChatSession& row) { row.name.reset(); });
        sheet.remarkEntry()->click();
        QCOMPARE(sheet.remarkDraft(), QString());
    }

    // The saved text is trimmed, an all-space remark is sent as an empty remarkname, and a refusal
    // still closes the sheet with the error shown.
    void aSavedRemarkGoesToTheStoreAndClosesTheSheet_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("fails");
        QTest::newRow("trimmed") << "  小李 \n"
                                 << "小李" << false;
        QTest::newRow("empty passed on") << "   "
                                         << "" << false;
        QTest::newRow("refused") << "小李"
                                 << "小李" << true;
    }
    void aSavedRemarkGoesToTheStoreAndClosesTheSheet() {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(bool, fails);
        auto store = connected();
        QVERIFY(store);
        if (fails)
            for (const QString& path : chatInfoBoth("/friend/modifyRemarkname"))
                f.http.setReply(path, Reply::failure(QStringLiteral("备注失败")));
        // Held through QPointer because the final delete on a null target does nothing, so cleanup
        // works whether or not the sheet was destroyed after finishing.
        auto* sheet = new ChatInfoSheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        QPointer<ChatInfoSheet> guard(sheet);
        sheet->show();
        QSignalSpy finished(sheet, &QDialog::finished);
        sheet->remarkEntry()->click();
        sheet->remarkEditor()->field()->setText(typed);
        sheet->remarkEditor()->saveButton()->click();
        // The sheet finishes only after the store answers, so the wait also covers the refused
        // case.
        QVERIFY(finished.wait(5000));
        const auto requests = f.http.requests(chatInfoRoute("/friend/modifyRemarkname"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().param("remarkname"), sent);
        QCOMPARE(requests.first().param("frienduid"), QString::number(kChatInfoLilei));
        QCOMPARE(store->account()->errorMessage(), fails ? QStringLiteral("备注失败") : QString());
        delete guard.data();
    }

    // With no peer id, saveRemark sends no request and the sheet stays open.
    void aRemarkWithoutPeerIsDroppedAndTheSheetStays() {
        auto store = connected();
        QVERIFY(store);
        ChatSession row = rowOf(*store, kChatWithLilei);
        // bizid is cleared in both the list and the snapshot passed to the sheet, so neither
        // source has a peer.
        row.bizid.reset();
        store->sessions()->list()->update(row);
        ChatInfoSheet sheet(storesOf(*store), row);
        sheet.show();
        sheet.saveRemark(QStringLiteral("小李"));
        QVERIFY(sheet.isVisible());
        QCOMPARE(f.http.callCount(chatInfoRoute("/friend/modifyRemarkname")), 0);
    }

    void clearingAsksFirstThenClosesWhateverTheOutcome_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("cleared") << false;
        QTest::newRow("refused") << true;
    }
    // Clear asks first, and cancel closes the box with no request sent. Confirming sends oper 8
    // and finishes the sheet whether it succeeds or fails, with a failure's text as the account
    // error.
    void clearingAsksFirstThenClosesWhateverTheOutcome() {
        QFETCH(bool, fails);
        auto store = connected();
        QVERIFY(store);
        if (fails)
            for (const QString& path : chatInfoBoth("/chat/oper"))
                f.http.setReply(path, Reply::failure(QStringLiteral("清空失败")));
        ChatInfoSheet sheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        sheet.show();
        sheet.clearButton()->click();
        QMessageBox* box = sheet.clearConfirm();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("清空聊天记录？"));
        QCOMPARE(box->informativeText(),
                 QStringLiteral("将清空此会话的聊天记录，但不会删除会话本身"));
        // "取消" changes nothing.
        for (QAbstractButton* button : box->buttons())
            if (button->text() == u"取消") button->click();
        QTRY_VERIFY(!sheet.clearConfirm());
        QCOMPARE(f.http.callCount(chatInfoRoute("/chat/oper")), 0);
        QVERIFY(sheet.isVisible());

        sheet.clearButton()->click();
        // The spy is attached after the box reopens, so it counts only the finish caused by
        // confirming.
        QSignalSpy finished(&sheet, &QDialog::finished);
        for (QAbstractButton* button : sheet.clearConfirm()->buttons())
            if (button->text() == u"清空") button->click();
        QVERIFY(finished.wait(5000));
        QCOMPARE(f.http.requests(chatInfoRoute("/chat/oper")).first().param("oper"),
                 QStringLiteral("8"));
        QCOMPARE(store->account()->errorMessage(), fails ? QStringLiteral("清空失败") : QString());
    }

    // The report confirm box sends oper 99 through the oper route, shows a toast once answered,
    // and leaves the sheet open.
    void aReportLeavesTheSheetOpen() {
        auto store = connected();
        QVERIFY(store);
        ChatInfoSheet sheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        sheet.show();
        sheet.reportEntry()->click();
        QMessageBox* box = sheet.reportConfirm();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("投诉该聊天？"));
        QCOMPARE(box->informativeText(), QStringLiteral("我们会尽快核实处理"));
        for (QAbstractButton* button : box->buttons())
            if (button->text() == u"提交投诉") button->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(chatInfoRoute("/chat/oper")), 1, 5000);
        QCOMPARE(f.http.requests(chatInfoRoute("/chat/oper")).first().param("oper"),
                 QStringLiteral("99"));
        QTRY_COMPARE_WITH_TIMEOUT(store->account()->toastMessage(), QStringLiteral("已提交投诉"),
                                  5000);
        QVERIFY(sheet.isVisible());
    }

    // delayNth holds one push reply back by 200. Two quick mute clicks send two requests, and the
    // sheet is deleted before they answer. Both still complete, and the toast shows the store went
    // on handling the replies without the sheet.
    void aLateAnswerNeverTouchesAClosedSheet() {
        auto store = connected();
        QVERIFY(store);
        f.http.delayNth(chatInfoRoute("/friend/modifyFriendPush"), 1, 200);
        auto* sheet = new ChatInfoSheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        sheet->show();
        sheet->muteSwitch()->click();
        sheet->muteSwitch()->click();
        delete sheet;
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(chatInfoRoute("/friend/modifyFriendPush")), 2,
                                  5000);
        QTRY_VERIFY_WITH_TIMEOUT(!store->account()->toastMessage().isEmpty(), 5000);
    }

    // The history search opened from the info sheet starts with the empty-query prompt.
    void theSearchEntryOpensTheSearchForTheOpenedChat() {
        auto store = connected();
        QVERIFY(store);
        ChatInfoSheet sheet(storesOf(*store), rowOf(*store, kChatWithLilei));
        sheet.show();
        sheet.searchEntry()->click();
        QVERIFY(sheet.searchSheet());
        QCOMPARE(sheet.searchSheet()->resultStateText(),
                 QStringLiteral("输入关键词搜索当前已加载的聊天记录"));
    }
};

QTEST_MAIN(TestChatInfoSheet)
#include "test_chat_info_sheet.moc"
