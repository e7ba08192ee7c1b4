/*
 * Drives ChatHistorySearchSheet against a store that has logged in through StoreFixture. It checks
 * that a typed query filters the chat's already-loaded messages by text or sender, ignoring case
 * and trimming whitespace, with the newest first. It also checks that a message arriving later
 * joins the hits. Each search test logs in, waits for the websocket and the selected chat's first
 * page, then builds a sheet over the conversation and account stores, and init resets the fixture
 * before every slot. historySenderLabel and searchLoadedHistory are checked without a store, and
 * RemarkEditorSheet's trim, hand-back and cancel paths are tested on their own.
 */
#include "services/store/account_store.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/message_list_model.h"
#include "services/store/session_store.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "views/chat/sheets/chat_history_search.h"
#include "views/chat/sheets/chat_history_search_sheet.h"
#include "views/chat/sheets/remark_editor_sheet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

namespace {
// Session ids of the one-to-one chat and the group chat in the fixture's data. kSearchMe is the
// signed-in id that senderLabels compares against a message's uid and f.
constexpr qint64 kSearchChatWithLilei = 101;
constexpr qint64 kSearchTeamChat = 102;
constexpr qint64 kSearchMe = 10001;

// Types text as the user would: one key press carrying the whole text, so
// the field reports it as an edit.
void searchTypeText(QWidget* field, const QString& text) {
    // Key code 0 carrying text makes the field insert the text as user input and emit textEdited,
    // which setText does not. theRemarkEditorTrimsAndHandsBack needs that to see draftEdited fire.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
}
} // namespace

// Every slot builds its own store through openedOn and its own stack-allocated sheet, so only the
// fixture lives across tests.
class TestChatHistorySearchSheet : public QObject {
    Q_OBJECT
    test::StoreFixture f;

    // Returns a logged-in store with chatId selected and at least one message loaded. It returns
    // null if the websocket or the first page takes longer than five seconds, and callers QVERIFY
    // the result. find is dereferenced directly, so chatId must already be in the session list
    // once connected.
    std::unique_ptr<AppState> openedOn(qint64 chatId) {
        auto store = f.makeStore();
        test::runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        store->conversation()->selectSession(*store->sessions()->list()->find(chatId));
        if (!QTest::qWaitFor([&] { return store->conversation()->messages()->count() > 0; }, 5000))
            return nullptr;
        return store;
    }

    // Copies the session row that the sheet is built from, which may be a chat other than the
    // selected one (see anotherOpenChatFindsNothing).
    static ChatSession sessionOf(AppState& store, qint64 id) {
        return *store.sessions()->list()->find(id);
    }

    // Keeps the sheet's hit order, so a QStringList comparison checks the order as well as the
    // content.
    static QStringList texts(const ChatHistorySearchSheet& sheet) {
        QStringList out;
        for (const HistorySearchHit& hit : sheet.hits())
            out << hit.text;
        return out;
    }

private Q_SLOTS:
    // The fixture must start once for the whole run, and reset runs before every slot.
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    // The newest loaded message is number 30 and the first page doesn't reach number 1. So a
    // common phrase matches many rows, newest first, but never the oldest ones.
    void findsByTextNewestFirst() {
        auto store = openedOn(kSearchChatWithLilei);
        QVERIFY(store);
        ChatHistorySearchSheet sheet(*store->conversation(), *store->account(),
                                     sessionOf(*store, kSearchChatWithLilei));
        sheet.show();
        QCOMPARE(sheet.resultStateText(), QStringLiteral("输入关键词搜索当前已加载的聊天记录"));
        // A whitespace-only query counts as empty, so the sheet keeps the prompt text instead of
        // showing the no-match text.
        sheet.queryField()->setText(QStringLiteral("   "));
        QCOMPARE(sheet.resultStateText(), QStringLiteral("输入关键词搜索当前已加载的聊天记录"));
        // Surrounding spaces are trimmed before matching, and the list view's model row count
        // follows the hits.
        sheet.queryField()->setText(QStringLiteral("  30 条 "));
        QCOMPARE(texts(sheet), QStringList{QStringLiteral("第 30 条消息")});
        QCOMPARE(sheet.resultList()->model()->rowCount(), 1);
        sheet.queryField()->setText(QStringLiteral("条消息"));
        const QStringList found = texts(sheet);
        QVERIFY(found.size() > 3);
        QCOMPARE(found.first(), QStringLiteral("第 30 条消息"));
        QCOMPARE(found.at(1), QStringLiteral("第 29 条消息"));
        // Only what is loaded: the first messages are older than the page.
        QVERIFY(!found.contains(QStringLiteral("第 1 条消息")));
        // A query that matches nothing switches the state text to the no-match message.
        sheet.queryField()->setText(QStringLiteral("没有这句"));
        QCOMPARE(sheet.resultStateText(), QStringLiteral("无匹配结果"));
    }

