// The moment friend picker over a hand-filled friend list: the search (the
// display name or the nick, any case, blanks show all), the count of the
// whole selection, taps written straight into the caller's set, the
// empty-list text, and a list that fills while the sheet is open.

#include "models/contacts/friend.h"
#include "services/store/lists/friend_list_model.h"
#include "support/unnamed_controls.h"
#include "views/moments/sheets/moment_friend_filter_model.h"
#include "views/moments/sheets/moment_friend_picker_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kivo;

namespace {

Friend pickerFriend(qint64 uid, std::optional<QString> nick, std::optional<QString> remark = {}) {
    Friend f;
    f.uid = uid;
    f.nick = std::move(nick);
    f.remarkname = std::move(remark);
    return f;
}

QList<Friend> pickerFriends() {
    return {pickerFriend(1, QStringLiteral("Alice"), QStringLiteral("同事小A")),
            pickerFriend(2, QStringLiteral("李雷")),
            pickerFriend(3, QStringLiteral("bob")),
            pickerFriend(4, std::nullopt),
            pickerFriend(5, QString(), QString()),
            pickerFriend(6, QStringLiteral("BOBBY"))};
}

} // namespace

class TestMomentFriendPicker : public QObject {
    Q_OBJECT

    std::unique_ptr<FriendListModel> friends;
    QSet<qint64> selected;
    std::unique_ptr<MomentFriendPickerSheet> sheet;

    MomentFriendPickerSheet& open(const QList<Friend>& rows) {
        friends = std::make_unique<FriendListModel>();
        friends->replaceAll(rows);
        sheet = std::make_unique<MomentFriendPickerSheet>(QStringLiteral("选择可见好友"), *friends,
                                                          selected);
        sheet->resize(360, 420);
        sheet->show();
        return *sheet;
    }

    QStringList shownNames() const {
        QStringList out;
        const QAbstractItemModel* model = sheet->list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, 0).data(FriendListModel::NameRole).toString();
        return out;
    }

private Q_SLOTS:
    void init() { selected.clear(); }
    void cleanup() {
        sheet.reset();
        friends.reset();
    }

    void search_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("names");
        const QStringList all{"同事小A", "李雷", "bob", "用户4", "用户5", "BOBBY"};
        QTest::newRow("none") << "" << all;
        QTest::newRow("spaces only") << "   " << all;
        QTest::newRow("nick behind a remark") << "alice" << QStringList{"同事小A"};
        QTest::newRow("remark") << "小a" << QStringList{"同事小A"};
        QTest::newRow("any case") << "BoB" << QStringList{"bob", "BOBBY"};
        QTest::newRow("trimmed") << " 李 " << QStringList{"李雷"};
        QTest::newRow("uid of a nameless friend") << "5" << QStringList{"用户5"};
        QTest::newRow("nobody") << "zzz" << QStringList{};
    }

    void search() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, names);
        open(pickerFriends());
        sheet->searchField()->setText(keyword);
        QCOMPARE(shownNames(), names);
        // A search matching nobody is an empty list, not the empty-list text.
        QVERIFY(!sheet->showsEmptyText());
    }

    // The count is the whole set: ids hidden by the search or in no row
    // count too. Two taps leave the set as it was.
    void countsTheWholeSelection() {
        selected = {999};
        open(pickerFriends());
        QCOMPARE(sheet->countLabel()->text(), QStringLiteral("已选 1"));
        QSignalSpy changes(sheet.get(), &MomentFriendPickerSheet::selectionChanged);
        const QRect first = sheet->list()->visualRect(sheet->list()->model()->index(0, 0));
        QTest::mouseClick(sheet->list()->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(selected, (QSet<qint64>{999, 1}));
        QVERIFY(sheet->list()
                    ->model()
                    ->index(0, 0)
                    .data(MomentFriendFilterModel::SelectedRole)
                    .toBool());
        sheet->searchField()->setText(QStringLiteral("bob"));
        QCOMPARE(sheet->countLabel()->text(), QStringLiteral("已选 2"));
        sheet->toggle(3);
        sheet->toggle(3);
        QCOMPARE(selected, (QSet<qint64>{999, 1}));
        QCOMPARE(changes.size(), 3);
        // "完成" closes; the set keeps every change.
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        QVERIFY(!sheet->isVisible());
        QCOMPARE(selected, (QSet<qint64>{999, 1}));
    }

    // Without a mouse: Tab from the search reaches the list, Space and Return
    // choose the current row and choose it again off.
    void keyboardChoosesTheCurrentRow() {
        open(pickerFriends());
        sheet->activateWindow();
        sheet->searchField()->setFocus();
        sheet->searchField()->setText(QStringLiteral("bob"));
        QTest::keyClick(sheet->searchField(), Qt::Key_Tab);
        QTRY_VERIFY(sheet->list()->hasFocus());
        sheet->list()->setCurrentIndex(sheet->list()->model()->index(1, 0));
        QTest::keyClick(sheet->list(), Qt::Key_Space);
        QCOMPARE(selected, (QSet<qint64>{6}));
        QTest::keyClick(sheet->list(), Qt::Key_Up);
        QTest::keyClick(sheet->list(), Qt::Key_Return);
        QCOMPARE(selected, (QSet<qint64>{6, 3}));
        QTest::keyClick(sheet->list(), Qt::Key_Space);
        QCOMPARE(selected, (QSet<qint64>{6}));
        QCOMPARE(sheet->countLabel()->text(), QStringLiteral("已选 1"));
    }

    void emptyListText() {
        open({});
        QVERIFY(sheet->showsEmptyText());
        QCOMPARE(sheet->emptyLabel()->text(), QStringLiteral("暂无好友，请先同步通讯录"));
        QVERIFY(sheet->emptyLabel()->isVisibleTo(sheet.get()));
    }

    // A list that fills while the sheet is open shows at once, with the
    // search and the selection kept.
    void followsTheList() {
        open({});
        sheet->searchField()->setText(QStringLiteral("bob"));
        sheet->toggle(6);
        friends->replaceAll(pickerFriends());
        QVERIFY(!sheet->showsEmptyText());
        QCOMPARE(shownNames(), (QStringList{"bob", "BOBBY"}));
        QVERIFY(sheet->list()
                    ->model()
                    ->index(1, 0)
                    .data(MomentFriendFilterModel::SelectedRole)
                    .toBool());
        QCOMPARE(sheet->searchField()->text(), QStringLiteral("bob"));
        // A renamed friend is searched by the new name.
        friends->update(pickerFriend(2, QStringLiteral("Bobo")));
        QCOMPARE(shownNames(), (QStringList{"Bobo", "bob", "BOBBY"}));
    }

    void everyControlIsNamed() {
        open(pickerFriends());
        QCOMPARE(kivo::test::unnamedControls(sheet.get()), QStringList{});
        QVERIFY(!sheet->list()->accessibleName().isEmpty());
        QVERIFY(
            !sheet->list()->model()->index(0, 0).data(Qt::AccessibleTextRole).toString().isEmpty());
    }
};

QTEST_MAIN(TestMomentFriendPicker)
#include "test_moment_friend_picker.moc"
