#pragma once

// Who has read one own group message and who has not: two tabs with their
// counts over an avatar grid. The sheet loads its data itself when shown and
// offers "重试" after a failure; an answer that arrives after the sheet
// closed is dropped.

#include "models/chat/group_msg_read_users.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QWidget;

namespace kivo {

class ConversationStore;

class GroupReadUsersSheet : public QDialog {
    Q_OBJECT
public:
    enum class ReadUsersTab { read, unread };
    enum class State { loading, failed, loaded };

    // The sheet asks the conversation for the group's readers.
    GroupReadUsersSheet(ConversationStore& store, qint64 groupid, qint64 mid,
                        QWidget* parent = nullptr);

    State state() const;
    ReadUsersTab tab() const { return m_tab; }
    void setTab(ReadUsersTab tab);
    const std::optional<GroupMsgReadUsers>& payload() const { return m_payload; }
    const std::optional<QString>& errorText() const { return m_errorText; }

    // The visible pieces, for tests and accessibility.
    QWidget* tabBar() const { return m_tabBar; }
    QPushButton* tabButton(ReadUsersTab tab) const;
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* closeButton() const { return m_close; }
    QListView* grid() const { return m_grid; }
    QLabel* emptyLabel() const { return m_emptyText; }
    QLabel* emptySymbol() const { return m_emptySymbol; }
    QString emptySymbolName() const { return m_emptySymbolName; }
    QLabel* errorLabel() const { return m_errorLabel; }

    // Starts a load (the sheet does this once when first shown).
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> load();
    void render();
    QPushButton* makeTabButton(ReadUsersTab tab);
    QWidget* makeErrorView();
    QWidget* makeEmptyView();

    ConversationStore& m_store;
    qint64 m_groupid;
    qint64 m_mid;
    std::optional<GroupMsgReadUsers> m_payload;
    bool m_loading = true;
    std::optional<QString> m_errorText;
    ReadUsersTab m_tab = ReadUsersTab::read;
    bool m_started = false;
    quint64 m_generation = 0; // the newest load; older answers are dropped

    QWidget* m_tabBar = nullptr;
    QPushButton* m_readTab = nullptr;
    QPushButton* m_unreadTab = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_spinnerPage = nullptr;
    QWidget* m_errorPage = nullptr;
    QWidget* m_emptyPage = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_retry = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_emptySymbol = nullptr;
    QString m_emptySymbolName;
    QLabel* m_emptyText = nullptr;
    QListView* m_grid = nullptr;
    QStandardItemModel* m_users = nullptr;
};

} // namespace kivo
