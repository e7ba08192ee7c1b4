#pragma once

#include "services/store/app_state.h"
#include "services/store/navigation.h"

#include <QList>
#include <QUrl>
#include <QWidget>

class QVariantAnimation;

namespace kivo {

class AvatarView;
class SidebarButton;

// The 68 pt column on the left of the main shell: the user's avatar, one
// tile per main tab and the more button. It has two looks: the plain dark
// column, and the glass look, a dark translucent layer the desktop shows
// through where the window allows it. The two cross-fade.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    struct TabItem {
        QString title;
        QString symbol;
        Navigation::Tab tab;
    };
    // The tabs in sidebar order.
    static QList<TabItem> tabItems();

    explicit SidebarView(QWidget* parent = nullptr);

    void setSelectedTab(Navigation::Tab tab);
    // The current user's avatar path (resolved against the resource server)
    // and display name; no user shows "U".
    void setUser(const std::optional<QString>& avatarPath, const std::optional<QString>& name);
    void setMoreMenuOpen(bool open);
    void setLiquidGlass(bool glass);
    bool liquidGlass() const { return m_glass; }

    SidebarButton* tabButton(Navigation::Tab tab) const;
    SidebarButton* moreButton() const { return m_more; }
    AvatarView* avatar() const { return m_avatar; }

Q_SIGNALS:
    void tabPressed(Navigation::Tab tab);
    void moreToggled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMore();

    AvatarView* m_avatar = nullptr;
    QList<SidebarButton*> m_tabs;
    SidebarButton* m_more = nullptr;
    Navigation::Tab m_selected = Navigation::Tab::chat;
    bool m_menuOpen = false;
    bool m_glass = false;
    qreal m_glassMix = 0; // 0 plain, 1 glass; animated between the two
    QVariantAnimation* m_fade = nullptr;
};

} // namespace kivo