    // In the group chat, an upper-case query matches mixed-case text, and a sender nickname
    // matches every message from that member.
    void findsBySenderAndIgnoresCase() {
        auto store = openedOn(kSearchTeamChat);
        QVERIFY(store);
        ChatHistorySearchSheet sheet(*store->conversation(), *store->account(),
                                     sessionOf(*store, kSearchTeamChat));
        sheet.queryField()->setText(QStringLiteral("KIVO"));
        QCOMPARE(texts(sheet), QStringList{QStringLiteral("欢迎加入 Kivo 体验群")});
        QCOMPARE(sheet.hits().first().sender, QStringLiteral("李雷"));
        // The hit's time is the message timestamp formatted as date and time down to seconds.
        QCOMPARE(sheet.hits().first().time, QStringLiteral("2024-05-01 08:00:00"));
        sheet.queryField()->setText(QStringLiteral("李雷"));
        QCOMPARE(sheet.hits().size(), 2); // the welcome and the video
        for (const HistorySearchHit& hit : sheet.hits())
            QCOMPARE(hit.sender, QStringLiteral("李雷"));
        // A message that arrives joins the hits.
        sheet.queryField()->setText(QStringLiteral("大家"));
        QCOMPARE(sheet.hits().size(), 1);
        // The sent text goes through the server and reaches the sheet through the message list, so
        // the count is polled and the new message becomes the first hit.
        store->conversation()->sendText(QStringLiteral("大家周末见"));
        QTRY_COMPARE_WITH_TIMEOUT(sheet.hits().size(), 2, 5000);
        QCOMPARE(sheet.hits().first().text, QStringLiteral("大家周末见"));
        // The server has it before the next test starts.
        QTRY_COMPARE_WITH_TIMEOUT(f.world->historySize(QStringLiteral("g:20001")), 4, 5000);
    }

    // The sheet is scoped to the team chat while the conversation store has the one-to-one chat
    // loaded, so nothing matches: the search reads only loaded messages of the sheet's own chat.
    void anotherOpenChatFindsNothing() {
        auto store = openedOn(kSearchChatWithLilei);
        QVERIFY(store);
        ChatHistorySearchSheet sheet(*store->conversation(), *store->account(),
                                     sessionOf(*store, kSearchTeamChat));
        sheet.queryField()->setText(QStringLiteral("消息"));
        QCOMPARE(sheet.resultStateText(), QStringLiteral("无匹配结果"));
        // Opening the sheet's chat brings its messages in.
        store->conversation()->selectSession(sessionOf(*store, kSearchTeamChat));
        sheet.queryField()->setText(QStringLiteral("大家好"));
        QTRY_COMPARE_WITH_TIMEOUT(sheet.hits().size(), 1, 5000);
    }

    // Hits are display-only: clicking one neither closes the sheet nor changes the selected
    // session, and only the close button finishes the dialog, once.
    void aClickOnAHitDoesNothing() {
        auto store = openedOn(kSearchChatWithLilei);
        QVERIFY(store);
        ChatHistorySearchSheet sheet(*store->conversation(), *store->account(),
                                     sessionOf(*store, kSearchChatWithLilei));
        // The sheet is shown first so the list is laid out and the hit's visualRect has a real
        // height to click inside.
        sheet.show();
        sheet.queryField()->setText(QStringLiteral("爬山"));
        QCOMPARE(sheet.hits().size(), 1);
        const QRect first =
            sheet.resultList()->visualRect(sheet.resultList()->model()->index(0, 0));
        QVERIFY(first.height() > 0);
        QTest::mouseClick(sheet.resultList()->viewport(), Qt::LeftButton, {}, first.center());
        QVERIFY(sheet.isVisible());
        QCOMPARE(store->conversation()->selectedSessionIDValue(), kSearchChatWithLilei);
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.closeButton()->click();
        QCOMPARE(finished.count(), 1);
    }

