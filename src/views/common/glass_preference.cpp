/*
 * Keeps the glass flag through UserDefaults; setEnabled compares with the stored value first and
 * emits changed() on the shared instance only when it differs.
 */
#include "views/common/glass_preference.h"

#include "settings/user_defaults.h"

namespace kivo {

GlassPreference& GlassPreference::shared() {
    static GlassPreference instance;
    return instance;
}

bool GlassPreference::enabled() {
    return UserDefaults::boolValue(kKey, false);
}

void GlassPreference::setEnabled(bool enabled) {
    const bool before = GlassPreference::enabled();
    UserDefaults::setValue(kKey, enabled);
    if (before != enabled) Q_EMIT shared().changed(enabled);
}

} // namespace kivo
