#pragma once

#include "models/mini_programs/mini_program_item.h"

#include <QList>

namespace kivo {

// The mini programs opened most recently on this device, newest first, kept
// in the user-defaults store for every account alike. Nothing is cached: each
// call reads the store again.
namespace MiniProgramRecentStore {

inline constexpr const char* kKey = "kivo.mini.recent";
// How many entries are stored; the views show fewer.
inline constexpr int kStoredLimit = 20;

// At most `max` records. Unreadable stored data reads as an empty list; an
// entry without an app id is dropped.
QList<MiniProgramItem> recent(int max);

// Puts the item first, removing an older entry with the same app id. Only the
// app id, name, version code and icon URL are kept.
void record(const MiniProgramItem& item);

} // namespace MiniProgramRecentStore

} // namespace kivo
