#pragma once

// Sizes of the group relay sheets: starting a relay and joining one.
namespace kivo::RelaySheetStyle {

inline constexpr int kHeadingSize = 13; // headline: semibold
inline constexpr int kCaptionSize = 10;
inline constexpr int kEntrySize = 13;

inline constexpr int kCreateWidth = 400;
inline constexpr int kCreateSpacing = 14;
inline constexpr int kCreatePadding = 20;

inline constexpr int kJoinWidth = 420;
inline constexpr int kJoinHeight = 360;
inline constexpr int kJoinSpacing = 12;
inline constexpr int kJoinPadding = 20;
inline constexpr int kEntriesMaxHeight = 200;
inline constexpr int kEntriesSpacing = 6;

} // namespace kivo::RelaySheetStyle
