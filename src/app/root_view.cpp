/*
 * Switches the main window's content between four screens, driven by the account store's
 * bootstrapping, logged-in and locked flags, and shows the store's toast and error above them.
 * Each flag change runs updateScreen. It builds a fresh widget for the wanted screen, shows it in
 * a stacked layout and schedules the old one for deletion. The new screen fades in only when
 * entering or leaving the lock screen. The toast and alert are children of this view outside the
 * stack, refreshed from the store at construction and on every change signal. The public slots
 * drive store actions and the top-level window's visibility.
 */
#include "app/root_view.h"

#include "app/app_lock_screen.h"
#include "app/app_style.h"
#include "app/desktop_services.h"
#include "app/feature_views.h"
#include "services/store/account_store.h"
#include "views/common/busy_spinner.h"
#include "views/common/error_alert.h"
#include "views/common/glass_preference.h"
#include "views/common/theme.h"
#include "views/common/toast_view.h"
#include "views/login/login_view.h"
#include "views/main/main_shell_view.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kivo {

using namespace AppStyle;

namespace {

// The name of the program in the accent colour, as on the start-up screen.
QLabel* makeTitle(QWidget* parent) {
    auto* title = new QLabel(QStringLiteral("Kivo"), parent);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(kBootTitleSize);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Theme::primary());
    title->setPalette(palette);
    return title;
}

// Fills its own background with the theme colour, so the boot screen stays opaque even in a
// see-through window.
QWidget* makeOpaquePage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Theme::bg());
    page->setPalette(palette);
    return page;
}

QWidget* makeBootScreen(QWidget* parent) {
    QWidget* page = makeOpaquePage(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(kBootSpacing);
    // Equal stretches above and below centre the spinner and title vertically.
    layout->addStretch(1);
    layout->addWidget(new BusySpinner(kBootSpinnerSize, Theme::textSecondary(), page), 0,
                      Qt::AlignHCenter);
    layout->addWidget(makeTitle(page));
    layout->addStretch(1);
    return page;
}

} // namespace

// The order decides mixed flags. For example, bootstrapping with locked set still gives
// Bootstrapping, and logged out while locked gives Login.
RootView::Screen RootView::screenFor(bool bootstrapping, bool loggedIn, bool locked) {
    if (bootstrapping) return Screen::Bootstrapping;
    if (!loggedIn) return Screen::Login;
    if (locked) return Screen::Locked;
    return Screen::Main;
}

RootView::RootView(AppState& state, DesktopServices& desktop, QWidget* parent, WebViews* web)
    : QWidget(parent)
    , m_state(state)
    , m_desktop(desktop)
    , m_web(web) {
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // The toast and alert are children but not stack pages, so they survive every screen change.
    m_toast = new ToastView(this);
    m_alert = new ErrorAlert(this);

    connect(m_state.account(), &AccountStore::isBootstrappingChanged, this,
            &RootView::updateScreen);
    connect(m_state.account(), &AccountStore::isLoggedInChanged, this, &RootView::updateScreen);
    connect(m_state.account(), &AccountStore::isAppLockedChanged, this, &RootView::updateScreen);
    connect(m_state.account(), &AccountStore::toastMessageChanged, this, &RootView::showToast);
    connect(m_state.account(), &AccountStore::errorMessageChanged, this, &RootView::showError);
    // Pressing "好", Escape or closing the alert clears the error it showed.
    connect(m_alert, &ErrorAlert::dismissed, this,
            [this] { m_state.account()->clearErrorMessage(); });
    // paintEvent's fill depends on the glass setting, so a change must repaint.
    connect(&GlassPreference::shared(), &GlassPreference::changed, this, [this] { update(); });

    // Builds the first screen and shows any toast or error the store already holds.
    updateScreen();
    showToast();
    showError();
}

