/*
 * Mirrors the open-at-login setting into the desktop's login items. The stored flag and the
 * registration are kept as two steps, so the flag can hold a wish that the desktop refused.
 */
#include "services/launch_at_login/launch_at_login_helper.h"

#include "platform/login_item_service.h"
#include "settings/user_defaults.h"
#include "util/log.h"

namespace kivo {

LaunchAtLoginHelper::LaunchAtLoginHelper(LoginItemService& service)
    : m_service(service) {
}

void LaunchAtLoginHelper::setEnabled(bool enabled) {
    // The flag is written first, so it keeps the user's choice even when the registration below
    // fails.
    UserDefaults::setValue(QString::fromLatin1(kOpenAtLoginKey), enabled);
    const std::optional<QString> error =
        enabled ? m_service.registerItem() : m_service.unregisterItem();
    if (error) logLine(QStringLiteral("[LaunchAtLogin] ") + *error);
}

bool LaunchAtLoginHelper::isEnabled() {
    return UserDefaults::boolValue(QString::fromLatin1(kOpenAtLoginKey), false);
}

} // namespace kivo
