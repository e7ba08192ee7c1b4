// The chat list model's index after moves: every id must name its row, and of
// two rows with one id the upper one, whatever order the moves come in.

#include "services/store/lists/session_list_model.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

namespace {

SessionRow rowFor(qint64 id) {
    ChatSession session;
    session.id = id;
    session.name = QStringLiteral("chat %1").arg(id);
    return SessionRow::make(session);
}

QList<SessionRow> rowsFor(const QList<qint64>& ids) {
    QList<SessionRow> rows;
    for (qint64 id : ids)
        rows.append(rowFor(id));
    return rows;
}

// The row a lookup by id must give: the first one holding the id.
int firstRowOf(const QList<qint64>& ids, qint64 id) {
    return int(ids.indexOf(id));
}

} // namespace

class TestSessionListModel : public QObject {
    Q_OBJECT

private slots:
    void randomMovesKeepTheIndex_data() {
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("distinct ids") << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("an id twice") << QList<qint64>{1, 2, 3, 2, 5, 6, 7, 8, 2, 10};
    }

    void randomMovesKeepTheIndex() {
        QFETCH(QList<qint64>, ids);
        SessionListModel model;
        QAbstractItemModelTester tester(&model);
        model.replaceAll(rowsFor(ids));
        QList<qint64> expected = ids;
        QRandomGenerator random(42);
        for (int step = 0; step < 300; ++step) {
            const int from = random.bounded(int(expected.size()));
            const int to = random.bounded(int(expected.size()));
            model.moveRow(from, to);
            expected.move(from, to);
            for (int row = 0; row < expected.size(); ++row)
                QCOMPARE(model.at(row).id, expected.at(row));
            for (qint64 id : ids)
                QCOMPARE(model.rowOf(id), firstRowOf(expected, id));
        }
        QCOMPARE(model.rowOf(999), -1);
    }

    void moveAnnouncesOneRowAndTheIndexIsCurrentInsideTheSignal() {
        SessionListModel model;
        model.replaceAll(rowsFor({1, 2, 3, 4}));
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        int seenRow = -2;
        connect(&model, &QAbstractItemModel::rowsMoved, this,
                [&] { seenRow = model.rowOf(4); });
        model.moveRow(3, 0);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(seenRow, 0);
        QCOMPARE(model.rowOf(1), 1);
        model.moveRow(2, 2); // already there: nothing
        QCOMPARE(moved.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionListModel)
#include "test_session_list_model.moc"
