/*
 * Builds the notifications page. It has a server-side reminder switch, two local switches for
 * desktop banners and the message sound, and a button that posts a test notification. The reminder
 * goes through the store and is reverted on failure. The local switches write UserDefaults keys
 * directly and call DesktopNotify for permission or a sample sound. Each show refreshes the user
 * settings before loading the reminder's server value.
 */
#include "views/settings/panes/notifications_pane.h"

#include "platform/notification_backend.h"
#include "services/notifications/desktop_notify.h"
#include "services/store/account_store.h"
#include "services/store/settings_store.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;

QString NotificationsPane::permissionTip() {
    return QStringLiteral("若未弹出授权，请在「系统设置 → 通知」中允许Kivo");
}

NotificationsPane::NotificationsPane(SettingsStore& store, DesktopNotify& notify, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_notify(notify) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* section = new SettingsSection(QStringLiteral("消息通知"), this);
    // On until the server's value has been read.
    m_remind = new DarkToggleRow(QStringLiteral("接收新消息通知"), true);
    section->addRow(m_remind);
    section->addDivider();
    // Both local switches start from LocalPrefs, so they need no server round trip.
    m_desktop = new DarkToggleRow(QStringLiteral("桌面通知"), LocalPrefs::desktopNotifyEnabled());
    section->addRow(m_desktop);
    section->addDivider();
    m_sound = new DarkToggleRow(QStringLiteral("消息提示音"), LocalPrefs::messageSoundEnabled());
    section->addRow(m_sound);
    section->addDivider();
    auto* testRow = new QWidget(section);
    auto* box = new QHBoxLayout(testRow);
    box->setContentsMargins(kRowPadH, kPaneRowPadV, kRowPadH, kPaneRowPadV);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(settingsLabel(QStringLiteral("测试通知"), kRowTitleSize, false, testRow));
    texts->addWidget(settingsLabel(QStringLiteral("用于确认系统通知权限与横幅是否正常"),
                                   kSmallTextSize, true, testRow));
    box->addLayout(texts);
    box->addStretch(1);
    m_test = new DarkButton(QStringLiteral("发送测试"), true, testRow);
    box->addWidget(m_test);
    section->addRow(testRow);
    layout->addWidget(section);
    // The permission hint starts hidden. setDesktopNotify shows it when the switch turns on and
    // hides it when it turns off.
    m_permTip = settingsLabel(permissionTip(), kSmallTextSize, true, this);
    m_permTip->setContentsMargins(4, 0, 0, 0);
    m_permTip->hide();
    layout->addWidget(m_permTip);

    connect(m_remind, &DarkToggleRow::changed, this,
            [this](bool on) { [[maybe_unused]] auto task = sendRemind(on); });
    connect(m_desktop, &DarkToggleRow::changed, this, &NotificationsPane::setDesktopNotify);
    connect(m_sound, &DarkToggleRow::changed, this, &NotificationsPane::setSound);
    connect(m_test, &QPushButton::clicked, this, &NotificationsPane::sendTest);
}

bool NotificationsPane::permissionTipShown() const {
    return !m_permTip->isHidden();
}

// Optimistic send: the switch already shows the new value and is flipped back only when the store
// returns an error text and the pane still exists.
QCoro::Task<> NotificationsPane::sendRemind(bool on) {
    QPointer<NotificationsPane> self(this);
    auto sending = m_store.sendRemind(on);
    const std::optional<QString> failure = co_await std::move(sending);
    if (self && failure) m_remind->setOn(!on);
}

// Turning the switch on asks for permission only if needed, and shows the hint on where to allow
// notifications.
void NotificationsPane::setDesktopNotify(bool on) {
    UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kDesktopNotify), on);
    if (on) m_notify.requestAuthorizationIfNeeded();
    m_permTip->setVisible(on);
}

void NotificationsPane::setSound(bool on) {
    UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kMsgSound), on);
    // The preference is read back after being written, so the sample sound plays only when
    // LocalPrefs now reports it enabled.
    if (on && LocalPrefs::messageSoundEnabled()) m_notify.playMessageSound();
}

// Stores desktop notifications as on and sets the switch before posting the test.
void NotificationsPane::sendTest() {
    UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kDesktopNotify), true);
    m_desktop->setOn(true);
    m_notify.postTest();
}

void NotificationsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    [[maybe_unused]] auto task = appear();
}

QCoro::Task<> NotificationsPane::appear() {
    QPointer<NotificationsPane> self(this);
    auto refresh = m_store.refreshUserSettings(false);
    co_await std::move(refresh);
    if (!self) co_return;
    m_remind->setOn(m_store.account().userSettings().remindOn);
    // While desktop notifications are enabled, permission is requested again if needed on every
    // show.
    if (LocalPrefs::desktopNotifyEnabled()) m_notify.requestAuthorizationIfNeeded();
}

} // namespace kivo
