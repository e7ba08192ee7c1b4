#pragma once

#include "models/chat/chat_session.h"
#include "views/chat/sheets/chat_history_search.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace kivo {

class AccountStore;
class ConversationStore;
class HistorySearchHitModel;

// Finds messages of one chat among those loaded, by text or sender. The
// hits follow the query, the open chat and its messages as they change
// (never recomputed per paint); a hit does nothing when clicked.
class ChatHistorySearchSheet : public QDialog {
    Q_OBJECT
public:
    ChatHistorySearchSheet(ConversationStore& conversation, AccountStore& account,
                           ChatSession session, QWidget* parent = nullptr);
    ~ChatHistorySearchSheet() override;

    QLineEdit* queryField() const { return m_query; }
    QPushButton* closeButton() const { return m_close; }
    QListView* resultList() const { return m_list; }
    // What the result area shows: the hint, "无匹配结果", or the list.
    QString resultStateText() const;
    const QList<HistorySearchHit>& hits() const;

private:
    void recompute();

    ConversationStore& m_conversation;
    AccountStore& m_account;
    ChatSession m_session;
    QLineEdit* m_query = nullptr;
    QPushButton* m_close = nullptr;
    QStackedWidget* m_results = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_empty = nullptr;
    QListView* m_list = nullptr;
    HistorySearchHitModel* m_model = nullptr;
};

} // namespace kivo
