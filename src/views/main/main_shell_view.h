#pragma once

#include "services/store/app_state.h"
#include "services/store/navigation.h"
#include "views/main/sidebar_more_action.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kivo {

class FileRevealer;
class SidebarMoreMenu;
class SidebarView;

// What a logged-in, unlocked user sees: the sidebar on the left and the
// selected tab's view filling the rest. It owns the more menu: shows it over
// the lower-left corner, closes it on a choice or a click elsewhere, and
// carries the chosen action out. Only the selected tab's view exists.
class MainShellView : public QWidget {
    Q_OBJECT
public:
    // Builds a tab's view; nullptr, or no factory, leaves the tab to its
    // empty pane. The app hands in the features' views.
    using TabViewFactory = std::function<QWidget*(Navigation::Tab, AppState&, QWidget*)>;

    // revealer serves the more menu's chat files sheet; it outlives the shell.
    MainShellView(AppState& state, FileRevealer& revealer, QWidget* parent = nullptr);
    MainShellView(AppState& state, FileRevealer& revealer, TabViewFactory tabViews,
                  QWidget* parent = nullptr);

    SidebarView* sidebar() const { return m_sidebar; }
    QWidget* tabView() const { return m_tabView; }
    SidebarMoreMenu* moreMenu() const { return m_menu; }
    // The transparent layer over the content while the menu is open.
    QWidget* menuCatcher() const { return m_catcher; }

    bool showSidebarMore() const { return m_showMore; }
    void setShowSidebarMore(bool show);
    bool showChatFiles() const { return m_showChatFiles; }
    bool showChatHistory() const { return m_showChatHistory; }
    bool showFeedback() const { return m_showFeedback; }
    void setShowChatFiles(bool show);
    void setShowChatHistory(bool show);
    void setShowFeedback(bool show);

    // Carries out a menu choice: closes the menu first.
    void perform(SidebarMoreAction action);

    // The empty pane of a tab whose view has not arrived.
    static QWidget* makeEmptyPane(Navigation::Tab tab, QWidget* parent);

Q_SIGNALS:
    void showSidebarMoreChanged(bool show);
    void showChatFilesChanged(bool show);
    void showChatHistoryChanged(bool show);
    void showFeedbackChanged(bool show);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showTab(Navigation::Tab tab);
    void placeOverlays();
    void applyGlass(bool glass);
    void updateUser();

    AppState& m_state;
    TabViewFactory m_tabViews;
    SidebarView* m_sidebar = nullptr;
    QWidget* m_content = nullptr;
    QPointer<QWidget> m_tabView;
    std::optional<Navigation::Tab> m_shownTab;
    QWidget* m_catcher = nullptr;
    SidebarMoreMenu* m_menu = nullptr;
    bool m_showMore = false;
    bool m_showChatFiles = false;
    bool m_showChatHistory = false;
    bool m_showFeedback = false;
    bool m_glass = false;
};

} // namespace kivo
