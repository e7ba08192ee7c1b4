/*
 * Holds the sizes in pixels, the font sizes in points and the colours used by the call panel
 * window, the round buttons and both call layouts.
 */
#pragma once

#include <QColor>
#include <QSize>

// Sizes and colours of the call panel and its two layouts.
namespace kivo::CallStyle {

// The panel window.
inline constexpr QSize kPanelSize{480, 720};
// The minimum width equals kCardWidth, so the 360 px audio card still fits when the window is at
// its narrowest.
inline constexpr QSize kPanelMinimumSize{360, 520};
inline const QColor kPanelBackground = QColor(0, 0, 0);

// The media host's container before it is laid out.
inline constexpr QSize kMediaHostSize{420, 640};
inline const QColor kMediaBackground = QColor(0, 0, 0);

// Round buttons.
inline constexpr int kButtonSide = 64;
inline constexpr int kButtonSymbolPx = 22;
inline const QColor kButtonSymbolColor = QColor(255, 255, 255);
inline const QColor kHangUpColor = QColor(255, 59, 48); // the system red
inline constexpr int kButtonRowSpacing = 40;

// The audio card.
inline constexpr int kCardWidth = 360;
inline constexpr int kCardPadding = 36;
inline constexpr int kCardSpacing = 24;
inline constexpr qreal kCardRadius = 24;
inline const QColor kCardGradientTop = QColor::fromRgbF(0.12f, 0.14f, 0.16f);
inline const QColor kCardGradientBottom = QColor::fromRgbF(0.08f, 0.20f, 0.14f);
inline constexpr int kCardAvatarSize = 96;
inline constexpr qreal kCardAvatarRadius = 20;
inline constexpr int kCardNamePt = 24;
inline constexpr int kCardStatusPt = 16;
inline constexpr int kCardKindPt = 13;
inline constexpr int kCardKindSpacing = 8;
inline constexpr int kCardKindSymbolPx = 13;
inline constexpr int kCardButtonsTopPadding = 12;
// This size and opacity keep the audio card's media host on screen while it scarcely draws
// anything.
inline constexpr QSize kHiddenMediaHostSize{2, 2};
inline constexpr qreal kHiddenMediaHostOpacity = 0.01;

// The video layout.
inline const QColor kIncomingOverlayColor = QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.40f);
inline constexpr int kOverlaySpacing = 16;
inline constexpr int kOverlayAvatarSize = 88;
inline constexpr qreal kOverlayAvatarRadius = 18;
inline constexpr int kOverlayNamePt = 20;
inline constexpr int kOverlayStatusPt = 15;
inline constexpr int kBarSpacing = 12;
inline constexpr int kBarTopPadding = 16;
inline constexpr int kBarBottomPadding = 28;
// The bar fades from fully transparent at its top to 70 % black at its bottom, so the video shows
// through behind the text while the buttons sit on dark.
inline const QColor kBarGradientTop = QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.0f);
inline const QColor kBarGradientBottom = QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.70f);
inline constexpr int kBarNamePt = 16;
inline constexpr int kBarStatusPt = 14;

// Text colours.
inline const QColor kNameColor = QColor(255, 255, 255);
// Secondary text is white with reduced alpha: 85 % for the card and overlay status, 90 % in the
// video bar and 70 % for the call-kind line.
inline const QColor kStatusColor = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.85f);
inline const QColor kBarStatusColor = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.90f);
inline const QColor kKindColor = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.70f);

} // namespace kivo::CallStyle
