#pragma once

#include <QString>

namespace kivo {

class LoginItemService;

// The settings' open-at-login switch. The stored flag is the user's wish,
// written before the desktop is asked and kept when the desktop refuses.
class LaunchAtLoginHelper {
public:
    static constexpr const char* kOpenAtLoginKey = "kivo.openAtLogin";

    // service is the desktop's list of login items; it is not owned.
    explicit LaunchAtLoginHelper(LoginItemService& service);

    // Stores the flag, then registers or unregisters the login item; a
    // refusal is only logged ("[LaunchAtLogin] " and the desktop's error text).
    void setEnabled(bool enabled);

    // The stored wish; false when never set.
    static bool isEnabled();

private:
    LoginItemService& m_service;
};

} // namespace kivo
