// The strips above the input bar: the re-edit banner, the quote bar and the
// @ picker with its trigger, its member list and mention insertion.

#include "services/store/conversation_store.h"
#include "support/composer_fixture.h"
#include "views/chat/composer/at_candidate_list_model.h"
#include "views/chat/composer/at_picker_bar.h"
#include "views/chat/composer/composer_banners_view.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

// There is one private chat and two groups. The group ids in the comments are the ones membersOf
// answers for.
constexpr qint64 kPrivateChat = 101;
constexpr qint64 kTeamChat = 102;   // group 20001
constexpr qint64 kHikingChat = 103; // group 20002
// The fake server answers this path through the handler installed in make().
const QString kMembersPath = QStringLiteral("/myzorq/chat/atGroupUserList.zorq_x");

// The member list the server gives for a group.
fakezorq::Reply membersOf(qint64 groupid) {
    // Group 20001 gives two members and any other group gives one. The second nick carries markup,
    // so tests can check that names are shown as plain text.
    QJsonArray rows;
    if (groupid == 20001) {
        rows.append(QJsonObject{{"uid", 10002}, {"nick", "Lin"}, {"avatar", "/a/lin.png"}});
        rows.append(QJsonObject{{"uid", 10003}, {"nick", "<b>王五</b>"}});
    } else {
        rows.append(QJsonObject{{"uid", 10004}, {"nick", "徒步队长"}});
    }
    return fakezorq::Reply::success(rows);
}

// The same member as the first row for 20001, for tests that need a candidate without loading one.
AtGroupUser lin() {
    return {10002, QStringLiteral("Lin"), QStringLiteral("/a/lin.png")};
}

} // namespace

class TestComposerBannersView : public QObject {
    Q_OBJECT

    ComposerFixture fx;
    // Rebuilt by make() for each test. cleanup() drops it before the fixture is torn down.
    std::unique_ptr<ComposerBannersView> view;

    // Opens the chat with the member-list handler installed in the callback, then builds and shows
    // the view. Returns false if the chat did not open or the window was never exposed.
    bool make(qint64 chat) {
        // The previous view is dropped before the fixture opens a new chat.
        view.reset();
        if (!fx.open(chat, [this] {
                fx.f.http.setHandler(kMembersPath, [](const fakezorq::RecordedRequest& request) {
                    // The handler reads groupid from each request, so each group gets its own
                    // list.
                    return membersOf(request.param(QStringLiteral("groupid")).toLongLong());
                });
            }))
            return false;
        view = std::make_unique<ComposerBannersView>(*fx.store, *fx.pane);
        // What the pane does on every change of the draft.
        connect(fx.pane.get(), &MessagePaneState::draftChanged, view.get(),
                [this] { view->detectAtTrigger(fx.pane->draft); });
        view->resize(600, 400);
        view->show();
        return QTest::qWaitForWindowExposed(view.get());
    }

    // Returns the display text of each picker row, in order. Row 0 is the everyone row in the
    // tests below.
    QStringList pickerRows() const {
        QStringList out;
        const AtCandidateListModel* model = view->atPickerBar()->model();
        for (int i = 0; i < model->rowCount(); ++i)
            out << model->index(i).data().toString();
        return out;
    }

