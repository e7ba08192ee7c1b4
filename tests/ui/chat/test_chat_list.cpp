// The chat list: the filter and fold split, rows moved in place, the row's
// badge, marks and time text, and opening a chat by clicking its row or by
// keyboard.

#include "app/desktop_services.h"
#include "settings/local_prefs.h"
#include "views/chat/chat_home_view.h"
#include "views/chat/chat_list_view.h"
#include "views/chat/delegates/chat_session_row.h"
#include "views/chat/delegates/session_row_delegate.h"
#include "views/chat/message_pane_view.h"
#include "views/chat/session_section_model.h"
#include "views/common/list_search_field.h"
#include "views/common/pane_empty_state.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include "services/store/account_store.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
#include "support/im_frames.h"
#include "support/keyboard_outline.h"
#include "support/log_capture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// "name|preview|chatmode" per chat; ids count from 1.
QList<SessionRow> rowsOf(const QStringList& specs) {
    QList<SessionRow> rows;
    qint64 id = 1;
    for (const QString& spec : specs) {
        const QStringList parts = spec.split(u'|');
        ChatSession s;
        s.id = id++;
        // An empty name leaves the session's name unset, so the row falls back to its default
        // display name; the nameless cases in filterAndFold rely on this.
        if (!parts.value(0).isEmpty()) s.name = parts.value(0);
        s.msgresume = parts.value(1);
        // chatmode defaults to 1 when the third field is missing; the data uses 2 for groups, as
        // the nameless group case shows.
        s.chatmode = parts.value(2, QStringLiteral("1")).toLongLong();
        // All rows share one fixed send time, so they differ only in name, preview and mode.
        s.sendtime = QStringLiteral("2025-03-01 10:00:00");
        rows << SessionRow::make(s);
    }
    return rows;
}

// What the list shows: the chats' names and the folded row's title.
QStringList shown(const SessionSectionModel& model) {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        // The folded header has no session behind it, so its title comes from the model's display
        // data, while every other row reads its session's displayName.
        if (model.kindAt(row) == SessionSectionModel::RowKind::Folded)
            out << model.index(row).data().toString();
        else
            out << model.sessionRowAt(row)->displayName;
    }
    return out;
}

// Types as a user does: Latin keys, and Chinese through the input method.
void typeInto(QLineEdit* edit, const QString& text) {
    for (const QChar ch : text) {
        // ASCII characters are typed as key clicks; anything above 0x7F cannot be sent as a key,
        // so it is committed one character at a time through an input-method event.
        if (ch.unicode() < 0x80) {
            QTest::keyClicks(edit, QString(ch));
        } else {
            QInputMethodEvent event;
            event.setCommitString(QString(ch));
            QCoreApplication::sendEvent(edit, &event);
        }
    }
}

QSet<qint64> idSet(const QList<qint64>& ids) {
    return QSet<qint64>(ids.begin(), ids.end());
}

// Builds a message body for chat `chat` with message id `mid` and preview text `text`, sent at
// noon on the day after the rows' fixed send time.
QJsonObject incoming(qint64 chat, qint64 mid, const QString& text) {
    return QJsonObject{{"chatlinkid", chat},
                       {"mid", mid},
                       {"uid", 42},
                       {"nick", "李雷"},
                       {"ct", 1},
                       {"c", text},
                       {"t", "2025-03-01 12:00:00"}};
}

} // namespace

class TestChatList : public QObject {
    Q_OBJECT

    StoreFixture f;
    // Supplies the voice service that ChatHomeView takes in the tests that open a chat.
    DesktopServices m_desktop;

    // A signed-out store whose list the test fills. The list's own refresh
    // is refused by the server; that must not sign out the next test's store.
    std::unique_ptr<AppState> offlineStore() {
        AppStateOptions options = f.options();
        // Turning off this handler is what keeps the refused refresh from signing out.
        options.installAuthExpiredHandler = false;
        return std::make_unique<AppState>(options);
    }

