// Row positions of the lists that measure only what is near the screen.

#include "views/common/row_positions.h"

#include <QTest>

using namespace kivo;

class TestRowPositions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layOutPlacesRowsApartWithPadding() {
        RowPositions rows;
        // With no rows the content height is the top and bottom paddings only: 10 + 6 = 16. The
        // middle argument is the gap between rows.
        rows.layOut(10, 4, 6);
        QCOMPARE(rows.contentHeight(), 16); // no rows: the paddings only
        // Three rows estimated at 20 high; they are not laid out again until layOut runs.
        rows.resetTo(3, 20);
        QVERIFY(!rows.isLaidOut());
        rows.setMeasured(1, 50);
        rows.layOut(10, 4, 6);
        QVERIFY(rows.isLaidOut());
        QCOMPARE(rows.top(0), 10);
        // Row 1 starts at 10 + 20 + 4 = 34 and row 2 at 34 + 50 + 4 = 88; the content ends after
        // row 2's 20 and the bottom padding of 6.
        QCOMPARE(rows.top(1), 34);
        QCOMPARE(rows.top(2), 88);
        QCOMPARE(rows.contentHeight(), 88 + 20 + 6);
    }

    void rowAtFindsTheFirstRowReachingBelow_data() {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("row");
        // Rows at 0-9, 10-39, 40-44.
        QTest::newRow("above") << -5 << 0;
        QTest::newRow("first top") << 0 << 0;
        QTest::newRow("first bottom") << 9 << 0;
        QTest::newRow("second top") << 10 << 1;
        QTest::newRow("last bottom") << 44 << 2;
        QTest::newRow("below") << 45 << 3;
    }

    void rowAtFindsTheFirstRowReachingBelow() {
        QFETCH(int, y);
        QFETCH(int, row);
        RowPositions rows;
        rows.resetTo(3, 0);
        rows.setMeasured(0, 10);
        rows.setMeasured(1, 30);
        rows.setMeasured(2, 5);
        rows.layOut(0, 0, 0);
        QCOMPARE(rows.rowAt(y), row);
    }

    void measureBetweenMeasuresOnlyStaleRowsInRange() {
        RowPositions rows;
        rows.resetTo(100, 10); // rows 10 high, row r at 10 * r
        rows.layOut(0, 0, 0);
        QList<int> measured;
        const auto measure = [&](int row) {
            measured.append(row);
            return 10;
        };
        // One row before the one at 200 (row 20) through the last starting at or above 300.
        QVERIFY(!rows.measureBetween(200, 300, measure));
        QCOMPARE(measured.size(), 12);
        QCOMPARE(measured.first(), 19);
        QCOMPARE(measured.last(), 30);

        measured.clear();
        // Rows 19 to 30 are now measured, so marking only 25 stale means only it is measured
        // again.
        rows.markStale(25);
        QVERIFY(rows.measureBetween(200, 300, [&](int row) {
            measured.append(row);
            return 40;
        }));
        QCOMPARE(measured, QList<int>{25});
        QVERIFY(rows.isMeasured(25));
        QCOMPARE(rows.height(25), 40);
    }

    void insertAndEraseKeepTheOtherRows() {
        RowPositions rows;
        rows.resetTo(3, 10);
        rows.setMeasured(0, 11);
        rows.setMeasured(2, 13);
        // Two rows estimated at 99 go in at index 1. Old row 1 moves to 3 and old row 2 (measured
        // 13) moves to 4, while the new row 2 is unmeasured.
        rows.insert(1, 2, 99);
        QCOMPARE(rows.count(), 5);
        QCOMPARE(rows.height(0), 11);
        QCOMPARE(rows.height(1), 99);
        QVERIFY(!rows.isMeasured(2));
        QCOMPARE(rows.height(4), 13);
        QVERIFY(rows.isMeasured(4));
        // Removes rows 1 to 3, leaving the old rows 0 and 4.
        rows.erase(1, 3);
        QCOMPARE(rows.count(), 2);
        QCOMPARE(rows.height(1), 13);
        // A new count keeps what was measured as an estimate.
        rows.resetTo(3, 7);
        QCOMPARE(rows.height(1), 13);
        QCOMPARE(rows.height(2), 7);
        QVERIFY(!rows.isMeasured(0));
    }
};

QTEST_MAIN(TestRowPositions)
#include "test_row_positions.moc"
