// The mini-program list applied in place: rows that stay move, changed rows
// report themselves, and the id index names every row after each update.

#include "services/store/lists/mini_program_list_model.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

namespace {

// Builds an item with only an app id and a name. An empty name becomes a fixed prefix plus the id,
// so by default each id carries its own name and two lists built from the same ids compare equal
// row for row. A name of spaces is not empty, so namesAreOneCappedLine can pass a blank name
// through unchanged.
MiniProgramItem program(const QString& id, const QString& name = {}) {
    MiniProgramItem m;
    m.appId = id;
    m.name = name.isEmpty() ? QStringLiteral("名 ") + id : name;
    return m;
}

// Builds one item per id, in the given order, with repeats kept, so an update can be fed an answer
// that names an id twice.
QList<MiniProgramItem> programs(const QStringList& ids) {
    QList<MiniProgramItem> items;
    for (const QString& id : ids)
        items.append(program(id));
    return items;
}

// Reads the app ids from the top row down.
QStringList listIdsOf(const MiniProgramListModel& model) {
    QStringList ids;
    for (int row = 0; row < model.count(); ++row)
        ids.append(model.at(row).appId);
    return ids;
}

// Checks both the row order and the id index: each expected id must map to the row that holds it.
// Callers pass lists without repeats, so each id has exactly one row. An id that no row holds must
// give -1.
void verify(const MiniProgramListModel& model, const QStringList& expected) {
    QCOMPARE(listIdsOf(model), expected);
    for (int row = 0; row < expected.size(); ++row)
        QCOMPARE(model.rowOf(expected.at(row)), row);
    QCOMPARE(model.rowOf(QStringLiteral("none")), -1);
}

} // namespace

class TestMiniProgramListModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The counts are of signals, not rows. In "appended", c and d arrive in one rowsInserted. In
    // "mixed", removing a and c (apart) gives 2 removes and leaves b,d. Moving d before b gives 1
    // move and leaves d,b. Adding e between them and f at the end gives 2 inserts, which yields
    // d,e,b,f. In "duplicates", a,b,a,b keeps the first a and b, so only b is inserted.
    void updatesAreAppliedInPlace_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("inserts");
        QTest::addColumn<int>("removes");
        QTest::newRow("same") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"} << 0 << 0
                              << 0;
        QTest::newRow("appended") << QStringList{"a", "b"} << QStringList{"a", "b", "c", "d"} << 0
                                  << 1 << 0;
        QTest::newRow("inserted in the middle")
            << QStringList{"a", "d"} << QStringList{"a", "b", "c", "d"} << 0 << 1 << 0;
        QTest::newRow("removed") << QStringList{"a", "b", "c", "d"} << QStringList{"a", "d"} << 0
                                 << 0 << 1;
        QTest::newRow("moved to the front")
            << QStringList{"a", "b", "c"} << QStringList{"c", "a", "b"} << 1 << 0 << 0;
        QTest::newRow("mixed") << QStringList{"a", "b", "c", "d"} << QStringList{"d", "e", "b", "f"}
                               << 1 << 2 << 2;
        QTest::newRow("duplicates in the answer")
            << QStringList{"a"} << QStringList{"a", "b", "a", "b"} << 0 << 1 << 0;
    }

    void updatesAreAppliedInPlace() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, moves);
        QFETCH(int, inserts);
        QFETCH(int, removes);
        MiniProgramListModel model;
        QAbstractItemModelTester tester(&model);
        model.update(programs(before));
        // The spies are attached only after the first update, so they count the second update
        // alone.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.update(programs(after));
        // The model is expected to keep the first occurrence of each id and drop later repeats.
        QStringList expected;
        for (const QString& id : after)
            if (!expected.contains(id)) expected.append(id);
        verify(model, expected);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(moved.count(), moves);
        QCOMPARE(inserted.count(), inserts);
        QCOMPARE(removed.count(), removes);
        // No row reports a data change because each name comes from its id and so matches the row
        // already shown.
        QCOMPARE(changed.count(), 0);
    }

    // Only the middle item gets a new name. There must be exactly one dataChanged, its top-left
    // index must be row 1, and the name role must read back the new text.
    void aChangedRowReportsItselfOnly() {
        MiniProgramListModel model;
        model.update(programs({"a", "b", "c"}));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QList<MiniProgramItem> next = programs({"a", "b", "c"});
        next[1].name = QStringLiteral("新名字");
        model.update(next);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(model.data(model.index(1), MiniProgramListModel::NameRole).toString(),
                 QStringLiteral("新名字"));
    }

    // Reversing 300 rows expects a single modelReset instead of a long run of moves, and the index
    // must still be right afterwards.
    void aLargeReorderingResets() {
        MiniProgramListModel model;
        QStringList ids;
        for (int i = 0; i < 300; ++i)
            ids.append(QString::number(i));
        model.update(programs(ids));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        std::reverse(ids.begin(), ids.end());
        model.update(programs(ids));
        QCOMPARE(resets.count(), 1);
        verify(model, ids);
    }

    // The fixed seed makes every round repeatable. Each round draws up to 11 ids from 0 to 15 and
    // drops repeats, so a round can hold no rows at all. The model must match each list after each
    // update.
    void randomUpdatesKeepTheIndex() {
        MiniProgramListModel model;
        QAbstractItemModelTester tester(&model);
        QRandomGenerator random(7);
        for (int round = 0; round < 200; ++round) {
            QStringList ids;
            const int count = random.bounded(12);
            for (int i = 0; i < count; ++i) {
                const QString id = QString::number(random.bounded(16));
                if (!ids.contains(id)) ids.append(id);
            }
            model.update(programs(ids));
            verify(model, ids);
        }
    }

    // Each line break becomes one space, including \r\n and U+2028. Markup is shown as plain text.
    // A 50-character name is cut to 40 characters plus an ellipsis. A name of only spaces falls
    // back to the app id.
    void namesAreOneCappedLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "天气"
                               << "天气";
        QTest::newRow("line breaks") << "a\nb\r\nc\u2028d"
                                     << "a b c d";
        QTest::newRow("markup stays text") << "<b>x</b>"
                                           << "<b>x</b>";
        QTest::newRow("long") << QString(50, u'字') << QString(40, u'字') + u'…';
        QTest::newRow("blank") << "   "
                               << "app.id";
    }

    // The accessible text must be the same single capped line as the display text.
    void namesAreOneCappedLine() {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        MiniProgramListModel model;
        model.update({program(QStringLiteral("app.id"), name)});
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), shown);
        QCOMPARE(model.data(model.index(0), Qt::AccessibleTextRole).toString(), shown);
    }
};

// The tests need no GUI application object.
QTEST_GUILESS_MAIN(TestMiniProgramListModel)
#include "test_mini_program_list_model.moc"
