#pragma once

#include <QString>

// Sizes of the conversation's message list: the padded stack of rows, the
// "load earlier" button above them and the multi-select check marks.
namespace kivo::MessageListStyle {

inline constexpr int kRowSpacing = 10; // between the stack's entries
inline constexpr int kPadH = 16;
inline constexpr int kPadV = 12;

// The "load earlier" button: shown above the rows once there are more than
// this many messages.
inline constexpr int kLoadEarlierThreshold = 20;
inline const QString kLoadEarlierText = QStringLiteral("加载更早消息");
inline constexpr int kLoadEarlierTextSize = 13; // the default font size
inline constexpr int kLoadEarlierPadV = 8;

// The multi-select check mark before each row.
inline constexpr int kCheckSize = 16; // a symbol at the default size
inline constexpr int kCheckPadTop = 8;
inline constexpr int kCheckSpacing = 8;

// Row measurement: a list of at most this many rows is measured whole; in a
// longer one a row far from the viewport counts with the estimated height
// until it comes near.
inline constexpr int kMeasuredWholeRows = 200;
inline constexpr int kEstimatedRowHeight = 60;

// The keyboard's outline around the current message's bubble, this far out.
inline constexpr int kCursorOutset = 3;

// Scrolling to the newest message.
inline constexpr int kScrollAnimationMs = 200;

} // namespace kivo::MessageListStyle
