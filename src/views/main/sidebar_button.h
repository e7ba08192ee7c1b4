#pragma once

#include <QAbstractButton>
#include <QString>

namespace kivo {

// A 38×38 tile of the sidebar, painted: a tab button (a symbol that turns
// the accent colour while its tab is selected) or the more button (a
// brighter tile that turns active while the menu is open or the settings
// show). The title is its tooltip and accessible name, never drawn.
class SidebarButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Tab, More };

    SidebarButton(Kind kind, const QString& title, const QString& symbol,
                  QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    QString symbol() const { return m_symbol; }
    // Selected (a tab) or active (the more button).
    bool isActive() const { return m_active; }
    void setActive(bool active);
    void setGlass(bool glass);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Kind m_kind;
    QString m_symbol;
    bool m_active = false;
    bool m_glass = false;
};

} // namespace kivo
