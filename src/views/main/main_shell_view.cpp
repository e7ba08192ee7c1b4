/*
 * Lays out the sidebar and a content host in one row, and the host's layout holds one tab view at
 * a time. A sidebar press goes to Navigation, whose selectedTabChanged calls showTab; showTab
 * deletes the previous view and builds the new one from the factory, or an empty pane when the
 * factory gives none. The more menu and a transparent catcher are children of the shell outside
 * the layout. setShowSidebarMore shows and hides them, and placeOverlays repositions them on
 * resize and on tab change. Menu choices return through perform, which closes the menu before
 * acting.
 */
#include "views/main/main_shell_view.h"

#include "services/store/account_store.h"
#include "services/store/feed_store.h"
#include "services/store/navigation.h"
#include "views/common/glass_preference.h"
#include "views/common/pane_empty_state.h"
#include "views/common/theme.h"
#include "views/main/main_style.h"
#include "views/main/sheets/more_menu_sheets.h"
#include "views/main/sidebar_more_menu.h"
#include "views/main/sidebar_view.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

namespace kivo {

using namespace MainStyle;

namespace {

// Swallows every click over the content while the menu is open and closes
// the menu instead.
class MenuCatcher : public QWidget {
public:
    // Starts hidden. As a child of the shell it can be raised over the content when the menu
    // opens.
    MenuCatcher(MainShellView* shell)
        : QWidget(shell)
        , m_shell(shell) {
        // Nothing is painted behind it, so the content stays visible while the catcher still
        // receives the presses.
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    // Accepting stops the press from reaching the content below. The catcher covers only the
    // content's geometry, so presses on the sidebar, including the more button, still pass.
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        m_shell->setShowSidebarMore(false);
    }

private:
    MainShellView* m_shell;
};

// The content's background: the window colour, slightly see-through in the
// glass look.
class ContentHost : public QWidget {
public:
    using QWidget::QWidget;
    // Set by applyGlass and read on each paint.
    bool glass = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor colour = Theme::bg();
        if (glass) colour.setAlphaF(float(kContentGlassOpacity));
        // Source mode writes the colour, alpha included, in place of what is below instead of
        // blending with it, so the glass look's 0.96 opacity reaches the window.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), colour);
    }
};

} // namespace

// Four tabs have fixed texts. The others take the symbol and title of their sidebar tab item, and
// a tab with no item gets a generic grid symbol and an empty title.
QWidget* MainShellView::makeEmptyPane(Navigation::Tab tab, QWidget* parent) {
    using Tab = Navigation::Tab;
    switch (tab) {
    case Tab::chat:
        return new PaneEmptyState(QStringLiteral("bubble.left.and.bubble.right"),
                                  QStringLiteral("选择一个会话开始聊天"),
                                  QStringLiteral("从左侧列表点开好友或群聊"), parent);
    case Tab::friends:
        return new PaneEmptyState(QStringLiteral("person.crop.circle"),
                                  QStringLiteral("选择一位好友"), std::nullopt, parent);
    case Tab::groups:
        return new PaneEmptyState(QStringLiteral("person.3"), QStringLiteral("选择一个群聊"),
                                  std::nullopt, parent);
    case Tab::settings:
        return new PaneEmptyState(QStringLiteral("gearshape"), QStringLiteral("设置"), std::nullopt,
                                  parent);
    default:
        break;
    }
    for (const SidebarView::TabItem& item : SidebarView::tabItems())
        if (item.tab == tab)
            return new PaneEmptyState(item.symbol, item.title, std::nullopt, parent);
    return new PaneEmptyState(QStringLiteral("square.grid.2x2.fill"), QString(), std::nullopt,
                              parent);
}

MainShellView::MainShellView(AppState& state, FileRevealer& revealer, QWidget* parent)
    : MainShellView(state, revealer, TabViewFactory(), parent) {
}

