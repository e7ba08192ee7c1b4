/*
 * Builds the sidebar column from top to bottom: the avatar, one SidebarButton per tabItems entry,
 * a stretch, then the more button. Tab clicks are logged and emitted as tabPressed, and the more
 * click is forwarded as moreToggled. The view changes no selection itself but waits for
 * setSelectedTab and setMoreMenuOpen to feed the state back. setLiquidGlass passes the flag to
 * every tile and animates m_glassMix, which paintEvent uses to blend the plain look with the glass
 * look.
 */
#include "views/main/sidebar_view.h"

#include "config/app_config.h"
#include "services/store/navigation.h"
#include "util/log.h"
#include "util/plain_name.h"
#include "views/common/avatar_view.h"
#include "views/common/kivo_visual_effect.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"
#include "views/main/main_style.h"
#include "views/main/sidebar_button.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kivo {

using namespace MainStyle;

// This order is also the order of m_tabs, and tabButton relies on that to map a tab to its button
// by index.
QList<SidebarView::TabItem> SidebarView::tabItems() {
    using Tab = Navigation::Tab;
    return {
        {QStringLiteral("聊天"), QStringLiteral("message.fill"), Tab::chat},
        {QStringLiteral("好友"), QStringLiteral("person.2.fill"), Tab::friends},
        {QStringLiteral("群聊"), QStringLiteral("person.3.fill"), Tab::groups},
        {QStringLiteral("生活录"), QStringLiteral("circle.dashed"), Tab::moments},
        {QStringLiteral("视频号"), QStringLiteral("play.rectangle.fill"), Tab::channels},
        {QStringLiteral("公众号"), QStringLiteral("newspaper.fill"), Tab::officialAccounts},
        {QStringLiteral("小程序"), QStringLiteral("square.grid.2x2.fill"), Tab::miniprograms},
    };
}

SidebarView::SidebarView(QWidget* parent)
    : QWidget(parent) {
    setFixedWidth(kSidebarWidth);
    setAttribute(Qt::WA_NoSystemBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kAvatarTop, 0, kMoreBottom);
    layout->setSpacing(kSidebarSpacing);

    // The avatar starts with no picture and "U" as its placeholder until setUser replaces both.
    m_avatar = new AvatarView(QUrl(), kAvatarSize, kAvatarCorner, QStringLiteral("U"), this);
    setPlainToolTip(m_avatar, QStringLiteral("U"));
    layout->addWidget(m_avatar, 0, Qt::AlignHCenter);
    layout->addSpacing(kAvatarBottom);

    for (const TabItem& item : tabItems()) {
        auto* button = new SidebarButton(SidebarButton::Kind::Tab, item.title, item.symbol, this);
        // The tab and title are copied into locals so the lambda captures them by value rather
        // than referring to the loop's item.
        const Navigation::Tab tab = item.tab;
        const QString title = item.title;
        connect(button, &QAbstractButton::clicked, this, [this, tab, title] {
            logLine(QStringLiteral("[sidebar] tap ") + title);
            Q_EMIT tabPressed(tab);
        });
        layout->addWidget(button, 0, Qt::AlignHCenter);
        m_tabs.append(button);
    }
    // The stretch pushes the more button to the bottom, whatever the column's height.
    layout->addStretch(1);
    m_more = new SidebarButton(SidebarButton::Kind::More, QStringLiteral("更多"),
                               QStringLiteral("line.3.horizontal"), this);
    connect(m_more, &QAbstractButton::clicked, this, &SidebarView::moreToggled);
    layout->addWidget(m_more, 0, Qt::AlignHCenter);

    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kGlassFadeMs);
    m_fade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_glassMix = value.toReal();
        update();
    });
    // This applies the default chat selection, so one tab starts active and the more button's
    // state is set from the start.
    setSelectedTab(m_selected);
}

// This is a linear search over tabItems. A tab that is not in the list, such as settings, gives
// nullptr, so setSelectedTab then leaves every tile inactive.
SidebarButton* SidebarView::tabButton(Navigation::Tab tab) const {
    const QList<TabItem> items = tabItems();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].tab == tab) return m_tabs[i];
    return nullptr;
}

void SidebarView::setSelectedTab(Navigation::Tab tab) {
    m_selected = tab;
    for (SidebarButton* button : m_tabs)
        button->setActive(tabButton(tab) == button);
    updateMore();
}

void SidebarView::setUser(const std::optional<QString>& avatarPath,
                          const std::optional<QString>& name) {
    // A missing name falls back to "U". The result of oneLineName feeds both the placeholder and
    // the tooltip.
    const QString shown = oneLineName(name.value_or(QStringLiteral("U")));
    // When the path gives no resolved URL, an empty QUrl is set.
    m_avatar->setUrl(AppConfig::resolveResourceURL(avatarPath).value_or(QUrl()));
    m_avatar->setPlaceholderText(shown);
    setPlainToolTip(m_avatar, shown);
}

void SidebarView::setMoreMenuOpen(bool open) {
    m_menuOpen = open;
    updateMore();
}

void SidebarView::updateMore() {
    // The more button reads as active while its menu is open and also while the settings tab,
    // which has no tile of its own, is selected.
    m_more->setActive(m_menuOpen || m_selected == Navigation::Tab::settings);
}

void SidebarView::setLiquidGlass(bool glass) {
    if (m_glass == glass) return;
    m_glass = glass;
    for (SidebarButton* button : m_tabs)
        button->setGlass(glass);
    m_more->setGlass(glass);
    // The fade is stopped first and restarted from the current mix, so a toggle in the middle of a
    // fade reverses from where it was instead of jumping.
    m_fade->stop();
    m_fade->setStartValue(m_glassMix);
    m_fade->setEndValue(glass ? 1.0 : 0.0);
    // A hidden sidebar skips the animation and jumps straight to the end value, so it has the
    // right look when it is next shown.
    if (isVisible()) {
        m_fade->start();
    } else {
        m_glassMix = glass ? 1.0 : 0.0;
        update();
    }
}

void SidebarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF column = rect();
    // During a fade both layers are painted. For example, at a mix of 0.3 the plain fill is drawn
    // at opacity 0.7 and the glass layers at 0.3. At the two ends only one layer is drawn.
    if (m_glassMix < 1) {
        painter.setOpacity(1 - m_glassMix);
        painter.fillRect(column, Theme::sidebar());
    }
    if (m_glassMix > 0) {
        painter.setOpacity(m_glassMix);
        KivoVisualEffect::paint(painter, column, KivoVisualEffect::Material::HudWindow);
        QLinearGradient shade(column.topLeft(), column.bottomLeft());
        shade.setColorAt(0, blackAt(kGlassGradientTop));
        shade.setColorAt(0.5, blackAt(kGlassGradientMiddle));
        shade.setColorAt(1, blackAt(kGlassGradientBottom));
        painter.fillRect(column, shade);
        // This is a thin strip along the right edge, lit by a vertical white gradient over the
        // glass.
        const QRectF edge(column.right() + 1 - kGlassEdgeWidth, column.top(), kGlassEdgeWidth,
                          column.height());
        QLinearGradient line(edge.topLeft(), edge.bottomLeft());
        line.setColorAt(0, whiteAt(kGlassEdgeTop));
        line.setColorAt(1, whiteAt(kGlassEdgeBottom));
        painter.fillRect(edge, line);
    }
}

} // namespace kivo
