// The merge-forward target sheet: its two sections, the pick and the
// cancel, and the pane's factory that hands a pick to the store.

#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "support/composer_fixture.h"
#include "support/contact_rows.h"
#include "views/chat/composer/composer_sheets.h"
#include "views/chat/pane_sheet_presenter.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/merge_forward_target_sheet.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// Registering the two row types lets the data-driven tests use QList<Friend> and QList<GroupItem>
// as QTest columns and QFETCH them.
Q_DECLARE_METATYPE(kivo::Friend)
Q_DECLARE_METATYPE(kivo::GroupItem)

using namespace kivo;
using namespace kivo::test;

namespace {

// Records what the sheet's two callbacks received, in call order. A test can then tell which
// section a click reached, and whether the sheet was still showing when the callback ran.
struct Picks {
    QList<qint64> friends;
    QList<qint64> groups;
    // Overwritten on each pick, so it reflects the latest pick only. It stays false when nothing
    // is picked.
    bool sheetOpenAtPick = false;
};

// Returns the text of every row from top to bottom, section headers included, so one comparison
// checks the whole layout of both sections.
QStringList rowTexts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestMergeForwardTargetSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<MergeForwardTargetSheet> make(QList<Friend> friends, QList<GroupItem> groups,
                                                  Picks& picks) {
        // Both callbacks capture `picks` by reference, so the caller's Picks must outlive the
        // returned sheet. They read `m_open` rather than the local pointer to learn whether the
        // sheet is visible at the moment of the pick.
        auto sheet = std::make_unique<MergeForwardTargetSheet>(
            friends, groups,
            [&picks, this](qint64 uid) {
                picks.friends << uid;
                picks.sheetOpenAtPick = m_open && m_open->isVisible();
            },
            [&picks, this](qint64 id) {
                picks.groups << id;
                picks.sheetOpenAtPick = m_open && m_open->isVisible();
            });
        // Set before show() so a pick made right away already finds the sheet. As a QPointer it
        // turns null once this sheet is destroyed, so a stale callback reads false instead of a
        // freed object.
        m_open = sheet.get();
        sheet->show();
        return sheet;
    }

    void click(MergeForwardTargetSheet& sheet, int row) {
        QListWidget* list = sheet.list();
        // Right after show() the view may not have laid out its items yet. The center of an
        // invalid rect would land on no row, so the test waits for a real rect first.
        QTRY_VERIFY(list->visualItemRect(list->item(row)).isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }

    // Points at the sheet most recently built by make(). The pick callbacks read it.
    QPointer<MergeForwardTargetSheet> m_open;
    // Shared by every test function: started once in initTestCase and torn down after each test in
    // cleanup.
    ComposerFixture fx;

private Q_SLOTS:
    void initTestCase() { QVERIFY(fx.start()); }
    void cleanup() { fx.teardown(); }

    void sections_data() {
        QTest::addColumn<QList<Friend>>("friends");
        QTest::addColumn<QList<GroupItem>>("groups");
        QTest::addColumn<QStringList>("rows");
        // The friends cover four naming cases. The 10002 row has a third text, and that text is
        // shown instead of the name. The 10003 row has only a name. The 10004 row has no name, and
        // the 10005 row has an empty one. Both of these fall back to a label built from the uid,
        // such as "用户10004".
        const QList<Friend> friends{friendRow(10002, "李雷", "老李"), friendRow(10003, "韩梅梅"),
                                    friendRow(10004, std::nullopt), friendRow(10005, "")};
        // The group with an empty name and the group with no name are both shown with the same
        // text as the groups' section header.
        const QList<GroupItem> groups{groupRow(20001, "Kivo 体验群"), groupRow(20002, ""),
                                      groupRow(20003, std::nullopt)};
        // The expected order is the friends header, the friends, then the groups header and the
        // groups.
        QTest::newRow("both lists")
            << friends << groups
            << QStringList{"好友", "老李",        "韩梅梅", "用户10004", "用户10005",
                           "群聊", "Kivo 体验群", "群聊",   "群聊"};
        // An empty section still shows its header. That is why the "nothing" row below expects
        // exactly two rows.
        QTest::newRow("no friends") << QList<Friend>() << groups
                                    << QStringList{"好友", "群聊", "Kivo 体验群", "群聊", "群聊"};
        QTest::newRow("no groups")
            << friends.mid(0, 1) << QList<GroupItem>() << QStringList{"好友", "老李", "群聊"};
        QTest::newRow("nothing") << QList<Friend>() << QList<GroupItem>()
                                 << QStringList{"好友", "群聊"};
    }

    void sections() {
        QFETCH(QList<Friend>, friends);
        QFETCH(QList<GroupItem>, groups);
        QFETCH(QStringList, rows);
        Picks picks;
        auto sheet = make(friends, groups, picks);
        QCOMPARE(rowTexts(sheet->list()), rows);
        // The size stays fixed at 400×480 whatever the number of rows.
        QCOMPARE(sheet->size(), QSize(400, 480));
    }

    void pick_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<qint64>>("friends");
        QTest::addColumn<QList<qint64>>("groups");
        // With two friends and two groups, the rows are: header 0, 10002 at 1, 10003 at 2, header
        // 3, 20001 at 4 and 20002 at 5. So row 2 picks 10003 and row 5 picks 20002.
        QTest::newRow("a friend") << 2 << QList<qint64>{10003} << QList<qint64>();
        QTest::newRow("a group without a name") << 5 << QList<qint64>() << QList<qint64>{20002};
        // Clicking a header calls neither callback, and the sheet stays open.
        QTest::newRow("a section header picks nothing") << 0 << QList<qint64>() << QList<qint64>();
    }