MainShellView::MainShellView(AppState& state, FileRevealer& revealer, TabViewFactory tabViews,
                             QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_tabViews(std::move(tabViews)) {
    setAttribute(Qt::WA_NoSystemBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new SidebarView(this);
    row->addWidget(m_sidebar);
    m_content = new ContentHost(this);
    auto* contentLayout = new QHBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_content, 1);

    // The catcher and menu are outside the layout, so placeOverlays positions them, not the row.
    m_catcher = new MenuCatcher(this);
    m_menu = new SidebarMoreMenu(this);
    m_menu->hide();
    connect(m_menu, &SidebarMoreMenu::selected, this, &MainShellView::perform);

    // The press goes through Navigation instead of calling showTab directly, so the tab-changed
    // handler below is the only place views are built.
    connect(m_sidebar, &SidebarView::tabPressed, this, [this](Navigation::Tab tab) {
        // The moments tab opens on the whole feed, not on the one user's
        // posts it may have been showing.
        if (tab == Navigation::Tab::moments) m_state.feeds()->clearMomentsFocus();
        m_state.navigation()->setSelectedTab(tab);
    });
    connect(m_sidebar, &SidebarView::moreToggled, this,
            [this] { setShowSidebarMore(!m_showMore); });
    connect(m_state.navigation(), &Navigation::selectedTabChanged, this, [this] {
        const Navigation::Tab tab = m_state.navigation()->selectedTab();
        // Guard: a signal for the tab already shown does not rebuild its view, which would discard
        // that view's state.
        if (m_shownTab == tab) return;
        // A change of tab closes the menu.
        setShowSidebarMore(false);
        showTab(tab);
    });
    connect(m_state.account(), &AccountStore::currentUserChanged, this, &MainShellView::updateUser);
    connect(&GlassPreference::shared(), &GlassPreference::changed, this,
            &MainShellView::applyGlass);

    attachMoreMenuSheets(*this, m_state, revealer);

    // Initial sync: the connected signals report only later changes, so the user, the glass look
    // and the tab are applied once here.
    updateUser();
    applyGlass(GlassPreference::enabled());
    showTab(m_state.navigation()->selectedTab());
}

void MainShellView::showTab(Navigation::Tab tab) {
    m_shownTab = tab;
    m_sidebar->setSelectedTab(tab);
    // Only the selected tab's view exists: a tab shown again starts afresh.
    if (m_tabView) delete m_tabView.data();
    QWidget* view = nullptr;
    if (m_tabViews) view = m_tabViews(tab, m_state, m_content);
    if (!view) view = makeEmptyPane(tab, m_content);
    m_tabView = view;
    // Placing the overlays afterwards keeps the catcher matched to the content's geometry.
    m_content->layout()->addWidget(view);
    view->show();
    placeOverlays();
}

void MainShellView::updateUser() {
    const std::optional<User>& user = m_state.account()->currentUser();
    // With no user, both the avatar and the name are cleared.
    if (!user) {
        m_sidebar->setUser(std::nullopt, std::nullopt);
        return;
    }
    m_sidebar->setUser(user->avatar, user->displayName());
}

void MainShellView::applyGlass(bool glass) {
    m_glass = glass;
    // The cast holds because m_content is always the ContentHost made in the constructor.
    static_cast<ContentHost*>(m_content)->glass = glass;
    m_sidebar->setLiquidGlass(glass);
    // Repaints the content with the new alpha.
    m_content->update();
}

void MainShellView::setShowSidebarMore(bool show) {
    // Guard: an unchanged state starts no second fade and emits no signal.
    if (m_showMore == show) return;
    m_showMore = show;
    m_sidebar->setMoreMenuOpen(show);
    if (show) {
        // The overlays are placed before showing, so the first frame is in place. The catcher is
        // raised before the menu, so the menu ends up on top.
        placeOverlays();
        m_catcher->show();
        m_catcher->raise();
        m_menu->show();
        m_menu->raise();
        // Fades in; closing is immediate so a choice acts at once.
        auto* effect = new QGraphicsOpacityEffect(m_menu);
        m_menu->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", m_menu);
        fade->setDuration(kMenuAnimationMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->setEasingCurve(QEasingCurve::OutCubic);
        connect(fade, &QPropertyAnimation::finished, m_menu,
                [this] { m_menu->setGraphicsEffect(nullptr); });
        // The animation deletes itself when it stops.
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    } else {
        m_menu->setGraphicsEffect(nullptr);
        m_menu->hide();
        m_catcher->hide();
    }
    Q_EMIT showSidebarMoreChanged(show);
}

// Settings goes through Navigation, so the tab-change handler closes the menu and builds the
// settings view.
void MainShellView::perform(SidebarMoreAction action) {
    setShowSidebarMore(false);
    switch (action) {
    case SidebarMoreAction::chatFiles:
        setShowChatFiles(true);
        break;
    case SidebarMoreAction::chatHistory:
        setShowChatHistory(true);
        break;
    case SidebarMoreAction::lock:
        m_state.account()->lockApp();
        break;
    case SidebarMoreAction::feedback:
        setShowFeedback(true);
        break;
    case SidebarMoreAction::settings:
        m_state.navigation()->setSelectedTab(Navigation::Tab::settings);
        break;
    }
}

// These setters only record the value and emit on a change. Picking the same action twice emits
// only once unless the flag is set back to false in between.
void MainShellView::setShowChatFiles(bool show) {
    if (m_showChatFiles == show) return;
    m_showChatFiles = show;
    Q_EMIT showChatFilesChanged(show);
}

void MainShellView::setShowChatHistory(bool show) {
    if (m_showChatHistory == show) return;
    m_showChatHistory = show;
    Q_EMIT showChatHistoryChanged(show);
}

void MainShellView::setShowFeedback(bool show) {
    if (m_showFeedback == show) return;
    m_showFeedback = show;
    Q_EMIT showFeedbackChanged(show);
}

// The menu's left edge sits kMenuLeft to the left of its shadow margin, and its bottom edge sits
// kMenuBottom above the shell's bottom, offset by that margin. For example, with a height of 600,
// a margin of 12 and a menu height of 200, x = 58 − 12 = 46 and y = 600 − 18 + 12 − 200 = 394, so
// the widget ends at 594 and its shadow margin runs past the 582 line.
void MainShellView::placeOverlays() {
    m_catcher->setGeometry(m_content->geometry());
    const int margin = SidebarMoreMenu::shadowMargin();
    m_menu->move(kMenuLeft - margin, height() - kMenuBottom + margin - m_menu->height());
}

void MainShellView::resizeEvent(QResizeEvent* event) {
    // Calls the base handler first, then keeps the catcher and menu tracking the new size.
    QWidget::resizeEvent(event);
    placeOverlays();
}

// Paints nothing: the shell has no background of its own, and the sidebar and content host paint
// their areas.
void MainShellView::paintEvent(QPaintEvent*) {
}

} // namespace kivo