    // Waits until the row has a valid rect, that is, until it is laid out. Then it clicks the
    // row's centre in the viewport, the way a user picks a member.
    void clickRow(int row) {
        QListView* list = view->atPickerBar()->list();
        const QModelIndex index = list->model()->index(row, 0);
        QTRY_VERIFY(list->visualRect(index).isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(fx.start()); }
    // The view holds the fixture's store and pane, so it is reset before the fixture is torn down.
    void cleanup() {
        view.reset();
        fx.teardown();
    }

    // --- The at trigger ---------------------------------------------------------

    void atTrigger_data() {
        // openBefore is the picker state before the call. loads says whether a member request must
        // follow.
        QTest::addColumn<qint64>("chat");
        QTest::addColumn<bool>("openBefore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("openAfter");
        QTest::addColumn<bool>("loads");
        // In a group, a draft ending in @ opens the picker and loads the members. Another @ while
        // the picker is open loads them again.
        QTest::newRow("group, @ opens") << kTeamChat << false << "hi @" << true << true;
        QTest::newRow("group, @ while open loads again")
            << kTeamChat << true << "@" << true << true;
        QTest::newRow("group, other text changes nothing")
            << kTeamChat << false << "hi" << false << false;
        // Once the picker is open in a group, text that does not end in @, even empty text, leaves
        // it open.
        QTest::newRow("group, typing after @ keeps it open")
            << kTeamChat << true << "@L" << true << false;
        QTest::newRow("group, emptied keeps it open") << kTeamChat << true << "" << true << false;
        // Outside a group, any text closes the picker. Chat 0 closes it even when the text is @.
        QTest::newRow("one-to-one never opens") << kPrivateChat << false << "@" << false << false;
        QTest::newRow("one-to-one closes") << kPrivateChat << true << "x" << false << false;
        QTest::newRow("no chat closes") << qint64(0) << true << "@" << false << false;
    }

    void atTrigger() {
        QFETCH(qint64, chat);
        QFETCH(bool, openBefore);
        QFETCH(QString, text);
        QFETCH(bool, openAfter);
        QFETCH(bool, loads);
        QVERIFY(make(chat));
        fx.pane->setShowAtPicker(openBefore);
        // The count is taken after make(), so only requests caused by detectAtTrigger are counted.
        const int calls = fx.f.http.callCount(kMembersPath);
        view->detectAtTrigger(text);
        QCOMPARE(fx.pane->showAtPicker, openAfter);
        QCOMPARE(view->atPickerBar()->isVisible(), openAfter);
        if (loads) {
            QTRY_COMPARE_WITH_TIMEOUT(fx.f.http.callCount(kMembersPath), calls + 1, 5000);
            const auto request = fx.f.http.requests(kMembersPath).last();
            // The request carries the group id and an empty searchkey.
            QCOMPARE(request.query, QByteArray("groupid=20001&searchkey="));
            QTRY_COMPARE_WITH_TIMEOUT(fx.pane->atCandidates.size(), 2, 5000);
        } else {
            // Waits 200 ms to see that no request goes out. qWaitFor returns false when the wait
            // runs out.
            QVERIFY(
                !QTest::qWaitFor([&] { return fx.f.http.callCount(kMembersPath) > calls; }, 200));
        }
    }

    // The first answer is held back 400 ms. Until it arrives, only the everyone row shows;
    // afterwards that row is followed by the members in server order.
    void theEveryoneRowShowsUntilTheMembersArrive() {
        QVERIFY(make(kTeamChat));
        fx.f.http.delayNth(kMembersPath, 1, 400);
        fx.pane->setDraft(QStringLiteral("@"));
        QVERIFY(view->atPickerBar()->isVisible());
        QCOMPARE(pickerRows(), QStringList{QStringLiteral("@所有人")});
        QTRY_COMPARE_WITH_TIMEOUT(pickerRows(), (QStringList{"@所有人", "Lin", "<b>王五</b>"}),
                                  5000);
        // The list is at most 160 points high.
        QVERIFY(view->atPickerBar()->list()->height() <= 160);
    }

    // Candidates set before the load must be cleared when the first request fails with 500. The
    // picker stays open with only the everyone row.
    void aFailedLoadLeavesOnlyEveryone() {
        QVERIFY(make(kTeamChat));
        fx.pane->setAtCandidates({lin()});
        fx.f.http.failNth(kMembersPath, 1, 500);
        fx.pane->setDraft(QStringLiteral("@"));
        QTRY_COMPARE_WITH_TIMEOUT(fx.pane->atCandidates.size(), 0, 5000);
        QCOMPARE(pickerRows(), QStringList{QStringLiteral("@所有人")});
        QVERIFY(fx.pane->showAtPicker);
    }

    // The team chat's first request is held back 600 ms while the user moves to the hiking chat
    // and types @ again. Its late answer must not replace the hiking chat's single member.
    void aSlowAnswerForAChatLeftBehindIsDropped() {
        QVERIFY(make(kTeamChat));
        fx.f.http.delayNth(kMembersPath, 1, 600);
        fx.pane->setDraft(QStringLiteral("@"));
        // Waits until the team request has gone out, so the switch happens while that request is
        // still pending.
        QTRY_COMPARE_WITH_TIMEOUT(fx.f.http.callCount(kMembersPath), 1, 5000);
        QVERIFY(fx.select(kHikingChat));
        QVERIFY(fx.pane->atCandidates.isEmpty());
        fx.pane->setDraft(QString()); // what the pane's reset does
        fx.pane->setDraft(QStringLiteral("@"));
        QTRY_COMPARE_WITH_TIMEOUT(fx.pane->atCandidates.size(), 1, 5000);
        // The team's late answer lands now and changes nothing.
        QTRY_VERIFY_WITH_TIMEOUT(fx.f.http.requests(kMembersPath).size() == 2, 5000);
        // 900 ms covers the rest of the 600 ms delay. The count must stay at 1 throughout.
        QVERIFY(!QTest::qWaitFor([&] { return fx.pane->atCandidates.size() != 1; }, 900));
        QCOMPARE(pickerRows(), (QStringList{"@所有人", "徒步队长"}));
    }

    // After a successful load, select() clears the candidates at once, and the picker falls back
    // to the everyone row alone.
    void aChatSwitchEmptiesTheCandidates() {
        QVERIFY(make(kTeamChat));
        fx.pane->setDraft(QStringLiteral("@"));
        QTRY_COMPARE_WITH_TIMEOUT(fx.pane->atCandidates.size(), 2, 5000);
        QVERIFY(fx.select(kHikingChat));
        QVERIFY(fx.pane->atCandidates.isEmpty());
        QCOMPARE(pickerRows(), QStringList{QStringLiteral("@所有人")});
    }

    // --- Mention insertion ---------------------------------------------------------

    void insertion_data() {
        QTest::addColumn<QString>("draft");
        // The everyone row is 0, so row 1 is Lin and row 2 is the member with markup. "after" is
        // the draft after the click, and "uid" is the single id recorded.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("after");
        QTest::addColumn<qint64>("uid");
        QTest::newRow("a trailing @ is replaced") << "hi @" << 1 << "hi @Lin " << qint64(10002);
        QTest::newRow("everyone") << "@" << 0 << "@所有人 " << qint64(-99999);
        // Only a trailing @ is replaced. An @ inside the text stays, and the name is appended
        // after it.
        QTest::newRow("only a trailing @") << "@ab" << 1 << "@ab@Lin " << qint64(10002);
        QTest::newRow("names stay plain text") << "@" << 2 << "@<b>王五</b> " << qint64(10003);
    }

    // A lone @ loads the members first. Then the draft is replaced and the picker forced open, so
    // the click acts on the row's own draft.
    void insertion() {
        QFETCH(QString, draft);
        QFETCH(int, row);
        QFETCH(QString, after);
        QFETCH(qint64, uid);
        QVERIFY(make(kTeamChat));
        fx.pane->setDraft(QStringLiteral("@"));
        QTRY_COMPARE_WITH_TIMEOUT(fx.pane->atCandidates.size(), 2, 5000);
        fx.pane->setDraft(draft);
        fx.pane->setShowAtPicker(true);
        clickRow(row);
        QCOMPARE(fx.pane->draft, after);
        // A pick closes the picker, gives the input focus and records exactly one uid.
        QVERIFY(!fx.pane->showAtPicker);
        QVERIFY(!view->atPickerBar()->isVisible());
        QVERIFY(fx.pane->inputFocused);
        QCOMPARE(fx.store->conversation()->pendingAtUids(), QList<qint64>{uid});
    }

    // The first call replaces the trailing @. The second has none to replace, so it appends. The
    // uid list still holds 10002 only once.
    void pickingTwiceAppendsTwiceAndRecordsOnce() {
        QVERIFY(make(kTeamChat));
        fx.pane->setDraft(QStringLiteral("@"));
        QTRY_COMPARE_WITH_TIMEOUT(fx.pane->atCandidates.size(), 2, 5000);
        view->insertAt(lin());
        view->insertAt(lin());
        QCOMPARE(fx.pane->draft, QStringLiteral("@Lin @Lin "));
        QCOMPARE(fx.store->conversation()->pendingAtUids(), QList<qint64>{10002});
    }

    // Closing leaves the draft untouched, trailing @ included.
    void theCloseButtonClosesThePicker() {
        QVERIFY(make(kTeamChat));
        fx.pane->setDraft(QStringLiteral("abc@"));
        QVERIFY(view->atPickerBar()->isVisible());
        QTest::mouseClick(view->atPickerBar()->closeButton(), Qt::LeftButton);
        QVERIFY(!fx.pane->showAtPicker);
        QCOMPARE(fx.pane->draft, QStringLiteral("abc@"));
    }

    // --- Re-edit banner ------------------------------------------------------------

    void reedit_data() {
        // True clicks the banner's accept button, false clicks its close button.
        QTest::addColumn<bool>("accept");
        QTest::newRow("重新编辑 replaces the draft") << true;
        QTest::newRow("close keeps the draft") << false;
    }

    void reedit() {
        QFETCH(bool, accept);
        QVERIFY(make(kPrivateChat));
        fx.pane->setDraft(QStringLiteral("正在打的字"));
        QVERIFY(!view->reeditBanner()->isVisible());
        fx.store->conversation()->setReeditDraft(QStringLiteral("撤回的话"));
        QVERIFY(!view->reeditBanner()->isVisible()); // the pane's flag decides
        fx.pane->setShowReeditBanner(true);
        QVERIFY(view->reeditBanner()->isVisible());
        // Either button clears the stored re-edit draft and hides the banner. Only accepting
        // replaces the typed text and focuses the input.
        QTest::mouseClick(accept ? view->reeditButton() : view->reeditCloseButton(),
                          Qt::LeftButton);
        QCOMPARE(fx.pane->draft,
                 accept ? QStringLiteral("撤回的话") : QStringLiteral("正在打的字"));
        QVERIFY(fx.store->conversation()->reeditDraft().isEmpty());
        QVERIFY(!fx.pane->showReeditBanner);
        QVERIFY(!view->reeditBanner()->isVisible());
        QCOMPARE(fx.pane->inputFocused, accept);
    }

    // Accepting puts the text into the draft, so a trailing @ goes through detectAtTrigger just as
    // typing would, and the members load.
    void aReeditedTextEndingInAtOpensThePicker() {
        QVERIFY(make(kTeamChat));
        fx.store->conversation()->setReeditDraft(QStringLiteral("请看 @"));
        fx.pane->setShowReeditBanner(true);
        QTest::mouseClick(view->reeditButton(), Qt::LeftButton);
        QVERIFY(fx.pane->showAtPicker);
        QTRY_COMPARE_WITH_TIMEOUT(fx.pane->atCandidates.size(), 2, 5000);
    }

    // --- Quote bar -----------------------------------------------------------------

    void theQuoteBarShowsThePreviewAsPlainText() {
        // The nick and content carry markup. The label must show previewLine() literally in
        // PlainText format. Closing the quote clears it from the conversation but keeps the draft.
        QVERIFY(make(kPrivateChat));
        QVERIFY(!view->quoteBar()->isVisible());
        QuotePayload quote;
        quote.mid = QStringLiteral("5001");
        quote.nick = QStringLiteral("<i>李雷</i>");
        quote.content = QStringLiteral("<b>周六</b>一起去爬山吗？");
        fx.store->conversation()->setPendingQuote(quote);
        QVERIFY(view->quoteBar()->isVisible());
        QCOMPARE(view->quoteText()->text(), quote.previewLine());
        QCOMPARE(view->quoteText()->textFormat(), Qt::PlainText);
        fx.pane->setDraft(QStringLiteral("好啊"));
        QTest::mouseClick(view->quoteCloseButton(), Qt::LeftButton);
        QVERIFY(!fx.store->conversation()->pendingQuote());
        QVERIFY(!view->quoteBar()->isVisible());
        QCOMPARE(fx.pane->draft, QStringLiteral("好啊"));
    }

    // 400 characters would need many lines. The label must be taller than one line spacing and at
    // most two.
    void aLongQuoteIsCutAtTwoLines() {
        QVERIFY(make(kPrivateChat));
        QuotePayload quote;
        quote.mid = QStringLiteral("5001");
        quote.nick = QStringLiteral("李雷");
        quote.content = QString(400, QChar(u'长'));
        fx.store->conversation()->setPendingQuote(quote);
        QVERIFY(view->quoteBar()->isVisible());
        const int line = view->quoteText()->fontMetrics().lineSpacing();
        QVERIFY(view->quoteText()->height() <= 2 * line);
        QVERIFY(view->quoteText()->height() > line);
    }
};

QTEST_MAIN(TestComposerBannersView)
#include "test_composer_banners_view.moc"
