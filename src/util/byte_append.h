#pragma once

#include <QByteArray>

#include <algorithm>

namespace kivo {

// Appends a chunk to a growing body, doubling its room when it runs out, so
// that a body read in many chunks is copied a bounded number of times in all.
// QByteArray's own append may reallocate to the exact size on each call,
// which makes a 25 MB answer read in 256 KiB chunks copy gigabytes.
inline void appendGrowing(QByteArray& body, const QByteArray& chunk) {
    const qsizetype needed = body.size() + chunk.size();
    if (needed > body.capacity()) body.reserve(std::max(needed, 2 * body.capacity()));
    body.append(chunk);
}

} // namespace kivo
