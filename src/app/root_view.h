#pragma once

#include "services/store/app_state.h"

#include <QPointer>
#include <QWidget>

namespace kivo {

class AppLockScreen;
class DesktopServices;
class ErrorAlert;
class MainShellView;
class ToastView;
class WebViews;

// The main window's content. It shows, from the store's flags, the start-up
// spinner, the login screen, the lock screen or the main shell; above them
// the store's toast; and the store's error as an alert. It also carries out
// the lock, show/hide-window and screenshot shortcuts.
class RootView : public QWidget {
    Q_OBJECT
public:
    enum class Screen { Bootstrapping, Login, Locked, Main };

    // `desktop` serves the main shell and its tabs and outlives the view;
    // `web`: the web engine's views, for the tabs that show web pages; null:
    // none.
    RootView(AppState& state, DesktopServices& desktop, QWidget* parent = nullptr,
             WebViews* web = nullptr);

    Screen screen() const { return m_screen; }
    QWidget* screenWidget() const { return m_page; }
    ToastView* toast() const { return m_toast; }
    ErrorAlert* alert() const { return m_alert; }
    // The screen the flags ask for, tested in the order bootstrapping,
    // logged out, locked.
    static Screen screenFor(bool bootstrapping, bool loggedIn, bool locked);

    bool windowHiddenByShortcut() const { return m_hiddenByShortcut; }

public Q_SLOTS:
    // Logged in: locked asks the phone again, else locks. Logged out: nothing.
    void handleLockShortcut();
    void toggleMainWindow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateScreen();
    QWidget* buildScreen(Screen screen);
    void bindLockScreen(AppLockScreen* lock);
    void showToast();
    void showError();

    AppState& m_state;
    DesktopServices& m_desktop;
    WebViews* m_web = nullptr;
    Screen m_screen = Screen::Bootstrapping;
    QPointer<QWidget> m_page;
    ToastView* m_toast = nullptr;
    ErrorAlert* m_alert = nullptr;
    bool m_hiddenByShortcut = false;
    bool m_built = false;
};

} // namespace kivo