    // A nickname wins. Without one, a uid or f equal to the signed-in id gives the self label. Any
    // other sender, no sender at all, or no signed-in user gives the peer label.
    void senderLabels_data() {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<qint64>("f");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("label");
        QTest::newRow("nick") << "阿明" << kSearchMe << qint64(0) << true << "阿明";
        QTest::newRow("mine by uid") << "" << kSearchMe << qint64(0) << true << "我";
        QTest::newRow("mine by f") << "" << qint64(0) << kSearchMe << true << "我";
        QTest::newRow("theirs") << "" << qint64(5) << qint64(0) << true << "对方";
        QTest::newRow("no sender") << "" << qint64(0) << qint64(0) << true << "对方";
        QTest::newRow("signed out") << "" << kSearchMe << qint64(0) << false << "对方";
    }
    void senderLabels() {
        QFETCH(QString, nick);
        QFETCH(qint64, uid);
        QFETCH(qint64, f);
        QFETCH(bool, signedIn);
        QFETCH(QString, label);
        ChatMessage message;
        message.mid = 1;
        message.ct = 1;
        message.c = QStringLiteral("hi");
        // Fields are assigned only for non-empty or non-zero inputs, so the other cases leave the
        // message's defaults in place.
        if (!nick.isEmpty()) message.nick = nick;
        if (uid) message.uid = uid;
        if (f) message.f = f;
        const MessageRow row = MessageRow::make(message, std::nullopt);
        QCOMPARE(
            historySenderLabel(row, signedIn ? std::optional<qint64>(kSearchMe) : std::nullopt),
            label);
    }

    // A 200000-character text still yields the needle at its end. A 300000-character query, longer
    // than any text, finds nothing. Newlines, tabs and carriage returns around a query are trimmed
    // like spaces.
    void hostileQueriesAndHugeTexts() {
        MessageListModel messages;
        ChatMessage big;
        big.mid = 7;
        big.ct = 1;
        big.c = QString(200000, u'a') + QStringLiteral("针");
        messages.append(MessageRow::make(big, std::nullopt));
        HistorySearchScope scope{1, 1, kSearchMe};
        QCOMPARE(searchLoadedHistory(messages, QStringLiteral("针"), scope).size(), 1);
        QCOMPARE(searchLoadedHistory(messages, QString(300000, u'b'), scope).size(), 0);
        QCOMPARE(searchLoadedHistory(messages, QStringLiteral("\n\t针 \r\n"), scope).size(), 1);
    }

    // The remark editor.
    void theRemarkEditorTrimsAndHandsBack_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("spaces around") << "  小李  "
                                       << "小李";
        QTest::newRow("spaces only") << " \t\n "
                                     << "";
    }
    // Saving hands the trimmed text to the callback exactly once and finishes the dialog.
    // draftEdited carries the raw typed text, untrimmed, and the draft is not rewritten by the
    // save.
    void theRemarkEditorTrimsAndHandsBack() {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QStringList calls;
        RemarkEditorSheet editor(QStringLiteral("李雷"), QStringLiteral("老李"),
                                 [&](const QString& text) { calls << text; });
        QString draft = QStringLiteral("老李");
        connect(&editor, &RemarkEditorSheet::draftEdited, this,
                [&](const QString& text) { draft = text; });
        editor.show();
        QCOMPARE(editor.field()->text(), QStringLiteral("老李"));
        // The field starts with the current remark, so it is cleared first to make the typed text
        // the whole draft.
        editor.field()->clear();
        searchTypeText(editor.field(), typed);
        QCOMPARE(draft, typed);
        QSignalSpy finished(&editor, &QDialog::finished);
        editor.saveButton()->click();
        QCOMPARE(calls, QStringList{saved});
        QCOMPARE(finished.count(), 1);
        // The draft keeps what was typed.
        QCOMPARE(draft, typed);
    }

    // Return and Enter in the field don't submit, and the save button stays enabled with text
    // present. Escape closes the editor without calling back, and cancel on a fresh editor calls
    // nothing either.
    void returnEscapeAndCancelSaveNothing() {
        QStringList calls;
        RemarkEditorSheet editor(QStringLiteral("李雷"), QString(),
                                 [&](const QString& text) { calls << text; });
        editor.show();
        // The key clicks only reach the field once the window is exposed and the field has focus.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.field()->setFocus();
        searchTypeText(editor.field(), QStringLiteral("小李"));
        QTest::keyClick(editor.field(), Qt::Key_Return);
        QTest::keyClick(editor.field(), Qt::Key_Enter);
        QVERIFY(editor.isVisible());
        QVERIFY(calls.isEmpty());
        QVERIFY(editor.saveButton()->isEnabled());
        QTest::keyClick(&editor, Qt::Key_Escape);
        QVERIFY(!editor.isVisible());
        QVERIFY(calls.isEmpty());

        RemarkEditorSheet other(QStringLiteral("李雷"), QString(),
                                [&](const QString& text) { calls << text; });
        other.show();
        other.cancelButton()->click();
        QVERIFY(calls.isEmpty());
    }
};

QTEST_MAIN(TestChatHistorySearchSheet)
#include "test_chat_history_search_sheet.moc"
