#pragma once

#include <QAbstractButton>

namespace kivo {

class SettingsNewBadge;

// One row of the settings sidebar: the pane's symbol and title, the accent
// fill when selected, and the "NEW" badge when asked for.
class SettingsSidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    SettingsSidebarRow(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setBadgeVisible(bool visible);
    bool isBadgeVisible() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_symbol;
    bool m_selected = false;
    SettingsNewBadge* m_badge = nullptr;
};

} // namespace kivo
