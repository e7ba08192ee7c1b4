#pragma once

#include <QString>

#include <optional>

namespace kivo {

// Reads one privacy switch as the server writes it.
namespace ExtFlag {

// True for an absent or empty text, exactly "1" or exactly "true"; false for
// anything else ("0", "2", "false", "TRUE").
bool isOn(const std::optional<QString>& text);

} // namespace ExtFlag

} // namespace kivo
