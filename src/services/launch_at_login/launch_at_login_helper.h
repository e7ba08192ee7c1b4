#pragma once

#include <QString>

namespace kivo {

class LoginItemService;

// The settings' open-at-login switch. The stored flag is the user's wish,
// written before the desktop is asked and kept when the desktop refuses.
namespace LaunchAtLoginHelper {

inline constexpr const char* kOpenAtLoginKey = "kivo.openAtLogin";

// Stores the flag, then registers or unregisters the login item; a refusal
// is only logged ("[LaunchAtLogin] " and the desktop's error text).
void setEnabled(bool enabled);

// The stored wish; false when never set.
bool isEnabled();

// The login-item service used by setEnabled: the XDG autostart entry unless
// a test put a stand-in in its place (not owned; nullptr restores it).
void setService(LoginItemService* service);

} // namespace LaunchAtLoginHelper

} // namespace kivo
