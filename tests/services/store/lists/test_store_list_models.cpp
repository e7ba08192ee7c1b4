// The store's list models: the shared id → row index, in-place changes of
// the feed models, and the session list's stable re-sort.

#include "services/store/lists/channel_video_list_model.h"
#include "services/store/lists/id_row_index.h"
#include "services/store/lists/moment_list_model.h"
#include "services/store/lists/session_list_model.h"
#include "services/store/session_order.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

namespace {

// A moment item that sets only the id, the field the feed model matches rows on.
MomentItem moment(qint64 id) {
    MomentItem m;
    m.id = id;
    return m;
}

// A video with its id and its author's uid, which setFollowedForAuthor selects rows by.
ChannelVideo video(qint64 id, qint64 uid) {
    ChannelVideo v;
    v.id = id;
    v.uid = uid;
    return v;
}

// A session carrying the sendtime text and topflag that the stable sort test varies.
SessionRow session(qint64 id, const char* sendtime, int topflag = 0) {
    ChatSession s;
    s.id = id;
    s.sendtime = QString::fromLatin1(sendtime);
    s.topflag = topflag;
    return SessionRow::make(s);
}

// Reads the session ids from the top row down.
QList<qint64> ids(const SessionListModel& model) {
    QList<qint64> out;
    for (int i = 0; i < model.count(); ++i)
        out << model.at(i).id;
    return out;
}

// An identity key function, so IdRowIndex can index a plain list of ids.
qint64 self(qint64 value) {
    return value;
}

} // namespace

class TestStoreListModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With 7,8,7,9, the id 7 maps to row 0, the upper of its two rows.
    void indexNamesTheUpperRowOfAnId() {
        QList<qint64> rows{7, 8, 7, 9};
        IdRowIndex index;
        index.rebuild(rows, self);
        QCOMPARE(index.rowOf(7), 0);
        QCOMPARE(index.rowOf(9), 3);
        QCOMPARE(index.rowOf(1), -1);
        // The upper 7 goes: the lower one is found, and the rows below shift.
        rows.removeAt(0);
        // The index is told which id left and from which row. It must then find the remaining 7 at
        // row 1 and shift 8 and 9 up by one.
        index.removed(rows, self, 7, 0);
        QCOMPARE(index.rowOf(8), 0);
        QCOMPARE(index.rowOf(7), 1);
        QCOMPARE(index.rowOf(9), 2);
        rows.append({9, 10});
        // Only rows from 3 on are new. The 9 at row 4 must not replace the 9 already at row 2, and
        // 10 goes to row 4.
        index.appended(rows, self, 3);
        QCOMPARE(index.rowOf(9), 2);
        QCOMPARE(index.rowOf(10), 4);
    }

    // appendNew skips ids already shown. From 4,3,2 only 3 and 2 are new, so it returns 2 in one
    // insert signal. A page holding only 5 adds nothing and sends no signal.
    void momentsChangeInPlace() {
        MomentListModel model;
        model.replaceAll({moment(5), moment(4)});
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QCOMPARE(model.appendNew({moment(4), moment(3), moment(2)}), 2);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model.appendNew({moment(5)}), 0);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model.lastId(), std::optional<qint64>(2));

        // The rows are now 5,4,3,2, so row 2 holds moment 3.
        MomentItem liked = model.at(2);
        liked.liked = true;
        model.update(liked);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
        model.update(liked); // unchanged: nothing announced
        QCOMPARE(changed.count(), 1);

        // Removing 4 leaves 5,3,2. The index must shift 3 and 2 up, and the liked flag must stay
        // with moment 3.
        model.remove(4);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(model.rowOf(3), 1);
        QCOMPARE(model.rowOf(2), 2);
        QVERIFY(!model.contains(4));
        QVERIFY(model.at(1).liked);
    }

    // Author 7 owns videos 1 and 3, and 3 is already followed, so only row 0 changes. That gives
    // one dataChanged whose third argument lists exactly the followed and record roles.
    void followMarksOnlyTheAuthorsChangedRows() {
        ChannelVideoListModel model;
        ChannelVideo followed = video(3, 7);
        followed.followed = true;
        model.replaceAll({video(1, 7), video(2, 8), followed});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setFollowedForAuthor(7, true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(2).value<QList<int>>(),
                 (QList<int>{ChannelVideoListModel::FollowedRole,
                             ChannelVideoListModel::VideoRecordRole}));
        QVERIFY(model.at(0).followed);
        QVERIFY(!model.at(1).followed);
    }

    // The sendtimes b,c,a,d must come out as 4,2,1,3. The result must arrive in one layoutChanged,
    // with no moves and no reset. The index must be rebuilt, so rowOf gives each session's new
    // row.
    void sessionSortMovesOneRowOrRelaysTheLayout() {
        SessionListModel model;
        model.replaceAll({session(1, "b"), session(2, "c"), session(3, "a"), session(4, "d")});
        QPersistentModelIndex third(model.index(2));
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.stableSort(SessionOrder::before);
        QCOMPARE(ids(model), (QList<qint64>{4, 2, 1, 3}));
        QCOMPARE(moved.count(), 0);
        QCOMPARE(layout.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(third.row(), 3); // a selection follows its row
        QCOMPARE(model.rowOf(1), 2);
        QCOMPARE(model.rowOf(4), 0);

        // Sorted already: nothing at all.
        model.stableSort(SessionOrder::before);
        // A list already in order must send no layout change and no move.
        QCOMPARE(layout.count(), 1);
        QCOMPARE(moved.count(), 0);
    }
};

// The test's main creates the application object from the test macro and runs every private slot.
QTEST_MAIN(TestStoreListModels)
#include "test_store_list_models.moc"
