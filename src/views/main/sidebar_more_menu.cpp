/*
 * Builds the more menu as a see-through widget that holds a shadowed dark panel, with one MenuRow
 * per action in allCases order. Rows report pointer enter and leave to the menu. The menu keeps
 * the single hovered action and asks every row to repaint, and each row then reads hovered() to
 * decide whether to fill itself with the accent. A row's click becomes the selected signal
 * carrying that row's action.
 */
#include "views/main/sidebar_more_menu.h"

#include "views/common/theme.h"
#include "views/main/main_style.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kivo {

using namespace MainStyle;

namespace {

// One row: its title on the accent while the pointer is over it.
class MenuRow : public QAbstractButton {
public:
    // The row is parented to the menu and keeps a plain pointer to it. Because Qt deletes children
    // with their parent, the menu outlives each of its rows.
    MenuRow(SidebarMoreAction action, SidebarMoreMenu* menu)
        : QAbstractButton(menu)
        , m_menu(menu) {
        m_action = action;
        setText(SidebarMoreActions::title(action));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        QFont font = this->font();
        font.setPixelSize(kMenuRowTextSize);
        setFont(font);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        // The width is the menu width less the padding on both sides. The height is one line of
        // the row font plus the vertical padding above and below it.
        return {kMenuWidth - 2 * kMenuPadding, fontMetrics().height() + 2 * kMenuRowPadV};
    }

protected:
    void enterEvent(QEnterEvent* event) override {
        m_menu->rowEntered(m_action);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        m_menu->rowLeft(m_action);
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Comparing the optional with the action is true only when some row is hovered and that
        // row is this one.
        if (m_menu->hovered() == m_action) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), kMenuRowRadius, kMenuRowRadius);
            painter.fillPath(path, Theme::primary());
        }
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(kMenuRowPadH, 0, -kMenuRowPadH, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    SidebarMoreMenu* m_menu;
    SidebarMoreAction m_action;
};

} // namespace

// This leaves room for the blur spread plus the downward offset on every side, so the panel sits
// symmetrically even though the shadow leans down.
int SidebarMoreMenu::shadowMargin() {
    return kMenuShadowBlur + kMenuShadowY;
}

SidebarMoreMenu::SidebarMoreMenu(QWidget* parent)
    : QWidget(parent) {
    // With no system background, the area outside the rounded panel shows the drawn shadow over
    // whatever lies behind it.
    setAttribute(Qt::WA_NoSystemBackground);
    const int margin = shadowMargin();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(margin + kMenuPadding, margin + kMenuPadding, margin + kMenuPadding,
                               margin + kMenuPadding);
    for (const SidebarMoreAction action : SidebarMoreActions::allCases()) {
        auto* row = new MenuRow(action, this);
        connect(row, &QAbstractButton::clicked, this, [this, action] { Q_EMIT selected(action); });
        layout->addWidget(row);
        m_rows.append(row);
    }
    setFixedWidth(kMenuWidth + 2 * margin);
    // The height is taken from the layout's size hint once all rows are added, so it fits the rows
    // plus the margins.
    setFixedHeight(sizeHint().height());
}

QAbstractButton* SidebarMoreMenu::rowButton(SidebarMoreAction action) const {
    // This relies on m_rows being filled in allCases order. An action that is not found gives an
    // index of -1, and QList::value then returns a null pointer.
    return m_rows.value(SidebarMoreActions::allCases().indexOf(action));
}

void SidebarMoreMenu::rowEntered(SidebarMoreAction action) {
    m_hovered = action;
    update();
    // Every row repaints, not only the entered one, because the row that held the highlight before
    // must drop its fill.
    for (QAbstractButton* row : m_rows)
        row->update();
}

void SidebarMoreMenu::rowLeft(SidebarMoreAction action) {
    if (m_hovered != action) return;
    m_hovered.reset();
    for (QAbstractButton* row : m_rows)
        row->update();
}

QRect SidebarMoreMenu::panelRect() const {
    const int margin = shadowMargin();
    return rect().adjusted(margin, margin, -margin, -margin);
}

void SidebarMoreMenu::hideEvent(QHideEvent* event) {
    // Each showing starts without a highlighted row.
    m_hovered.reset();
    QWidget::hideEvent(event);
}

void SidebarMoreMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = panelRect();
    // A soft shadow below the panel: rings of falling opacity stand in for
    // the blur.
    const QRectF shadow = panel.translated(0, kMenuShadowY);
    constexpr int kRings = 6;
    // The rings are drawn from the widest to the narrowest, each with the same low alpha. Where
    // the rings overlap the shadow gets darker, so it is darkest next to the panel.
    for (int i = kRings; i >= 1; --i) {
        // For example, i = 3 of 6 gives half of kMenuShadowBlur. The corner radius grows by the
        // same spread, so each ring's outline stays parallel to the panel.
        const qreal spread = kMenuShadowBlur * i / qreal(kRings);
        QPainterPath ring;
        ring.addRoundedRect(shadow.adjusted(-spread, -spread, spread, spread), kMenuRadius + spread,
                            kMenuRadius + spread);
        painter.fillPath(ring, blackAt(kMenuShadowOpacity / (kRings + 1)));
    }
    QPainterPath path;
    path.addRoundedRect(panel, kMenuRadius, kMenuRadius);
    painter.fillPath(path, menuFill());
}

} // namespace kivo
