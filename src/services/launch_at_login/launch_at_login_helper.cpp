#include "services/launch_at_login/launch_at_login_helper.h"

#include "platform/linux/xdg_autostart_entry.h"
#include "settings/user_defaults.h"
#include "util/log.h"

namespace kivo::LaunchAtLoginHelper {

namespace {

LoginItemService*& overrideService() {
    static LoginItemService* service = nullptr;
    return service;
}

LoginItemService& service() {
    static XdgAutostartEntry desktop;
    LoginItemService* chosen = overrideService();
    return chosen ? *chosen : desktop;
}

} // namespace

void setEnabled(bool enabled) {
    UserDefaults::setValue(QString::fromLatin1(kOpenAtLoginKey), enabled);
    const std::optional<QString> error =
        enabled ? service().registerItem() : service().unregisterItem();
    if (error) logLine(QStringLiteral("[LaunchAtLogin] ") + *error);
}

bool isEnabled() {
    return UserDefaults::boolValue(QString::fromLatin1(kOpenAtLoginKey), false);
}

void setService(LoginItemService* chosen) {
    overrideService() = chosen;
}

} // namespace kivo::LaunchAtLoginHelper
