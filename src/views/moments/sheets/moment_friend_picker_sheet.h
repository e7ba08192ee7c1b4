#pragma once

// Chooses several friends for a moment: a title, the count chosen and
// "完成", a search field, then the store's friend list (followed while the
// sheet is open) with a mark on each chosen friend. A tap adds or removes
// the friend straight in the caller's set; there is no cancel, so closing
// the sheet in any way keeps every change.

#include <QDialog>
#include <QSet>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace kivo {

class FriendListModel;
class MomentFriendFilterModel;

class MomentFriendPickerSheet : public QDialog {
    Q_OBJECT
public:
    // `friends` and `selected` outlive the sheet; `selected` is written as
    // the user taps.
    MomentFriendPickerSheet(const QString& title, FriendListModel& friends, QSet<qint64>& selected,
                            QWidget* parent = nullptr);
    ~MomentFriendPickerSheet() override;

    // Adds the friend when not chosen, else removes them.
    void toggle(qint64 uid);
    // Whether the list shows the empty-list text (no friends at all).
    bool showsEmptyText() const;

    // The pieces, for tests and accessibility.
    QLabel* titleLabel() const { return m_title; }
    QLabel* countLabel() const { return m_count; }
    QPushButton* doneButton() const { return m_done; }
    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }
    MomentFriendFilterModel* filtered() const { return m_filtered; }

Q_SIGNALS:
    // The caller's set changed.
    void selectionChanged();

protected:
    // Space or Return on the list's current row chooses it, as a tap does.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    FriendListModel& m_friends;
    QSet<qint64>& m_selected;
    MomentFriendFilterModel* m_filtered = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_done = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_stack = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
};

} // namespace kivo
