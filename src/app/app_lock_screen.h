#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kivo {

class BusySpinner;

// The lock screen: covers the window while the account's app lock is on and
// offers one action, asking the phone to unlock this client. Its look
// follows two of the store's flags, handed in by the root view.
class AppLockScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("Kivo");
    static inline const QString kStatusLocked = QStringLiteral("已锁定");
    static inline const QString kStatusWaiting = QStringLiteral("等待手机确认解锁…");
    static inline const QString kButtonUnlock = QStringLiteral("在手机上解锁");
    static inline const QString kButtonAgain = QStringLiteral("再次请求解锁");
    static inline const QString kHint = QStringLiteral("也可在手机「登录设备」中解锁本机");

    explicit AppLockScreen(QWidget* parent = nullptr);

    // An unlock request was sent and awaits the phone.
    void setUnlockRequestPending(bool pending);
    // The request is being sent: the button cannot be pressed meanwhile.
    void setUnlockRequestBusy(bool busy);

    QString statusText() const;
    QPushButton* unlockButton() const { return m_button; }
    bool spinnerShown() const;

Q_SIGNALS:
    void unlockRequested();

private:
    QLabel* m_status = nullptr;
    BusySpinner* m_spinner = nullptr;
    QWidget* m_spinnerGap = nullptr;
    QPushButton* m_button = nullptr;
};

} // namespace kivo
