// The friend and group list models: a refresh applied by id (rows updated,
// inserted, moved and removed in place, never a reset, views keeping their
// rows), the index staying right, and the friend order's code-point rule.

#include "services/store/lists/friend_list_model.h"
#include "services/store/lists/friend_order.h"
#include "services/store/lists/group_list_model.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

namespace {

// "uid" or "uid:nick" per row.
QList<Friend> friendsOf(const QStringList& specs) {
    QList<Friend> out;
    for (const QString& spec : specs) {
        Friend f;
        f.uid = spec.section(u':', 0, 0).toLongLong();
        // Without a colon the nick stays unset, which specsOf writes back as the bare uid, so
        // specs survive the trip unchanged.
        if (spec.contains(u':')) f.nick = spec.section(u':', 1);
        out << f;
    }
    return out;
}

QStringList specsOf(const FriendListModel& model) {
    QStringList out;
    for (const Friend& f : model.friends())
        out << (f.nick ? QStringLiteral("%1:%2").arg(f.uid).arg(*f.nick) : QString::number(f.uid));
    return out;
}

} // namespace

class TestContactListModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Expected counts are signal emissions, not rows: a contiguous block of inserted or removed
    // rows counts once, as in "from empty, in one block".
    void refreshAppliesByIdWithoutReset_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("moved");
        QTest::addColumn<int>("changed");

        const QStringList abc{"1:a", "2:b", "3:c"};
        QTest::newRow("same list") << abc << abc << 0 << 0 << 0 << 0;
        QTest::newRow("one changed") << abc << QStringList{"1:a", "2:B", "3:c"} << 0 << 0 << 0 << 1;
        QTest::newRow("one added in the middle")
            << abc << QStringList{"1:a", "4:d", "2:b", "3:c"} << 1 << 0 << 0 << 0;
        QTest::newRow("one removed") << abc << QStringList{"1:a", "3:c"} << 0 << 1 << 0 << 0;
        QTest::newRow("one moved up")
            << abc << QStringList{"3:c", "1:a", "2:b"} << 0 << 0 << 1 << 0;
        QTest::newRow("moved and changed")
            << abc << QStringList{"3:C", "1:a", "2:b"} << 0 << 0 << 1 << 1;
        QTest::newRow("from empty, in one block") << QStringList{} << abc << 1 << 0 << 0 << 0;
        QTest::newRow("to empty") << abc << QStringList{} << 0 << 1 << 0 << 0;
        // The three old rows go in one removal, while the two new rows come in two separate
        // insertions.
        QTest::newRow("all replaced") << abc << QStringList{"7:x", "8:y"} << 2 << 1 << 0 << 0;
        // A repeated id in the new list becomes an extra row with its own insertion rather than
        // being merged.
        QTest::newRow("an id twice in the answer")
            << abc << QStringList{"1:a", "2:b", "1:a", "3:c"} << 1 << 0 << 0 << 0;
        // Dropping the duplicate id costs one removal and no move.
        QTest::newRow("an id twice in the list")
            << QStringList{"1:a", "2:b", "1:a"} << QStringList{"1:a", "2:b"} << 0 << 1 << 0 << 0;
    }

    void refreshAppliesByIdWithoutReset() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, moved);
        QFETCH(int, changed);

        FriendListModel model;
        // The model is filled first so that the spies only see the second refresh.
        model.replaceAll(friendsOf(before));
        QCOMPARE(specsOf(model), before);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        model.replaceAll(friendsOf(after));
        QCOMPARE(specsOf(model), after);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserts.count(), inserted);
        QCOMPARE(removals.count(), removed);
        QCOMPARE(moves.count(), moved);
        QCOMPARE(changes.count(), changed);
        // The index names the upper row of every id.
        for (int row = int(model.count()) - 1; row >= 0; --row) {
            const qint64 uid = model.at(row).uid;
            int upper = row;
            for (int i = 0; i < row; ++i)
                if (model.at(i).uid == uid) upper = std::min(upper, i);
            QCOMPARE(model.rowOf(uid), upper);
        }
        // Names and keys follow their rows.
        for (int row = 0; row < model.count(); ++row) {
            // Cached names and sort keys must be updated along with every moved or changed row.
            QCOMPARE(model.nameAt(row), model.at(row).displayName());
            QCOMPARE(model.sortKey(row), FriendSortKey::of(model.at(row)));
        }
    }

    void aViewKeepsItsRowsAcrossARefresh() {
        FriendListModel model;
        model.replaceAll(friendsOf({"1:a", "2:b", "3:c", "4:d"}));
        const QPersistentModelIndex kept(model.index(2)); // uid 3
        model.replaceAll(friendsOf({"5:e", "1:a", "3:c", "4:D"}));
        // Uid 2 left and uid 5 came in above, yet the persistent index still points at uid 3,
        // again at row 2, because the refresh removes and inserts rows rather than resetting the
        // model.
        QVERIFY(kept.isValid());
        QCOMPARE(kept.data(FriendListModel::IdRole).toLongLong(), 3);
        QCOMPARE(kept.row(), 2);
    }

    void aChangedLetterAnnouncesTheSortKey() {
        FriendListModel model;
        QList<Friend> rows = friendsOf({"1:a"});
        model.replaceAll(rows);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        rows[0].letter = QStringLiteral("B");
        model.replaceAll(rows);
        QCOMPARE(changes.count(), 1);
        // Argument 2 of dataChanged is the list of changed roles: a new letter must announce the
        // sort key and letter roles but not the name role.
        const auto roles = changes.first().at(2).value<QList<int>>();
        QVERIFY(roles.contains(FriendListModel::SortKeyRole));
        QVERIFY(roles.contains(FriendListModel::LetterRole));
        QVERIFY(!roles.contains(FriendListModel::NameRole));
    }

    void groupsApplyByIdAndShowAName() {
        GroupListModel model;
        GroupItem team;
        team.groupid = 1;
        team.name = QStringLiteral("团队");
        GroupItem unnamed;
        unnamed.groupid = 2;
        unnamed.name = QString();
        model.replaceAll({team, unnamed});
        // An unnamed group is shown through nameAt with a fixed fallback name.
        QCOMPARE(model.nameAt(1), QStringLiteral("群聊"));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        unnamed.name = QStringLiteral("新群");
        // Swapping the two rows and renaming one gives one dataChanged and no reset; rowOf still
        // finds team, now at row 1.
        model.replaceAll({unnamed, team});
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(model.at(0).groupid, 2);
        QCOMPARE(model.nameAt(0), QStringLiteral("新群"));
        QCOMPARE(model.rowOf(1), 1);
    }

    void codePointOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // An empty string sorts before any other string.
        QTest::newRow("empty first") << QString() << QStringLiteral("#") << -1;
        QTest::newRow("# before A") << QStringLiteral("#") << QStringLiteral("A") << -1;
        QTest::newRow("Z before a") << QStringLiteral("Z") << QStringLiteral("a") << -1;
        // A string sorts before any longer string it is a prefix of.
        QTest::newRow("prefix first") << QStringLiteral("Li") << QStringLiteral("Lily") << -1;
        QTest::newRow("Latin before Chinese")
            << QStringLiteral("zoe") << QStringLiteral("李") << -1;
        // U+20BB7 is above U+FFFD, though its first UTF-16 unit is below.
        QTest::newRow("beyond U+FFFF after U+FFFD")
            << QStringLiteral("\uFFFD") << QString::fromUcs4(U"\U00020BB7") << -1;
        QTest::newRow("beyond U+FFFF after U+E000")
            << QStringLiteral("\uE000") << QString::fromUcs4(U"\U00010000") << -1;
        QTest::newRow("equal") << QStringLiteral("王") << QStringLiteral("王") << 0;
    }

    void codePointOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(compareCodePoints(a, b), order);
        // Each pair is also checked reversed, so compareCodePoints must flip its sign when its
        // arguments are swapped.
        QCOMPARE(compareCodePoints(b, a), -order);
    }

    void keysAreComposedBeforeTheyCompare() {
        Friend decomposed;
        decomposed.uid = 1;
        // An e followed by a combining acute and the single precomposed é must give equal sort
        // keys.
        decomposed.nick = QStringLiteral("e\u0301");
        Friend composed;
        composed.uid = 2;
        composed.nick = QStringLiteral("\u00e9");
        QCOMPARE(FriendSortKey::of(decomposed), FriendSortKey::of(composed));
        Friend noLetter;
        noLetter.uid = 3;
        noLetter.nick = QStringLiteral("Zed");
        Friend hash = noLetter;
        hash.letter = QStringLiteral("#");
        // A friend with no letter sorts before an otherwise equal one whose letter is #.
        QVERIFY(friendKeyLess(FriendSortKey::of(noLetter), FriendSortKey::of(hash)));
    }
};

QTEST_GUILESS_MAIN(TestContactListModels)
#include "test_contact_list_models.moc"
