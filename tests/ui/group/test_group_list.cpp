// The groups tab against the real store and the local server: the server's
// order, the shown name "群聊" of a nameless group, the search by shown
// name only, the empty texts, the chosen group kept through searches and
// refreshes, and "进入群聊".

#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/group_list_model.h"
#include "services/store/navigation.h"
#include "support/contacts_fixture.h"
#include "support/store_fixture.h"
#include "support/task_runner.h"
#include "views/common/list_search_field.h"
#include "views/common/pane_empty_state.h"
#include "views/friend/contacts_split_view.h"
#include "views/group/group_detail_pane.h"
#include "views/group/group_filter_model.h"
#include "views/group/group_list_view.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kivo;
using namespace kivo::test;
using fakezorq::Reply;

namespace {

// The same path as the friend list. The group rows come back only for requests carrying mode 2.
const QString kGroupMailList = QStringLiteral("/myzorq/chat/mailList");

// Reads the display text in the filter model's order, which for groups is the server's order.
QStringList shownGroupNames(const GroupFilterModel* rows) {
    QStringList out;
    for (int row = 0; row < rows->rowCount(); ++row)
        out << rows->index(row, 0).data().toString();
    return out;
}

void typeGroupSearch(GroupListView& view, const QString& text) {
    QLineEdit* edit = view.split()->searchField()->lineEdit();
    edit->setFocus();
    // Select all and delete, then type: Latin keys, and other text through
    // the input method, as a user does.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // ASCII units are typed as keys, and every other UTF-16 unit is committed through its own
    // input method event.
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

class TestGroupList : public QObject {
    Q_OBJECT

    StoreFixture f;

    std::unique_ptr<AppState> storeWith(const QJsonArray& rows) {
        auto store = f.signedIn();
        useGroups(*store, rows);
        return store;
    }

    // The mirror of the friend fixture: group rows for mode 2 and an empty friend list otherwise.
    // The forced refresh is run to completion before this returns.
    void useGroups(AppState& store, const QJsonArray& rows) {
        f.http.setHandler(kGroupMailList, [rows](const fakezorq::RecordedRequest& request) {
            if (request.param(QStringLiteral("mode")) == u"2")
                return Reply::success(QJsonObject{{"group", rows}});
            return Reply::success(QJsonObject{{"fd", QJsonArray()}});
        });
        runTask(store.contacts()->refreshContacts(true));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(f.start()); }
    // Runs before each test function, so no handler or state carries over between tests.
    void init() { f.reset(); }

    // Strings go through groupRows as id|name|intro|notice, as the detail test below shows.
    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // No sorting is applied. Row 3 has an empty name and shows as 群聊.
        const QStringList all{"Zeta", "Alpha", "群聊", "周末群", "读书会"};
        QTest::newRow("none: the server's order") << QString() << all;
        // The ideographic space U+3000 is trimmed too, so this counts as no search.
        QTest::newRow("only white space") << QStringLiteral(" \u3000 ") << all;
        // The nameless group matches through its shown name 群聊.
        QTest::newRow("a nameless group is 群聊")
            << QStringLiteral("群") << QStringList{"群聊", "周末群"};
        QTest::newRow("other case, trimmed") << QStringLiteral(" ALPHA ") << QStringList{"Alpha"};
        // "meeting" occurs only in Alpha's notice, and "books" only in 读书会's intro.
        QTest::newRow("the notice is not searched") << QStringLiteral("meeting") << QStringList{};
        QTest::newRow("the intro is not searched") << QStringLiteral("books") << QStringList{};
    }

    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        auto store = storeWith(
            groupRows({"1|Zeta", "2|Alpha||meeting at 9", "3|", "4|周末群", "5|读书会|books"}));
        GroupListView view(*store);
        view.resize(900, 600);
        view.show();
        typeGroupSearch(view, text);
        QCOMPARE(shownGroupNames(view.rows()), expected);
        QCOMPARE(view.split()->showsEmptyText(), expected.isEmpty());
        if (expected.isEmpty()) QCOMPARE(view.split()->emptyText(), QStringLiteral("无匹配结果"));
    }

