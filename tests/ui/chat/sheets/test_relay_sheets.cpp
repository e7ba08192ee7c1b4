/*
 * Exercises the relay sheets against the fixture's fake HTTP server and a store signed in with the
 * demo account. Each test scripts replies for the create, join and detail paths, selects a session
 * where the sheet needs one, and drives the sheet's fields and buttons. It then checks the
 * recorded requests and the account store's error message. The fixture is started once and reset
 * before every test, so replies and delays scripted by one test do not carry into the next. The
 * last two tests check the entry-line format on its own and that addRelaySheets fills the pane
 * sheet table.
 */
#include "services/store/account_store.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
#include "support/fake_pane_sheet_opener.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/create_relay_sheet.h"
#include "views/chat/sheets/join_relay_sheet.h"
#include "views/chat/sheets/relay_sheets.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {
const QString kCreate = QStringLiteral("/myzorq/chat/groupRelay/create.zorq_x");
const QString kJoin = QStringLiteral("/myzorq/chat/groupRelay/join.zorq_x");
// setDetail scripts both forms of the detail path, so the tests do not depend on which of the two
// the join sheet asks for.
const QStringList kDetail = {QStringLiteral("/myzorq/chat/groupRelay/detail.zorq_x"),
                             QStringLiteral("/myzorq/chat/groupRelay/detail")};
} // namespace

class TestRelaySheets : public QObject {
    Q_OBJECT
    test::StoreFixture f;

    // Returns nullptr when the websocket is not up within five seconds; callers QVERIFY the
    // result, so a failed sign-in stops the test instead of dereferencing a null store.
    std::unique_ptr<AppState> connected() {
        auto store = f.makeStore();
        test::runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        return store;
    }

    void setDetail(const Reply& reply) {
        for (const QString& path : kDetail)
            f.http.setReply(path, reply);
    }

