// The open chat's message model under every change the store makes: after
// each one, a mid must name its row (of two rows with one mid, the upper one)
// and rows without a mid must not be found.

#include "services/store/lists/message_list_model.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace kivo;

namespace {

// mid 0 stands for a row the server has not confirmed yet.
MessageRow rowFor(qint64 mid) {
    QJsonObject object{{"uid", 7}, {"ct", 1}, {"c", QStringLiteral("m%1").arg(mid)}};
    if (mid != 0) object.insert("mid", mid);
    return MessageRow::make(*ChatMessage::from(object), std::nullopt);
}

QList<MessageRow> rowsFor(const QList<qint64>& mids) {
    QList<MessageRow> rows;
    for (qint64 mid : mids)
        rows.append(rowFor(mid));
    return rows;
}

} // namespace

class TestMessageListModel : public QObject {
    Q_OBJECT

    // Checks the model against the list it should hold.
    static void verify(const MessageListModel& model, const QList<qint64>& expected) {
        QCOMPARE(model.count(), int(expected.size()));
        for (int row = 0; row < expected.size(); ++row)
            QCOMPARE(model.at(row).mid.value_or(0), expected.at(row));
        for (int row = 0; row < expected.size(); ++row) {
            const qint64 mid = expected.at(row);
            if (mid == 0) continue;
            QCOMPARE(model.rowOfMid(mid), int(expected.indexOf(mid)));
            QVERIFY(model.containsMid(mid));
        }
        QCOMPARE(model.rowOfMid(0), -1);
        QCOMPARE(model.rowOfMid(999'999), -1);
    }

private slots:
    void randomChangesKeepTheIndex_data() {
        QTest::addColumn<bool>("repeatMids");
        QTest::newRow("distinct mids") << false;
        QTest::newRow("repeated mids") << true;
    }

    void randomChangesKeepTheIndex() {
        QFETCH(bool, repeatMids);
        MessageListModel model;
        QAbstractItemModelTester tester(&model);
        QList<qint64> expected{1, 2, 0, 3};
        model.replaceAll(rowsFor(expected));
        QRandomGenerator random(7);
        qint64 nextMid = 100;
        // A new mid, an unconfirmed row now and then, or (when repeating)
        // a mid the list already holds.
        auto pickMid = [&] {
            const int roll = random.bounded(10);
            if (roll == 0) return qint64(0);
            if (repeatMids && roll < 4 && !expected.isEmpty())
                return expected.at(random.bounded(int(expected.size())));
            return ++nextMid;
        };
        for (int step = 0; step < 400; ++step) {
            const int n = int(expected.size());
            switch (random.bounded(7)) {
            case 0: { // the newest message
                const qint64 mid = pickMid();
                model.append(rowFor(mid));
                expected.append(mid);
                break;
            }
            case 1: { // an older page in front
                QList<qint64> page;
                for (int i = random.bounded(1, 5); i > 0; --i)
                    page.append(pickMid());
                model.insertRows(0, rowsFor(page));
                expected = page + expected;
                break;
            }
            case 2: { // rows somewhere inside or at the end
                const int before = random.bounded(n + 1);
                QList<qint64> rows{pickMid(), pickMid()};
                model.insertRows(before, rowsFor(rows));
                for (int i = 0; i < rows.size(); ++i)
                    expected.insert(before + i, rows.at(i));
                break;
            }
            case 3: // one row out, more often at either end
                if (n > 0) {
                    const int pick = random.bounded(3);
                    const int row = pick == 0 ? 0 : pick == 1 ? n - 1 : random.bounded(n);
                    model.removeAt(row);
                    expected.removeAt(row);
                }
                break;
            case 4: // every row of one mid
                if (n > 0) {
                    const qint64 mid = expected.at(random.bounded(n));
                    const int removed = model.removeMid(mid);
                    QCOMPARE(removed, mid == 0 ? 0 : int(expected.count(mid)));
                    if (mid != 0) expected.removeAll(mid);
                }
                break;
            case 5: // a row confirmed or replaced under another mid
                if (n > 0) {
                    const int row = random.bounded(n);
                    const qint64 mid = pickMid();
                    model.replaceMessageAt(row, rowFor(mid).message, std::nullopt);
                    expected[row] = mid;
                }
                break;
            default: // keep the list from growing without end
                if (n > 40) {
                    expected = expected.mid(n - 10);
                    model.replaceAll(rowsFor(expected));
                }
                break;
            }
            verify(model, expected);
            if (QTest::currentTestFailed()) {
                qWarning() << "at step" << step << expected;
                return;
            }
        }
    }

    void anOlderPageLeavesTheRowsBelowUnchanged() {
        MessageListModel model;
        model.replaceAll(rowsFor({10, 11, 12}));
        model.insertRows(0, rowsFor({7, 8, 9}));
        model.insertRows(0, rowsFor({4, 5, 6}));
        verify(model, {4, 5, 6, 7, 8, 9, 10, 11, 12});
        model.removeAt(0);
        model.removeAt(0);
        verify(model, {6, 7, 8, 9, 10, 11, 12});
        model.append(rowFor(13));
        verify(model, {6, 7, 8, 9, 10, 11, 12, 13});
    }

    // A page merges in one pass: rows older than every row shown go in
    // front, newer ones after the confirmed rows (before those still
    // waiting), the others between the rows around their mid, shown mids are
    // left out; interleaving ids move the rows in one change of the model.
    void aPageMergesByMid_data() {
        QTest::addColumn<QList<qint64>>("shown");
        QTest::addColumn<QList<qint64>>("page");
        QTest::addColumn<QList<qint64>>("merged");
        QTest::addColumn<int>("layoutChanges");
        QTest::newRow("older") << QList<qint64>{10, 11} << QList<qint64>{7, 8}
                               << QList<qint64>{7, 8, 10, 11} << 0;
        QTest::newRow("newer, before the waiting rows")
            << QList<qint64>{10, 11, 0} << QList<qint64>{12, 13} << QList<qint64>{10, 11, 12, 13, 0}
            << 0;
        QTest::newRow("interleaved")
            << QList<qint64>{10, 20, 30, 0} << QList<qint64>{5, 15, 25, 35, 20}
            << QList<qint64>{5, 10, 15, 20, 25, 30, 35, 0} << 1;
        QTest::newRow("out of order, repeated")
            << QList<qint64>{10, 20, 30} << QList<qint64>{25, 15, 25, 12}
            << QList<qint64>{10, 12, 15, 20, 25, 30} << 1;
        QTest::newRow("all shown")
            << QList<qint64>{10, 20} << QList<qint64>{20, 10} << QList<qint64>{10, 20} << 0;
    }
    void aPageMergesByMid() {
        QFETCH(QList<qint64>, shown);
        QFETCH(QList<qint64>, page);
        QFETCH(QList<qint64>, merged);
        QFETCH(int, layoutChanges);
        MessageListModel model;
        QAbstractItemModelTester tester(&model);
        model.replaceAll(rowsFor(shown));
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        model.mergeByMid(rowsFor(page));
        verify(model, merged);
        QCOMPARE(layouts.count(), layoutChanges);
        QCOMPARE(model.unconfirmedCount(), int(merged.count(0)));
    }

    // Interleaving pages of thousands of rows stay one pass each.
    void aHugeInterleavedPageMerges() {
        QList<qint64> shown;
        QList<qint64> page;
        for (qint64 i = 0; i < 20000; ++i)
            (i % 2 ? page : shown).append(1000 + i);
        MessageListModel model;
        model.replaceAll(rowsFor(shown));
        model.mergeByMid(rowsFor(page));
        QList<qint64> all = shown + page;
        std::sort(all.begin(), all.end());
        verify(model, all);
    }

    // Only rows without a mid are looked at, the oldest match wins, and
    // the count follows every change.
    void unconfirmedRowsAreCountedAndMatched() {
        MessageListModel model;
        model.replaceAll(rowsFor({10, 0, 11}));
        QCOMPARE(model.unconfirmedCount(), 1);
        model.append(rowFor(0));
        model.insertRows(0, rowsFor({0, 5}));
        QCOMPARE(model.unconfirmedCount(), 3);
        const auto unconfirmed = [](const MessageRow& row) { return !row.message.mid; };
        QCOMPARE(model.oldestUnconfirmed(unconfirmed), 0);
        QCOMPARE(model.oldestUnconfirmed([](const MessageRow&) { return false; }), -1);
        model.removeAt(0);
        QCOMPARE(model.unconfirmedCount(), 2);
        QCOMPARE(model.oldestUnconfirmed(unconfirmed), 2);
        // A row confirmed by the server stops counting.
        model.replaceMessageAt(2, rowFor(50).message, std::nullopt);
        QCOMPARE(model.unconfirmedCount(), 1);
        QCOMPARE(model.oldestUnconfirmed(unconfirmed), 4);
        model.clear();
        QCOMPARE(model.unconfirmedCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestMessageListModel)
#include "test_message_list_model.moc"