    void anEmptyStoreSaysSoWhateverTheSearch() {
        auto store = storeWith(QJsonArray());
        GroupListView view(*store);
        view.show();
        // With no groups, 暂无群聊 replaces the no-match text whatever the search.
        QCOMPARE(view.split()->emptyText(), QStringLiteral("暂无群聊"));
        typeGroupSearch(view, QStringLiteral("x"));
        QCOMPARE(view.split()->emptyText(), QStringLiteral("暂无群聊"));
        QCOMPARE(view.split()->emptyDetail()->title(), QStringLiteral("选择一个群聊"));
        QCOMPARE(view.split()->emptyDetail()->systemImage(), QStringLiteral("person.3"));
    }

    // The columns are the row string, the expected shown name, whether an intro label exists, and
    // the notice text, which is empty when there is no notice label.
    void theDetailShowsWhatTheGroupHas_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("intro");
        QTest::addColumn<QString>("notice");
        QTest::newRow("name only") << "1|团队"
                                   << "团队" << false << QString();
        // The notice is shown with the 公告： prefix and keeps its line break.
        QTest::newRow("nameless, intro and notice")
            << "1||介绍|第一行\n第二行"
            << "群聊" << true << QStringLiteral("公告：第一行\n第二行");
        // Markup in a name stays literal text.
        QTest::newRow("markup stays text") << "1|<b>x</b>"
                                           << "<b>x</b>" << false << QString();
    }

    void theDetailShowsWhatTheGroupHas() {
        QFETCH(QString, row);
        QFETCH(QString, name);
        QFETCH(bool, intro);
        QFETCH(QString, notice);
        auto store = storeWith(groupRows({row}));
        GroupListView view(*store);
        view.resize(900, 600);
        view.show();
        view.selectRow(0);
        GroupDetailPane* pane = view.detailPane();
        QCOMPARE(pane->nameLabel()->text(), name);
        QCOMPARE(pane->nameLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(pane->introLabel() != nullptr, intro);
        // A missing notice label is compared as an empty string.
        QCOMPARE(pane->noticeLabel() ? pane->noticeLabel()->text() : QString(), notice);
        // Only a notice label that exists is checked for centring.
        if (pane->noticeLabel()) QVERIFY(pane->noticeLabel()->alignment() & Qt::AlignHCenter);
        QCOMPARE(unnamedControls(&view), QStringList{});
    }

    void theChosenGroupOutlivesSearchAndRefresh() {
        auto store = storeWith(groupRows({"1|Alpha||旧公告", "2|Beta"}));
        GroupListView view(*store);
        view.resize(900, 600);
        view.show();
        view.selectRow(0);
        typeGroupSearch(view, QStringLiteral("Beta"));
        // Alpha is searched away, but the detail still shows group 1.
        QCOMPARE(view.detailPane()->record().groupid, 1);
        QCOMPARE(view.highlightedRow(), -1);
        typeGroupSearch(view, QString());
        QCOMPARE(view.highlightedRow(), 0);
        useGroups(*store, groupRows({"1|Alpha||新公告", "2|Beta"}));
        // The changed notice does not reach the detail, which keeps its record, and the highlight
        // goes because the row no longer equals it.
        QCOMPARE(view.detailPane()->noticeLabel()->text(), QStringLiteral("公告：旧公告"));
        QCOMPARE(view.highlightedRow(), -1);
    }

    void enteringOpensTheGroupChat() {
        // No override here: the groups come from the fixture's own data.
        auto store = f.signedIn();
        GroupListView view(*store);
        view.resize(900, 600);
        view.show();
        QCOMPARE(shownGroupNames(view.rows()), (QStringList{"Kivo 体验群", "周末徒步"}));
        view.selectRow(1);
        // The tab is set to groups first, so the switch to chat is observable.
        store->navigation()->setSelectedTab(Navigation::Tab::groups);
        QTest::mouseClick(view.detailPane()->enterButton(), Qt::LeftButton);
        QCOMPARE(store->navigation()->selectedTab(), Navigation::Tab::chat);
        // The session is selected asynchronously, so the comparison retries for up to 5 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(store->conversation()->selectedSessionIDValue(), 103, 5000);
    }
};

QTEST_MAIN(TestGroupList)
#include "test_group_list.moc"
