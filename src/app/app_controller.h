#pragma once

#include "app/main_window.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace kivo {

class AppState;
class DesktopServices;

class RootView;
class WebEngineModule;

// Starts the program and keeps its one main window and the store. The
// store is made on first use (when the main window is first built) and
// lives for the whole run. The web engine's module is loaded only when the
// first web page needs it; the calls and the views get it from here. A click probe logs every left
// or right press.
class AppController : public QObject {
    Q_OBJECT
public:
    explicit AppController(QObject* parent = nullptr);
    ~AppController() override;

    // The launch sequence: language, click probe, main window, start-up log.
    void didFinishLaunching();

    AppState& appState();
    // The desktop's back-ends and the services over them.
    DesktopServices& desktop() { return *m_desktop; }
    // Shows the main window: brings it forward while it is visible, else
    // builds a new one with a new root view.
    MainWindow* showMainWindow();
    MainWindow* mainWindow() const { return m_mainWindow; }
    RootView* rootView() const;

    // Installs the click probe, once.
    void startDesktopServices();
    void startMouseProbe();
    bool mouseProbeInstalled() const { return m_probeInstalled; }

    // Appends one line to the debug log file (see DebugLog).
    static void fileLog(const QString& message);
    // Tests point the debug log elsewhere.
    static void setFileLogPath(const QString& path);

Q_SIGNALS:
    // The click probe: a left or right press at a point of its window.
    void mouseProbe(double x, double y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Made first and kept until after the store, which uses it.
    std::unique_ptr<DesktopServices> m_desktop;
    // Before the store: the engine's pages go with the store.
    std::unique_ptr<WebEngineModule> m_web;
    std::unique_ptr<AppState> m_appState;
    QPointer<MainWindow> m_mainWindow;
    bool m_probeInstalled = false;
};

} // namespace kivo
