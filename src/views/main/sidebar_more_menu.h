#pragma once

#include "views/main/sidebar_more_action.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>

namespace kivo {

// The sidebar's more menu: a small dark panel with one row per action. It
// only reports the chosen action; its owner places it, closes it and
// carries the action out.
class SidebarMoreMenu : public QWidget {
    Q_OBJECT
public:
    explicit SidebarMoreMenu(QWidget* parent = nullptr);

    // The row under the pointer, if any.
    std::optional<SidebarMoreAction> hovered() const { return m_hovered; }
    QAbstractButton* rowButton(SidebarMoreAction action) const;

    // Hover reports of one row. A row's leave clears the highlight only when
    // it still holds it, so a late leave never clears the next row's.
    void rowEntered(SidebarMoreAction action);
    void rowLeft(SidebarMoreAction action);

    // The panel's rectangle inside the widget, which leaves room for the
    // shadow around it.
    QRect panelRect() const;
    static int shadowMargin();

Q_SIGNALS:
    void selected(SidebarMoreAction action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<SidebarMoreAction> m_hovered;
    QList<QAbstractButton*> m_rows;
};

} // namespace kivo
