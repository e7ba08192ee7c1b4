#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;

namespace kivo {

class AppState;
class KeyboardRowCursor;
class ListSearchField;
class SessionSectionModel;
class SessionRowDelegate;

// The session list of the chat tab: a search field with the "+" menu on
// top, then the store's chats as painted rows, the folded chats collapsed
// under one row. Choosing a row (a click, or Return on the row the arrow
// keys moved to) opens that chat through the store; the list changes
// nothing else in the store.
class ChatListView : public QWidget {
    Q_OBJECT
public:
    // The two sheets of the "+" menu come from the contacts feature.
    using SheetFactory = std::function<QDialog*(AppState&, QWidget* parent)>;
    struct Sheets {
        SheetFactory addFriend;
        SheetFactory createGroup;
    };

    explicit ChatListView(AppState& state, Sheets sheets = {}, QWidget* parent = nullptr);

    SessionSectionModel* rows() const { return m_rows; }
    QListView* listView() const { return m_list; }
    SessionRowDelegate* delegate() const { return m_delegate; }
    ListSearchField* searchField() const { return m_search; }
    QToolButton* plusButton() const { return m_plus; }

    // The empty state instead of the list, and what it shows.
    bool showsEmptyState() const;
    QString emptySymbol() const { return m_emptySymbolName; }
    QString emptyText() const;

    bool showAddFriend() const { return m_addFriend != nullptr; }
    bool showCreateGroup() const { return m_createGroup != nullptr; }
    void setShowAddFriend(bool show);
    void setShowCreateGroup(bool show);

    // What a click on a row does: the folded row opens or closes its group,
    // a chat row opens the chat (also when it is open already).
    void activate(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildTopBar(QWidget* bar);
    void updateBody();
    void applyGlass(bool glass);
    void presentSheet(QPointer<QDialog>& slot, const SheetFactory& factory, const char* name);

    AppState& m_state;
    Sheets m_sheets;
    bool m_glass = false;
    QWidget* m_topBar = nullptr;
    QWidget* m_separator = nullptr;
    ListSearchField* m_search = nullptr;
    QToolButton* m_plus = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptySymbol = nullptr;
    QLabel* m_emptyText = nullptr;
    QString m_emptySymbolName;
    QListView* m_list = nullptr;
    SessionSectionModel* m_rows = nullptr;
    SessionRowDelegate* m_delegate = nullptr;
    KeyboardRowCursor* m_cursor = nullptr;
    QPointer<QDialog> m_addFriend;
    QPointer<QDialog> m_createGroup;
};

} // namespace kivo
