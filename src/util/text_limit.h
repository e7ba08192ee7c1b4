#pragma once

#include <QString>

// Bounds on texts that come from outside, before anything measures them.
namespace kivo {

// The most of a text one line of a list, a banner or a body shows: far more
// than any line holds, so that cutting there never shows, and measuring or
// eliding the line costs the same for a million characters as for this many.
inline constexpr qsizetype kOneLineTextLimit = 512;

// The text's first `limit` UTF-16 units, never cutting a surrogate pair, with
// "…" added when something was cut; the text itself when it is not longer.
QString textBeginning(const QString& text, qsizetype limit = kOneLineTextLimit);

} // namespace kivo
