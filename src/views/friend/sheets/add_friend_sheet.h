#pragma once

// Looks users up on the server and sends them friend requests. One status
// line tells what happened ("未找到用户", "已发送好友申请" or the error);
// one busy flag holds the search and every "添加" while anything runs. A
// request still under way when the sheet closes goes on, and its success
// still shows the window's toast.

#include "models/contacts/friend.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kivo {

class AppState;

class AddFriendSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kDefaultGreet = "你好，想加你为好友";

    explicit AddFriendSheet(AppState& state, QWidget* parent = nullptr);

    QLineEdit* keywordField() const { return m_keyword; }
    QLineEdit* greetField() const { return m_greet; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* closeButton() const { return m_close; }
    // The result rows: real widgets, so that each row's "添加" is a button
    // that the keyboard and assistive technology reach like any other.
    QScrollArea* resultList() const { return m_list; }
    int shownResultCount() const { return int(m_addButtons.size()); }
    // The "添加" button of a result row.
    QPushButton* addButton(int row) const;
    const QList<Friend>& results() const { return m_results; }
    const std::optional<QString>& tip() const { return m_tip; }
    bool busy() const { return m_busy; }

    QCoro::Task<> search();
    QCoro::Task<> apply(Friend user);

private:
    void setBusy(bool busy);
    void setTip(std::optional<QString> tip);
    void showResults();
    void updateButtons();

    AppState& m_state;
    QLineEdit* m_keyword = nullptr;
    QLineEdit* m_greet = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_tipLabel = nullptr;
    QScrollArea* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QList<QPushButton*> m_addButtons;
    QList<Friend> m_results;
    std::optional<QString> m_tip;
    bool m_busy = false;
};

} // namespace kivo
