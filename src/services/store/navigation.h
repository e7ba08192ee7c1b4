#pragma once

// Which tab of the main window is shown. Views switch it; stores switch it
// when an operation leads to another tab (opening a chat, a user's moments).

#include <QObject>

namespace kivo {

class Navigation : public QObject {
    Q_OBJECT
    Q_PROPERTY(Tab selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
public:
    enum class Tab {
        chat,
        friends,
        groups,
        moments,
        channels,
        officialAccounts,
        miniprograms,
        settings,
    };
    Q_ENUM(Tab)

    using QObject::QObject;

    Tab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(Tab tab);

Q_SIGNALS:
    void selectedTabChanged();

private:
    Tab m_selectedTab = Tab::chat;
};

} // namespace kivo
