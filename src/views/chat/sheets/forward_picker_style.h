#pragma once

// Sizes of the forward picker sheet.
namespace kivo::ForwardPickerStyle {

inline constexpr int kWidth = 420;
inline constexpr int kHeight = 480;
inline constexpr int kHeaderPad = 12; // the header row's default padding
inline constexpr int kTitleSize = 13; // the headline font
inline constexpr int kSectionSize = 11;

} // namespace kivo::ForwardPickerStyle
