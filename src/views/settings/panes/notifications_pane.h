#pragma once

#include <QWidget>

#include <QCoroTask>

class QLabel;

namespace kivo {

class DarkButton;
class DarkToggleRow;
class DesktopNotify;
class SettingsStore;

// "通知": the server's new-message reminder, desktop notifications and the
// message sound, and a test notification that is shown whatever the
// notification switch says.
class NotificationsPane : public QWidget {
    Q_OBJECT
public:
    NotificationsPane(SettingsStore& store, DesktopNotify& notify, QWidget* parent = nullptr);

    static QString permissionTip();

    DarkToggleRow* remindRow() const { return m_remind; }
    DarkToggleRow* desktopRow() const { return m_desktop; }
    DarkToggleRow* soundRow() const { return m_sound; }
    DarkButton* testButton() const { return m_test; }
    bool permissionTipShown() const;

    void sendTest();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> sendRemind(bool on);
    void setDesktopNotify(bool on);
    void setSound(bool on);
    QCoro::Task<> appear();

    SettingsStore& m_store;
    DesktopNotify& m_notify;
    DarkToggleRow* m_remind = nullptr;
    DarkToggleRow* m_desktop = nullptr;
    DarkToggleRow* m_sound = nullptr;
    DarkButton* m_test = nullptr;
    QLabel* m_permTip = nullptr;
};

} // namespace kivo
