#pragma once

// Starts a group chat: tick friends in a searchable list, name the group or
// leave the name to the first three friends' names, and create it. Ticked
// friends stay ticked while a search hides them, and still count and go
// out. The creation runs to its end even when the sheet was closed; a
// success closes the sheet, a refusal stays in the footer for another try.

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QSet>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace kivo {

class AppState;
class FriendFilterModel;

class CreateGroupSheet : public QDialog {
    Q_OBJECT
public:
    explicit CreateGroupSheet(AppState& state, QList<qint64> preselectedUids = {},
                              QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* searchField() const { return m_filter; }
    QListView* friendList() const { return m_list; }
    FriendFilterModel* rows() const { return m_rows; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* closeButton() const { return m_close; }
    const QSet<qint64>& selected() const { return m_selected; }
    const std::optional<QString>& tip() const { return m_tip; }
    bool busy() const { return m_busy; }
    // Whether the show task (contacts load, preselection) has ended.
    bool prepared() const { return m_prepared; }

    // A click on the shown row: ticks or unticks that friend.
    void toggleRow(int row);
    QCoro::Task<> create();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> prepare();
    void setTip(std::optional<QString> tip);
    void updateFooter();

    AppState& m_state;
    QList<qint64> m_preselected;
    QSet<qint64> m_selected;
    std::optional<QString> m_tip;
    bool m_busy = false;
    bool m_prepared = false;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_filter = nullptr;
    QListView* m_list = nullptr;
    FriendFilterModel* m_rows = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_tipLabel = nullptr;
    QPushButton* m_create = nullptr;
};

} // namespace kivo