    // Three entries in server order; the third has no nick and an empty content, which the join
    // test expects to show with a placeholder name and nothing after the separator.
    static QJsonObject detailData() {
        return QJsonObject{
            {"id", 5},
            {"title", "午饭"},
            {"example", "1. 张三 1 份"},
            {"items", QJsonArray{QJsonObject{{"id", 11}, {"nick", "李雷"}, {"content", "1 份"}},
                                 QJsonObject{{"id", 12}, {"nick", "张三"}, {"content", "2 份"}},
                                 QJsonObject{{"id", 13}, {"content", ""}}}}};
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    void init() { f.reset(); }

    void publishSendsTitleAndExampleAsTypedThenCloses() {
        auto store = connected();
        QVERIFY(store);
        // Session 102 is the group chat in these tests; the create sheet reads the selected
        // session for its groupid, and a one-to-one chat is rejected without a request.
        store->conversation()->selectSession(*store->sessions()->list()->find(102));
        // Selection lands asynchronously, so the test waits for the store to report 102 before
        // building the sheet that reads it.
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 102, 5000);
        f.http.setReply(kCreate, Reply::success());

        CreateRelaySheet sheet(*store);
        sheet.show();
        // Publish stays disabled while the title is empty or whitespace only, yet the title is
        // still sent untrimmed, as checked further down.
        QVERIFY(!sheet.publishButton()->isEnabled());
        sheet.titleField()->setText(QStringLiteral(" \t "));
        QVERIFY(!sheet.publishButton()->isEnabled());
        sheet.titleField()->setText(QStringLiteral("  周五 午饭 "));
        QVERIFY(sheet.publishButton()->isEnabled());
        // Return publishes nothing.
        QTest::keyClick(sheet.titleField(), Qt::Key_Return);
        QTest::keyClick(sheet.exampleField(), Qt::Key_Enter);
        // Neither Return in the title nor keypad Enter in the example closed the sheet, so neither
        // key published.
        QVERIFY(sheet.isVisible());

        // The spy is attached before the click so a finished signal raised by the reply is not
        // missed.
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.publishButton()->click();
        QVERIFY(finished.wait(5000));
        const auto sent = f.http.requests(kCreate);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param("title"), QStringLiteral("  周五 午饭 "));
        QCOMPARE(sent.first().param("example"), QString());
        // The empty example is still sent as a form item; param alone returns an empty string for
        // an absent field too, so only the formItems check tells present-but-empty from missing.
        QVERIFY(sent.first().formItems().contains({QStringLiteral("example"), QString()}));
        // groupid carries the selected session's bizid, not its list id 102.
        QCOMPARE(sent.first().param("groupid"),
                 QString::number(*store->conversation()->selectedSession()->bizid));
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    void publishFailuresReachTheStoreAlert() {
        auto store = connected();
        QVERIFY(store);
        // A one-to-one chat: no request.
        store->conversation()->selectSession(*store->sessions()->list()->find(101));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 101, 5000);
        {
            CreateRelaySheet sheet(*store);
            sheet.titleField()->setText(QStringLiteral("接龙"));
            QSignalSpy finished(&sheet, &QDialog::finished);
            sheet.publishButton()->click();
            // For a one-to-one chat the sheet may finish during the click itself, before wait()
            // could see it, so an already-recorded signal is accepted first.
            QVERIFY(finished.count() == 1 || finished.wait(5000));
            QCOMPARE(store->account()->errorMessage(), QStringLiteral("仅支持群聊接龙"));
            QCOMPARE(f.http.callCount(kCreate), 0);
        }
        // Clearing the earlier message keeps the second comparison from passing on stale text.
        store->account()->clearErrorMessage();
        store->conversation()->selectSession(*store->sessions()->list()->find(102));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 102, 5000);
        f.http.setReply(kCreate, Reply::failure(QStringLiteral("接龙已满")));
        CreateRelaySheet sheet(*store);
        sheet.titleField()->setText(QStringLiteral("接龙"));
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.publishButton()->click();
        QVERIFY(finished.wait(5000));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("接龙已满"));
    }

    // Both requests are still pending when their sheets are deleted; the test passes if the
    // deleted sheets are not touched, the create request is still made once, and the join failure
    // still reaches the store.
    void aLateAnswerNeverTouchesAClosedSheet() {
        auto store = connected();
        QVERIFY(store);
        store->conversation()->selectSession(*store->sessions()->list()->find(102));
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 102, 5000);
        f.http.setReply(kCreate, Reply::success());
        // delayNth holds back the first answer on each path, which keeps the requests in flight
        // past the deletes below.
        f.http.delayNth(kCreate, 1, 200);
        f.http.setReply(kJoin, Reply::failure(QStringLiteral("已结束")));
        f.http.delayNth(kJoin, 1, 200);
        setDetail(Reply::success(detailData()));
        for (const QString& path : kDetail)
            f.http.delayNth(path, 1, 200);

        auto* create = new CreateRelaySheet(*store);
        create->titleField()->setText(QStringLiteral("接龙"));
        create->publishButton()->click();
        auto* join = new JoinRelaySheet(*store, QStringLiteral("r1"), QStringLiteral("午饭"));
        // Showing the join sheet starts its detail request, which is delayed as well, so three
        // answers arrive after the deletes.
        join->show();
        join->contentField()->setText(QStringLiteral("3 份"));
        join->joinButton()->click();
        delete create;
        delete join;
        QTRY_COMPARE_WITH_TIMEOUT(f.http.callCount(kCreate), 1, 5000);
        // The join is not cancelled with its sheet: its failure still shows.
        QTRY_COMPARE_WITH_TIMEOUT(store->account()->errorMessage(), QStringLiteral("已结束"), 5000);
    }

    void joinShowsEntriesNumberedInServerOrder() {
        auto store = connected();
        QVERIFY(store);
        setDetail(Reply::success(detailData()));
        f.http.setReply(kJoin, Reply::success());
        // The title carries markup; with the loop below requiring PlainText on every label, server
        // text is never rendered as rich text.
        JoinRelaySheet sheet(*store, QStringLiteral("r1"), QStringLiteral("午饭 <b>x</b>"));
        QSignalSpy loaded(&sheet, &JoinRelaySheet::detailLoaded);
        // No entries exist before the sheet is shown and the detail arrives.
        QVERIFY(sheet.entryTexts().isEmpty());
        sheet.show();
        QVERIFY(loaded.wait(5000));
        QCOMPARE(sheet.exampleText(), QStringLiteral("1. 张三 1 份"));
        // Numbers follow the position in the items array, not the ids 11 to 13; the nickless entry
        // gets a placeholder name and an empty content.
        QCOMPARE(sheet.entryTexts(),
                 (QStringList{QStringLiteral("1. 李雷：1 份"), QStringLiteral("2. 张三：2 份"),
                              QStringLiteral("3. 用户：")}));
        for (QLabel* label : sheet.findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);

        QVERIFY(!sheet.joinButton()->isEnabled());
        sheet.contentField()->setText(QStringLiteral("   "));
        QVERIFY(!sheet.joinButton()->isEnabled());
        sheet.contentField()->setText(QStringLiteral(" 3 份 "));
        // Return in the content field does not submit; only the button does.
        QTest::keyClick(sheet.contentField(), Qt::Key_Return);
        QVERIFY(sheet.isVisible());
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.joinButton()->click();
        QVERIFY(finished.wait(5000));
        const auto sent = f.http.requests(kJoin);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().param("relayid"), QStringLiteral("r1"));
        // The content is sent with its surrounding spaces, while the button's enabled state is
        // judged on trimmed text.
        QCOMPARE(sent.first().param("content"), QStringLiteral(" 3 份 "));
        QVERIFY(store->account()->errorMessage().isEmpty());
    }

    // A server error on detail still ends in detailLoaded, so waiting on it cannot hang; detail()
    // stays empty and joining still works.
    void aFailedDetailStillLetsTheUserJoin() {
        auto store = connected();
        QVERIFY(store);
        for (const QString& path : kDetail)
            f.http.setReply(path, Reply::raw(500, "down"));
        f.http.setReply(kJoin, Reply::failure(QStringLiteral("接龙已结束")));
        JoinRelaySheet sheet(*store, QStringLiteral("r9"), QStringLiteral("午饭"));
        QSignalSpy loaded(&sheet, &JoinRelaySheet::detailLoaded);
        sheet.show();
        QVERIFY(loaded.wait(5000));
        QVERIFY(!sheet.detail());
        QVERIFY(sheet.exampleText().isEmpty());
        QVERIFY(sheet.entryTexts().isEmpty());
        sheet.contentField()->setText(QStringLiteral("我"));
        QSignalSpy finished(&sheet, &QDialog::finished);
        sheet.joinButton()->click();
        QVERIFY(finished.wait(5000));
        QCOMPARE(store->account()->errorMessage(), QStringLiteral("接龙已结束"));
    }

    void entryLine() {
        GroupRelayItem item;
        item.nick = QStringLiteral("张三");
        item.content = QStringLiteral("2 份");
        // The index is printed as given, followed by the nick, a full-width colon and the content.
        QCOMPARE(JoinRelaySheet::entryLine(2, item), QStringLiteral("2. 张三：2 份"));
    }

    void addedToThePanesTable() {
        auto store = f.makeStore();
        MessagePaneState state;
        FakePaneSheetOpener opened;
        const PaneSheetScope scope{*store, state, opened, nullptr};
        PaneSheets sheets;
        // addRelaySheets sets both factories; each returns a new dialog the caller owns, hence the
        // unique_ptr wrappers.
        addRelaySheets(sheets);
        QVERIFY(sheets.relayCreate);
        std::unique_ptr<QDialog> created(sheets.relayCreate(scope));
        QVERIFY(qobject_cast<CreateRelaySheet*>(created.get()));
        QVERIFY(sheets.joinRelay);
        GroupRelayPayload relay;
        relay.relayid = QStringLiteral("r1");
        relay.title = QStringLiteral("午饭");
        std::unique_ptr<QDialog> joining(sheets.joinRelay(scope, relay));
        QVERIFY(qobject_cast<JoinRelaySheet*>(joining.get()));
        // The join sheet takes its window title from the relay payload's title.
        QCOMPARE(joining->windowTitle(), QStringLiteral("午饭"));
    }
};

QTEST_MAIN(TestRelaySheets)
#include "test_relay_sheets.moc"
