/*
 * AppController runs the launch sequence and owns the objects the rest of the program is built
 * over. didFinishLaunching starts removing partial downloads, applies the preferred language,
 * installs the click probe, starts the desktop services and shows the main window. The store is
 * built by the first appState() call, over the notifier, screenshots and web module held here, and
 * it gains its call media engine then. Notices posted to the shared notice center are routed to
 * the window, the conversation store or the root view. The debug log path is one static shared by
 * all callers.
 */
#include "app/app_controller.h"

#include "app/debug_log.h"
#include "app/desktop_services.h"
#include "app/interface_language.h"
#include "app/main_window.h"
#include "app/root_view.h"
#include "app/web_engine_module.h"
#include "services/calls/call_controller.h"
#include "services/calls/call_webrtc_engine.h"
#include "services/notices/app_notice_center.h"
#include "services/notifications/desktop_notify.h"
#include "services/shortcuts/shortcut_hotkey_center.h"
#include "services/shortcuts/shortcut_prefs.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "storage/app_cache.h"
#include "util/log.h"
#include "util/meta_cast.h"
#include "views/calls/call_panel_presenter.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QWindow>

namespace kivo {

Q_LOGGING_CATEGORY(lcApp, "app")

namespace {
QString& fileLogPath() {
    // Initialised on the first call; setFileLogPath assigns through the returned reference, so
    // later fileLog calls write to the new path.
    static QString path = QString::fromLatin1(DebugLog::kPath);
    return path;
}
} // namespace

AppController::AppController(QObject* parent)
    : QObject(parent)
    , m_desktop(std::make_unique<DesktopServices>())
    , m_web(std::make_unique<WebEngineModule>()) {
}

AppController::~AppController() {
    // The QPointer is null if the window is already gone. The window is deleted before the store
    // is reset because its root view was built over that store.
    if (m_mainWindow) delete m_mainWindow.data();
    m_appState.reset();
}

void AppController::fileLog(const QString& message) {
    DebugLog::append(message, fileLogPath());
}

void AppController::setFileLogPath(const QString& path) {
    fileLogPath() = path;
}

void AppController::didFinishLaunching() {
    // Downloads cut off when the last run ended leave their files; nothing
    // of this run is older than now.
    [[maybe_unused]] auto tidying =
        AppCache::removePartialDownloadsAsync(QDateTime::currentDateTime());
    const QString language = LocalPrefs::preferredLanguage();
    LocalPrefs::applyLanguage(language);
    // Before the first window, so that its menus and dialogs speak it.
    InterfaceLanguage::apply(language);
    // The probe goes in before any window exists, so the first window's presses are logged too.
    startMouseProbe();
    // The notification activator and notice routing are set up before the window, and with it the
    // store, is built.
    startDesktopServices();
    showMainWindow();
    qCInfo(lcApp) << "didFinishLaunching";
    logLine(QStringLiteral("[app] didFinishLaunching"));
    fileLog(QStringLiteral("didFinishLaunching"));
}

AppState& AppController::appState() {
    // Only the first call builds the store. Every later call returns the same one, so the block
    // below runs once per run.
    if (!m_appState) {
        AppStateOptions options;
        // These point into m_desktop, which is declared before m_appState and is therefore
        // destroyed after it.
        options.notify = &m_desktop->notify();
        options.screenshots = &m_desktop->screenshots();
        m_appState = std::make_unique<AppState>(options);
        // The web engine page of calls is made only when a call needs it.
        WebEngineModule* web = m_web.get();
        m_appState->calls()->setMediaEngine(
            std::make_unique<CallWebRTCEngine>([web] { return web->makeCallPage(); }));
        CallPanelPresenter::shared().attach(m_appState->calls(), web);
    }
    return *m_appState;
}

RootView* AppController::rootView() const {
    // Null when there is no window, or when its central widget is not a RootView.
    return m_mainWindow ? qobject_cast<RootView*>(m_mainWindow->centralWidget()) : nullptr;
}

MainWindow* AppController::showMainWindow() {
    // A visible window is only brought forward, and a minimised one is restored first. Neither the
    // window nor the store is rebuilt.
    if (m_mainWindow && m_mainWindow->isVisible()) {
        if (m_mainWindow->isMinimized()) m_mainWindow->showNormal();
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
        return m_mainWindow;
    }
    // A window hidden by the shortcut is replaced by a fresh one.
    if (m_mainWindow) m_mainWindow->deleteLater();
    auto* window = new MainWindow;
    // Closing therefore only hides the window, so the QPointer stays set. The next call finds the
    // window not visible and replaces it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setCentralWidget(new RootView(appState(), *m_desktop, window, m_web.get()));
    window->show();
    window->raise();
    window->activateWindow();
    m_mainWindow = window;
    fileLog(QStringLiteral("showMainWindow frame=") + window->frameText());
    logLine(QStringLiteral("[app] showMainWindow ok"));
    return window;
}

void AppController::startDesktopServices() {
    DesktopNotify& notify = m_desktop->notify();
    // A click on a notification shows or raises the main window.
    notify.setActivator([this] { showMainWindow(); });
    // Notification clicks and the global shortcuts arrive as notices.
    connect(&AppNoticeCenter::shared(), &AppNoticeCenter::posted, this,
            [this](const QString& name, const QVariantMap& userInfo) {
                // Any other notice name is ignored. The window is shown before the session named
                // by "chatlinkid" is opened.
                if (name == QLatin1StringView(DesktopNotify::kOpenSessionFromNotify)) {
                    showMainWindow();
                    appState().conversation()->openSessionFromNotify(
                        userInfo.value(QStringLiteral("chatlinkid")));
                } else if (name == QLatin1StringView(ShortcutPrefs::kScreenshotKey)) {
                    appState().conversation()->handleScreenshotShortcut();
                } else if (name == QLatin1StringView(ShortcutPrefs::kLockKey)) {
                    // The lock and toggle shortcuts do nothing while no root view exists.
                    if (RootView* root = rootView()) root->handleLockShortcut();
                } else if (name == QLatin1StringView(ShortcutPrefs::kToggleWindowKey)) {
                    if (RootView* root = rootView()) root->toggleMainWindow();
                }
            });
    // The connection above is in place before bootstrap and the shortcut start, so notices posted
    // from then on reach it.
    notify.bootstrap();
    m_desktop->shortcuts().start();
}

void AppController::startMouseProbe() {
    // Guards against installing the same application-wide filter twice.
    if (m_probeInstalled) return;
    qApp->installEventFilter(this);
    m_probeInstalled = true;
}

bool AppController::eventFilter(QObject* watched, QEvent* event) {
    // The press also passes the items inside a web view, which must not be
    // called from here; only a window's own press is logged.
    const QWindow* window =
        event->type() == QEvent::MouseButtonPress ? metaCast<QWindow>(watched) : nullptr;
    if (window) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton || press->button() == Qt::RightButton) {
            const QPointF point = press->position();
            // key is 1 when the pressed window is the focus window.
            const bool key = window == QGuiApplication::focusWindow();
            // Precision 0 rounds the coordinates to whole units, so 12.6 is logged as 13.
            logLine(QStringLiteral("[click] pt=%1,%2 key=%3")
                        .arg(point.x(), 0, 'f', 0)
                        .arg(point.y(), 0, 'f', 0)
                        .arg(key ? 1 : 0));
            Q_EMIT mouseProbe(point.x(), point.y());
        }
    }
    // The base result is returned, so the probe only watches events and never consumes them.
    return QObject::eventFilter(watched, event);
}

} // namespace kivo