    std::unique_ptr<AppState> loggedIn() {
        auto store = offlineStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        // Waits for both the socket and a non-empty session list, so the tests that look up chat
        // 101 find its row.
        if (!QTest::qWaitFor(
                [&] { return store->wsConnected() && !store->sessions()->list()->isEmpty(); },
                5000))
            return nullptr;
        return store;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    void filterAndFold_data() {
        QTest::addColumn<QStringList>("chats");
        QTest::addColumn<QList<qint64>>("folded");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("emptySymbol"); // empty: the list shows

        // Ids follow list order, so the folded lists refer to Alice as 1, Bob as 2 and Team as 3;
        // only Team is a group.
        const QStringList three = {"Alice|hello", "Bob|[图片]", "Team|meeting|2"};
        QTest::newRow("no chats") << QStringList() << QList<qint64>() << "" << false
                                  << QStringList() << "tray";
        QTest::newRow("nothing matches")
            << three << QList<qint64>() << "zzz" << false << QStringList() << "magnifyingglass";
        // A whitespace-only filter counts as no filter when chats exist, but over an empty list it
        // shows the no-match symbol rather than the empty tray.
        QTest::newRow("only spaces lists every chat") << three << QList<qint64>() << "   " << false
                                                      << QStringList{"Alice", "Bob", "Team"} << "";
        QTest::newRow("only spaces over no chats says no match")
            << QStringList() << QList<qint64>() << "   " << false << QStringList()
            << "magnifyingglass";
        QTest::newRow("all folded, collapsed") << three << QList<qint64>{1, 2, 3} << "" << false
                                               << QStringList{"折叠的聊天（3）"} << "";
        QTest::newRow("all folded, expanded")
            << three << QList<qint64>{1, 2, 3} << "" << true
            << QStringList{"折叠的聊天（3）", "Alice", "Bob", "Team"} << "";
        // Ordinary rows come first, then the group header, then the folded members under it.
        QTest::newRow("folded group under the ordinary rows")
            << three << QList<qint64>{1} << "" << true
            << QStringList{"Bob", "Team", "折叠的聊天（1）", "Alice"} << "";
        // A search ignores folding: Alice and Team are both folded and match "e", yet they appear
        // as plain rows with no header, while Bob matches neither by name nor preview.
        QTest::newRow("a search lists folded matches among the rows")
            << three << QList<qint64>{1, 3} << "e" << false << QStringList{"Alice", "Team"} << "";
        QTest::newRow("case does not matter")
            << three << QList<qint64>() << "ALI" << false << QStringList{"Alice"} << "";
        QTest::newRow("the preview is searched")
            << three << QList<qint64>() << "[图片]" << false << QStringList{"Bob"} << "";
        QTest::newRow("a nameless group is found as 群聊")
            << QStringList{"|hi|2", "|yo|1"} << QList<qint64>() << "群聊" << false
            << QStringList{"群聊"} << "";
        // The spaces around the filter are trimmed before matching.
        QTest::newRow("a nameless one-to-one chat is found as 私聊")
            << QStringList{"|hi|2", "|yo|1"} << QList<qint64>() << " 私聊 " << false
            << QStringList{"私聊"} << "";
    }

    void filterAndFold() {
        QFETCH(QStringList, chats);
        QFETCH(QList<qint64>, folded);
        QFETCH(QString, filter);
        QFETCH(bool, expanded);
        QFETCH(QStringList, rows);
        QFETCH(QString, emptySymbol);

        auto store = offlineStore();
        // Folded ids are written before the list is filled, so the model splits the rows on its
        // first build.
        LocalPrefs::setFoldedChatIds(idSet(folded));
        store->sessions()->list()->replaceAll(rowsOf(chats));
        ChatListView list(*store);
        list.resize(292, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.searchField()->lineEdit()->clear();
        typeInto(list.searchField()->lineEdit(), filter);
        // Activating the header row expands the group; it is only done when a header exists.
        if (expanded && list.rows()->foldedRow() >= 0) list.activate(list.rows()->foldedRow());

        QCOMPARE(shown(*list.rows()), rows);
        QCOMPARE(list.showsEmptyState(), !emptySymbol.isEmpty());
        if (!emptySymbol.isEmpty()) {
            QCOMPARE(list.emptySymbol(), emptySymbol);
            QCOMPARE(list.emptyText(), emptySymbol == "tray" ? QStringLiteral("暂无会话")
                                                             : QStringLiteral("无匹配结果"));
        }
        // Clearing the search puts folded chats back into their group.
        list.searchField()->lineEdit()->clear();
        // Typing and deleting a space leaves the field empty again through key events, as a user
        // would.
        QTest::keyClick(list.searchField()->lineEdit(), Qt::Key_Space);
        QTest::keyClick(list.searchField()->lineEdit(), Qt::Key_Backspace);
        // With no chats there is no group, so nothing counts as folded whatever the prefs hold.
        const int expectFolded = chats.isEmpty() ? 0 : int(folded.size());
        QCOMPARE(list.rows()->foldedCount(), expectFolded);
    }

    void anIncomingMessageMovesOneRowInPlace() {
        auto store = offlineStore();
        store->sessions()->list()->replaceAll(rowsOf({"A|a", "B|b", "C|c", "D|d", "E|e"}));
        LocalPrefs::setFoldedChatIds({2});
        SessionSectionModel model(store->sessions()->list());
        model.setShowFolded(true);
        // B (id 2) is folded and the group is expanded, so it sits under the header at the end.
        QCOMPARE(shown(model), (QStringList{"A", "C", "D", "E", "折叠的聊天（1）", "B"}));

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        deliverFrame(*store, 603, incoming(4, 9001, "新消息"));
        // D's new message takes it to the top, with the others keeping their order.
        QTRY_COMPARE(shown(model), (QStringList{"D", "A", "C", "E", "折叠的聊天（1）", "B"}));
        QCOMPARE(reset.count(), 0);
        // The spies show that the change arrives as exactly one rowsMoved and never as a
        // modelReset.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(model.rowOfChat(4), 0);
        QCOMPARE(model.index(0).data(SessionListModel::PreviewRole).toString(),
                 QStringLiteral("新消息"));

        // A folded chat moves inside its group and the group keeps its place.
        deliverFrame(*store, 603, incoming(2, 9002, "x"));
        // Row 5 is the last row: B moves only within its group, and the header stays at row 4.
        QTRY_COMPARE(model.rowOfChat(2), 5);
        QCOMPARE(reset.count(), 0);

        // While searching, a message that makes a chat match brings it in.
        model.setFilter(QStringLiteral("关键词"));
        // No chat matches the keyword before the message arrives.
        QCOMPARE(model.rowCount(), 0);
        deliverFrame(*store, 603, incoming(5, 9003, "有关键词"));
        // E's new preview contains the keyword, so E enters the filtered rows and is the only one
        // shown.
        QTRY_COMPARE(shown(model), QStringList{"E"});
    }

    void foldingElsewhereRegroupsAtTheNextTurn() {
        auto store = offlineStore();
        store->sessions()->list()->replaceAll(rowsOf({"A|a", "B|b"}));
        LocalPrefs::setFoldedChatIds({});
        ChatListView list(*store);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(shown(*list.rows()), (QStringList{"A", "B"}));
        // The fold changes only in the prefs; the list regroups when it is shown again, not at
        // once.
        LocalPrefs::setChatFolded(1, true);
        list.hide();
        list.show();
        QCOMPARE(shown(*list.rows()), (QStringList{"B", "折叠的聊天（1）"}));
    }

    void badge_data() {
        QTest::addColumn<std::optional<qint64>>("unread");
        QTest::addColumn<QString>("badge"); // empty: none
        QTest::newRow("absent") << std::optional<qint64>() << "";
        QTest::newRow("zero") << std::optional<qint64>(0) << "";
        QTest::newRow("negative") << std::optional<qint64>(-3) << "";
        QTest::newRow("one") << std::optional<qint64>(1) << "1";
        QTest::newRow("99") << std::optional<qint64>(99) << "99";
        QTest::newRow("100") << std::optional<qint64>(100) << "99+";
        // Absent, zero and negative counts give no badge; anything over 99 is capped at 99+.
        QTest::newRow("many") << std::optional<qint64>(12345) << "99+";
    }

    void badge() {
        QFETCH(std::optional<qint64>, unread);
        QFETCH(QString, badge);
        QCOMPARE(ChatSessionRow::badgeText(unread).value_or(QString()), badge);
        // A muted chat keeps its badge.
        ChatSession muted;
        muted.id = 7;
        muted.msgfreeflag = 1;
        muted.notreadcount = unread;
        const auto layout = ChatSessionRow::layout(SessionRow::make(muted), 292, QDateTime());
        QCOMPARE(layout.badge.value_or(QString()), badge);
        // The badge rect is null exactly when there is no badge, and muting hides neither.
        QCOMPARE(layout.badgeRect.isNull(), badge.isEmpty());
    }

    void timeText_data() {
        QTest::addColumn<QString>("sendtime");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << "2025-03-05 09:07:00"
                               << "09:07";
        QTest::newRow("yesterday") << "2025-03-04 23:59:00"
                                   << "昨天";
        QTest::newRow("the day before") << "2025-03-03 08:00:00"
                                        << "前天";
        QTest::newRow("this year") << "2025-01-10 08:00:00"
                                   << "01-10";
        QTest::newRow("last year") << "2024-12-01 08:00:00"
                                   << "2024-12-01";
        QTest::newRow("unreadable") << "soon"
                                    << "";
    }

    void timeText() {
        QFETCH(QString, sendtime);
        QFETCH(QString, text);
        // Fixed clock at noon on 2025-03-05: today prints hours and minutes, the two previous days
        // print words, earlier this year prints month-day, earlier years print the full date, and
        // an unparseable time prints nothing.
        const QDateTime now(QDate(2025, 3, 5), QTime(12, 0));
        QCOMPARE(ChatSessionRow::timeText(sendtime, now), text);

        // The painted row takes its time from the list's clock.
        auto store = offlineStore();
        ChatSession s;
        s.id = 1;
        s.name = QStringLiteral("Alice");
        s.sendtime = sendtime;
        store->sessions()->list()->replaceAll({SessionRow::make(s)});
        ChatListView list(*store);
        // The injected clock makes the delegate's painted time equal the pure function's result
        // for the same now.
        list.delegate()->setClock([now] { return now; });
        QCOMPARE(list.delegate()->layoutFor(store->sessions()->list()->rowAt(0), 292).time, text);
    }

    void pinnedAndMutedShowBothMarksPinFirst() {
        ChatSession s;
        s.id = 1;
        s.topflag = 1;
        s.msgfreeflag = 1;
        s.msgresume = QStringLiteral("hi");
        const auto both = ChatSessionRow::layout(SessionRow::make(s), 292, QDateTime());
        QVERIFY(both.pinned && both.muted);
        // The pin mark sits left of the mute mark, and both sit left of the preview.
        QVERIFY(both.pinRect.right() < both.muteRect.left());
        QVERIFY(both.muteRect.right() < both.previewAt.x());
        s.topflag = 0;
        s.msgfreeflag = 0;
        const auto none = ChatSessionRow::layout(SessionRow::make(s), 292, QDateTime());
        QVERIFY(!none.pinned && !none.muted);
        // Without marks the preview starts further left.
        QVERIFY(none.previewAt.x() < both.previewAt.x());
    }

    // Names, previews and a group sender's nick from the server are painted
    // as one line in the order they were written: the row looks exactly as a
    // row holding the safe texts does.
    void hostileTextsArePaintedAsTheirSafeForm_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("resume");
        QTest::addColumn<QString>("fromnick"); // empty: a one-to-one chat
        QTest::addColumn<QString>("safeName");
        QTest::addColumn<QString>("safePreview");
        // U+202E is the right-to-left override; each case expects it removed rather than rendered.
        const QChar rlo(0x202E);
        QTest::newRow("an override in the preview")
            << "会话1" << rlo + QStringLiteral("会话1 evil.exe") << ""
            << "会话1"
            << "会话1 evil.exe";
        QTest::newRow("an override in the name")
            << QStringLiteral("invoice") + rlo + QStringLiteral("fdp.exe") << "hi"
            << ""
            << "invoicefdp.exe"
            << "hi";
        // In a group the sender's nick prefixes the preview as "nick: preview", and the override
        // is dropped from the nick too.
        QTest::newRow("an override in the sender's nick")
            << "群"
            << "hi" << QStringLiteral("李") + rlo + QStringLiteral("雷 evil") << "群"
            << "李雷 evil: hi";
        // Each run of line breaks and control characters collapses to one space: CR LF becomes one
        // space, and so do tab followed by escape and two newlines followed by DEL.
        QTest::newRow("line breaks and controls") << QStringLiteral("第一行\r\n第二行\t\x1B末")
                                                  << QStringLiteral("你好\n\n\x7F世界") << ""
                                                  << "第一行 第二行 末"
                                                  << "你好 世界";
        // A lone surrogate followed by U+FFFF is one run and becomes a single space, the same as a
        // single lone low surrogate.
        QTest::newRow("broken pairs and noncharacters")
            << QStringLiteral("甲") + QChar(0xD800) + QChar(0xFFFF) + QStringLiteral("乙")
            << QStringLiteral("丙") + QChar(0xDC00) + QStringLiteral("丁") << ""
            << "甲 乙"
            << "丙 丁";
    }

    void hostileTextsArePaintedAsTheirSafeForm() {
        QFETCH(QString, name);
        QFETCH(QString, resume);
        QFETCH(QString, fromnick);
        QFETCH(QString, safeName);
        QFETCH(QString, safePreview);
        const auto chat = [](qint64 id, const QString& title, const QString& text,
                             const QString& nick) {
            ChatSession s;
            s.id = id;
            s.name = title;
            s.msgresume = text;
            // Only a non-empty nick makes the chat a group, so the sender prefix appears only in
            // the nick case.
            s.chatmode = nick.isEmpty() ? 1 : ChatSession::kGroupChatMode;
            if (!nick.isEmpty()) s.fromnick = nick;
            s.sendtime = QStringLiteral("2025-03-01 10:00:00");
            return SessionRow::make(s);
        };
        auto store = offlineStore();
        // Row 2 holds the expected texts typed directly, so a pixel match between the two rows
        // shows the first row paints exactly like it.
        store->sessions()->list()->replaceAll(
            {chat(1, name, resume, fromnick), chat(2, safeName, safePreview, QString())});
        ChatListView list(*store);
        list.resize(292, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        const ChatSessionRowLayout& hostile =
            list.delegate()->layoutFor(store->sessions()->list()->rowAt(0), 292);
        QCOMPARE(hostile.name, safeName);
        QCOMPARE(hostile.preview, safePreview);
        QListView* view = list.listView();
        const QRect first = view->visualRect(list.rows()->index(0));
        const QRect second = view->visualRect(list.rows()->index(1));
        QCOMPARE(first.size(), second.size());
        // The grab is in device pixels, so the logical row rects are scaled by devicePixelRatio
        // before cropping.
        const QImage painted = view->viewport()->grab().toImage();
        QCOMPARE(painted.copy(QRect(first.topLeft() * painted.devicePixelRatio(),
                                    first.size() * painted.devicePixelRatio())),
                 painted.copy(QRect(second.topLeft() * painted.devicePixelRatio(),
                                    second.size() * painted.devicePixelRatio())));
    }

    void rowLayoutIsKeptUntilTheRowChanges() {
        auto store = offlineStore();
        store->sessions()->list()->replaceAll(rowsOf({"A|a", "B|b"}));
        ChatListView list(*store);
        list.resize(292, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // After the first paint both rows have cached layouts; updating one row drops only that
        // row's layout.
        QTRY_COMPARE(list.delegate()->cachedLayouts(), 2);
        ChatSession changed = store->sessions()->list()->at(1);
        changed.msgresume = QStringLiteral("新的预览");
        store->sessions()->list()->update(changed);
        QCOMPARE(list.delegate()->cachedLayouts(), 1);
    }

    void clickingARowOpensTheChat() {
        auto store = loggedIn();
        QVERIFY(store);
        ChatHomeView home(*store, m_desktop.voice());
        home.resize(1000, 700);
        home.show();
        QVERIFY(QTest::qWaitForWindowExposed(&home));
        // Before any click the detail area holds the empty-state widget, not a message pane.
        QVERIFY(qobject_cast<PaneEmptyState*>(home.detail()));
        ChatListView* list = home.list();
        const int row = list->rows()->rowOfChat(101);
        QVERIFY(row >= 0);
        // Frames already sent are counted first, so only the ones caused by the click are
        // compared.
        const int before = int(f.sentFrames().size());
        LogCapture log;
        const QRect rect = list->listView()->visualRect(list->rows()->index(row));
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_VERIFY_WITH_TIMEOUT(home.pane(), 5000);
        QCOMPARE(home.detail(), static_cast<QWidget*>(home.pane()));
        QVERIFY(log.anyStartsWith(QStringLiteral("[chat] select ")));
        QTRY_VERIFY_WITH_TIMEOUT(f.sentFrames().size() >= before + 3, 5000);
        // Opening chat 101 sends three frames in this order, each naming the chat by its id as a
        // string.
        QCOMPARE(f.sentFrames().mid(before, 3),
                 (QStringList{R"(710 {"chatlinkid":"101","oper":"1"})",
                              R"(708 {"chatlinkid":"101"})", R"(604 {"chatlinkid":"101"})"}));
        QTRY_VERIFY_WITH_TIMEOUT(!store->conversation()->messages()->isEmpty(), 5000);

        // Clicking the open chat again asks the store again; it ignores it.
        MessagePaneView* pane = home.pane();
        LogCapture again;
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, rect.center());
        QVERIFY(again.anyStartsWith(QStringLiteral("[chat] select ")));
        // The second click logs a select again but keeps the same pane.
        QCOMPARE(home.pane(), pane);

        // Without the chat open the empty pane is back.
        store->sessions()->clearLocalChatHistory();
        QTRY_VERIFY(qobject_cast<PaneEmptyState*>(home.detail()));
        QVERIFY(!home.pane());
    }

    // Tab reaches the list, the arrow keys move the outlined row and Return
    // opens its chat as a click does; the mouse hides the outline.
    void theKeyboardOpensAChat() {
        auto store = loggedIn();
        QVERIFY(store);
        ChatHomeView home(*store, m_desktop.voice());
        home.resize(1000, 700);
        home.show();
        home.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&home));
        ChatListView* list = home.list();
        QListView* view = list->listView();
        list->searchField()->lineEdit()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(list->searchField()->lineEdit()->hasFocus());
        // At most four Tabs are pressed until the list view has focus, so the loop ends even if
        // focus never arrives.
        for (int i = 0; i < 4 && !view->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(view->hasFocus());
        const auto rowRect = [&](int row) { return view->visualRect(list->rows()->index(row)); };
        // Focusing the list makes row 0 current and outlined.
        QCOMPARE(view->currentIndex().row(), 0);
        QVERIFY(outlinedAt(view->viewport(), rowRect(0)));

        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 1);
        QVERIFY(outlinedAt(view->viewport(), rowRect(1)));
        QVERIFY(!outlinedAt(view->viewport(), rowRect(0)));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(view->currentIndex().row(), 0);

        const int target = list->rows()->rowOfChat(101);
        QVERIFY(target >= 0);
        for (int i = 0; i < target; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), target);
        // Moving the current row does not open a chat; only Return does.
        QVERIFY(qobject_cast<PaneEmptyState*>(home.detail()));
        LogCapture log;
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(log.anyStartsWith(QStringLiteral("[chat] select ")));
        QTRY_VERIFY_WITH_TIMEOUT(home.pane(), 5000);
        QCOMPARE(store->conversation()->selectedSessionID(), std::optional<qint64>(101));
        // Focus stays in the list after the chat opens.
        QVERIFY(view->hasFocus());

        // Enter on the keypad does the same; the open chat stays open.
        LogCapture again;
        QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(again.anyStartsWith(QStringLiteral("[chat] select ")));

        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowRect(target).center());
        // A mouse click hides the outline even on the current row.
        QVERIFY(!outlinedAt(view->viewport(), rowRect(target)));
        const int other = target == 0 ? 1 : target - 1;
        // The neighbour is below when the target is row 0 and above otherwise, so it always
        // exists; the arrow key brings the outline back on it.
        QTest::keyClick(view, target == 0 ? Qt::Key_Down : Qt::Key_Up);
        QVERIFY(outlinedAt(view->viewport(), rowRect(other)));
    }
};

QTEST_MAIN(TestChatList)
#include "test_chat_list.moc"
