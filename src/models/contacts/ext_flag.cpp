/*
 * Reads one privacy switch, where an absent or empty value means on.
 */
#include "models/contacts/ext_flag.h"

namespace kivo::ExtFlag {

bool isOn(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return true;
    return *text == u"1" || *text == u"true";
}

} // namespace kivo::ExtFlag