void RootView::updateScreen() {
    const Screen wanted =
        screenFor(m_state.account()->isBootstrapping(), m_state.account()->isLoggedIn(),
                  m_state.account()->isAppLocked());
    // The first call always builds, because m_screen starts as Bootstrapping and would otherwise
    // match. Later calls with an unchanged screen keep the current page.
    if (m_built && wanted == m_screen) return;
    // A fade applies only to changes to or from the lock screen, never to the first build.
    const bool lockChange = m_built && (wanted == Screen::Locked || m_screen == Screen::Locked);
    m_built = true;
    m_screen = wanted;
    auto* stack = static_cast<QStackedLayout*>(layout());
    QWidget* old = m_page;
    m_page = buildScreen(wanted);
    // The new page is added and made current before the old one is removed, so the stack is never
    // left without a page.
    stack->addWidget(m_page);
    stack->setCurrentWidget(m_page);
    // The replaced screen goes with its view state (menu, sheets).
    if (old) {
        stack->removeWidget(old);
        // Deferred: the old page is freed when control returns to the event loop, not inside this
        // call.
        old->deleteLater();
    }
    if (lockChange) {
        // The lock screen and the shell change with a short fade.
        auto* effect = new QGraphicsOpacityEffect(m_page);
        m_page->setGraphicsEffect(effect);
        // Parented to the page, so the animation goes away with a page replaced mid-fade.
        auto* fade = new QPropertyAnimation(effect, "opacity", m_page);
        fade->setDuration(kScreenAnimationMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        // The page may be deleted before the fade ends. When it survives, its effect is removed
        // afterwards, so it paints normally.
        QPointer<QWidget> page = m_page;
        connect(fade, &QPropertyAnimation::finished, this, [page] {
            if (page) page->setGraphicsEffect(nullptr);
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Keeps the toast above the page that was just added.
    m_toast->raise();
    update();
}

QWidget* RootView::buildScreen(Screen screen) {
    switch (screen) {
    case Screen::Bootstrapping:
        return makeBootScreen(this);
    case Screen::Login:
        return new LoginView(m_state, this);
    case Screen::Locked: {
        auto* lock = new AppLockScreen(this);
        bindLockScreen(lock);
        return lock;
    }
    case Screen::Main:
        // Each time the main screen is built, the shell gets a fresh tab-view factory over the
        // desktop services and the web views.
        return new MainShellView(m_state, m_desktop.fileRevealer(),
                                 featureTabViews(m_desktop, m_web), this);
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

void RootView::bindLockScreen(AppLockScreen* lock) {
    // Copies the store's unlock-request state onto the lock screen. It runs once now and on each
    // change. The lock screen is the connections' context, so they end when it is deleted.
    const auto sync = [this, lock] {
        lock->setUnlockRequestPending(m_state.account()->unlockRequestPending());
        lock->setUnlockRequestBusy(m_state.account()->unlockRequestBusy());
    };
    connect(m_state.account(), &AccountStore::unlockRequestPendingChanged, lock, sync);
    connect(m_state.account(), &AccountStore::unlockRequestBusyChanged, lock, sync);
    connect(lock, &AppLockScreen::unlockRequested, this,
            [this] { m_state.account()->requestUnlockFromPhone(); });
    sync();
}

void RootView::showToast() {
    // The toast clears on its own timer too, so that it never stays up
    // whatever its source does.
    m_toast->showMessage(m_state.account()->toastMessage());
}

void RootView::showError() {
    // An empty optional closes the alert. Any present text, even an empty string, is presented.
    const std::optional<QString>& text = m_state.account()->errorMessageValue();
    if (text)
        m_alert->present(*text);
    else
        m_alert->close();
}

void RootView::handleLockShortcut() {
    if (!m_state.account()->isLoggedIn()) return;
    if (m_state.account()->isAppLocked())
        m_state.account()->requestUnlockFromPhone();
    else
        m_state.account()->lockApp();
}

void RootView::toggleMainWindow() {
    // The window this view fills is the main window; other windows of the
    // program (the call panel, a banner) are never the ones hidden or shown.
    QWidget* target = window();
    if (!target || target == this) return;
    // The window counts as active only when the application is active and this window has focus.
    const bool active =
        QApplication::applicationState() == Qt::ApplicationActive && target->isActiveWindow();
    // Hides only a visible, focused window this slot has not already hidden. Otherwise the window
    // is restored from minimized, shown, raised and focused. For example, a window behind another
    // application is raised rather than hidden.
    if (target->isVisible() && active && !m_hiddenByShortcut) {
        target->hide();
        m_hiddenByShortcut = true;
        return;
    }
    if (target->isMinimized()) target->showNormal();
    target->show();
    target->raise();
    target->activateWindow();
    m_hiddenByShortcut = false;
}

void RootView::paintEvent(QPaintEvent*) {
    // In the glass look the main shell paints its own see-through parts.
    if (m_screen == Screen::Main && GlassPreference::enabled()) return;
    QPainter painter(this);
    painter.fillRect(rect(), Theme::bg());
}

} // namespace kivo