    void pick() {
        QFETCH(int, row);
        QFETCH(QList<qint64>, friends);
        QFETCH(QList<qint64>, groups);
        Picks picks;
        auto sheet = make({friendRow(10002, "李雷"), friendRow(10003, "韩梅梅")},
                          {groupRow(20001, "Kivo 体验群"), groupRow(20002, "")}, picks);
        click(*sheet, row);
        QCOMPARE(picks.friends, friends);
        QCOMPARE(picks.groups, groups);
        const bool picked = !friends.isEmpty() || !groups.isEmpty();
        // The sheet closes only when a row was picked. A header click leaves it visible.
        QCOMPARE(sheet->isVisible(), !picked);
        if (picked) {
            QVERIFY(picks.sheetOpenAtPick); // the action runs before the sheet closes
            QCOMPARE(sheet->result(), int(QDialog::Accepted));
        }
    }

    // The sheet reacts to both itemClicked and itemActivated. Emitting both for row 1 (friend
    // 10002) must still record a single pick.
    void aDoubleClickPicksOnce() {
        Picks picks;
        auto sheet = make({friendRow(10002, "李雷")}, {}, picks);
        QListWidget* list = sheet->list();
        // What a double click delivers: the click, then the activation.
        Q_EMIT list->itemClicked(list->item(1));
        Q_EMIT list->itemActivated(list->item(1));
        QCOMPARE(picks.friends, QList<qint64>{10002});
    }

    // Cancel closes the sheet with Rejected, and neither callback runs.
    void cancelCallsNeither() {
        Picks picks;
        auto sheet = make({friendRow(10002, "李雷")}, {groupRow(20001, "群")}, picks);
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(sheet->result(), int(QDialog::Rejected));
        QVERIFY(picks.friends.isEmpty() && picks.groups.isEmpty());
    }

    void thePanesFactoryHandsThePickToTheStore() {
        // Opens chat 101 in the fixture. The factory installed by addComposerSheets then has a
        // pane and a store to work with.
        QVERIFY(fx.open(101));
        PaneSheets sheets;
        addComposerSheets(sheets);
        QVERIFY(sheets.mergeTarget);
        // The sheet's friends section comes from the contacts store. Without this wait, the sheet
        // could open before the friends have loaded.
        QTRY_VERIFY_WITH_TIMEOUT(!fx.store->contacts()->friends()->isEmpty(), 5000);
        fx.store->conversation()->setMultiSelectMode(true);
        // Enters multi-select with two message ids chosen, so a pick has messages to forward.
        fx.store->conversation()->setSelectedMessageMids({5001, 5002});
        PaneSheetPresenter presenter(*fx.store, *fx.pane, sheets, nullptr);
        presenter.presentMergeTarget();
        QPointer<MergeForwardTargetSheet> sheet =
            qobject_cast<MergeForwardTargetSheet*>(presenter.dialog(PaneSheet::MergeTarget));
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        // The store's friends first: 李雷 is the demo account's first friend.
        QCOMPARE(rowTexts(sheet->list()).mid(0, 2), (QStringList{"好友", "李雷"}));
        // Clearing the recorded requests means only requests made after the pick are counted
        // below.
        fx.f.http.clearRequests();
        click(*sheet, 1);
        // After the pick the sheet is either hidden or already deleted. The presenter also drops
        // it from its table.
        QVERIFY(!sheet || !sheet->isVisible());
        QVERIFY(!presenter.dialog(PaneSheet::MergeTarget));
        const QString actChat = QStringLiteral("/myzorq/chat/actChat");
        // The pick of row 1, friend 10002, must end in an actChat request whose touid parameter is
        // that uid.
        QTRY_VERIFY_WITH_TIMEOUT(fx.f.http.callCount(actChat) > 0, 5000);
        QCOMPARE(fx.f.http.requests(actChat).first().param(QStringLiteral("touid")),
                 QStringLiteral("10002"));
    }
};

QTEST_MAIN(TestMergeForwardTargetSheet)
#include "test_merge_forward_target_sheet.moc"
