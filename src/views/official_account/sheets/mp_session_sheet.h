#pragma once

// The conversation with one official account: its feed as bubbles (pushed
// articles open the reader), and at the bottom either the account's custom
// menu or a text field. A menu button asks the server what to do: open a web
// page, open an article, or show a text.

#include "models/official_accounts/mp_account.h"
#include "models/official_accounts/mp_menu_button.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QHBoxLayout;

namespace kivo {

class MpConversationState;
class MpRowListView;
class OfficialAccountsStore;
class WebViews;

class MpSessionSheet : public QDialog {
    Q_OBJECT
public:
    // web: the web engine's views, for the articles opened from here.
    MpSessionSheet(OfficialAccountsStore& store, const MpAccount& account, WebViews* web,
                   QWidget* parent = nullptr);

    MpConversationState* state() const { return m_state; }
    MpRowListView* feedList() const { return m_feed; }
    bool inputMode() const { return m_inputMode; }
    void setInputMode(bool on);
    QPushButton* keyboardButton() const { return m_keyboard; }
    QPushButton* menuModeButton() const { return m_menuMode; }
    QLineEdit* input() const { return m_input; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* closeButton() const { return m_close; }
    // The top-level menu entries, their dividers and the hint shown without
    // a menu ("加载菜单…", "暂无自定义菜单").
    const QList<QPushButton*>& menuButtons() const { return m_menuButtons; }
    int menuDividerCount() const { return m_menuDividers; }
    QLabel* menuHint() const { return m_menuHint; }
    // Which of the spinner, the bubbles and "暂无会话消息" shows.
    enum class FeedPage { loading, bubbles, empty };
    FeedPage feedPage() const;
    QDialog* submenuSheet() const { return m_submenu; }
    QDialog* readerSheet() const { return m_reader; }

    // Opens the reader for an article (a bubble or a menu answer).
    void openArticle(qint64 articleId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeMenuBar();
    QWidget* makeInputBar();
    void renderMenus();
    void renderFeed();
    void updateSend();
    void pressMenu(const MpMenuButton& button);
    void openSubmenu(const MpMenuButton& button);

    OfficialAccountsStore& m_store;
    WebViews* m_web = nullptr;
    MpConversationState* m_state = nullptr;
    MpRowListView* m_feed = nullptr;
    QStackedWidget* m_feedStack = nullptr;
    QStackedWidget* m_bottom = nullptr;
    bool m_inputMode = false;
    QPushButton* m_keyboard = nullptr;
    QPushButton* m_menuMode = nullptr;
    QHBoxLayout* m_menuRow = nullptr;
    QList<QWidget*> m_menuWidgets;
    QList<QPushButton*> m_menuButtons;
    int m_menuDividers = 0;
    QLabel* m_menuHint = nullptr;
    QLineEdit* m_input = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_close = nullptr;
    QPointer<QDialog> m_submenu;
    QPointer<QDialog> m_reader;
};

} // namespace kivo
