#pragma once

#include <QColor>

// Sizes and colours of the login screen: background, brand header, card,
// inputs, login button, QR box and server label.
namespace kivo::LoginStyle {

// Background gradient, top-left to bottom-right.
inline constexpr qreal kBackgroundAccentOpacity = 0.14;
inline QColor backgroundEnd() {
    return QColor::fromRgbF(0.93f, 0.95f, 0.98f);
}
inline constexpr int kTopSpaceMin = 32;

// Brand header.
inline constexpr int kHeaderSpacing = 8;
inline constexpr int kHeaderBottom = 28;
inline constexpr int kLogoSize = 72;
inline constexpr qreal kLogoRadius = 22;
inline constexpr qreal kLogoShadowOpacity = 0.35;
inline constexpr int kLogoShadowBlur = 16;
inline constexpr int kLogoShadowY = 8;
inline constexpr int kLogoGlyphSize = 34;
inline constexpr int kBrandNameSize = 36;
inline constexpr int kSubtitleSize = 14;

// The card.
inline constexpr int kCardWidth = 380;
inline constexpr int kCardPadding = 24;
inline constexpr int kCardSpacing = 16;
inline constexpr qreal kCardRadius = 18;
inline constexpr qreal kCardShadowOpacity = 0.08;
inline constexpr int kCardShadowBlur = 24;
inline constexpr int kCardShadowY = 12;
inline constexpr int kPasswordFormSpacing = 14;
inline constexpr int kQRFormSpacing = 12;

// Captions and input boxes.
inline constexpr int kGroupSpacing = 6;
inline constexpr int kCaptionSize = 12;
inline constexpr int kFieldPadH = 14;
inline constexpr int kFieldPadV = 12;
inline constexpr qreal kFieldRadius = 10;
inline constexpr int kFieldBorder = 1;
inline constexpr int kFieldTextSize = 14;
inline constexpr int kSecureFieldHeight = 22;

// The login button.
inline constexpr int kButtonTextSize = 15;
inline constexpr int kButtonPadV = 12;
inline constexpr qreal kButtonRadius = 10;
// While the keyboard's outline is on the button its fill draws in by this
// much, so that the outline runs on the card, apart from the accent fill.
inline constexpr qreal kButtonOutlineInset = 5;
inline constexpr qreal kButtonDimmedOpacity = 0.45;
inline constexpr int kButtonSpinnerSize = 14;
inline constexpr int kButtonSpinnerGap = 6;

// The QR box.
inline constexpr int kQRBoxSize = 200;
inline constexpr qreal kQRBoxRadius = 12;
inline constexpr int kQRImageSize = 180;
inline constexpr int kQRSpinnerSize = 22;
inline constexpr int kQRStatusSize = 13;
inline constexpr int kQRScale = 10; // pixels per module of the generated image
inline constexpr int kRefreshButtonPadH = 12;
inline constexpr int kRefreshButtonPadV = 5;
inline constexpr qreal kRefreshButtonRadius = 6;
inline constexpr int kRefreshButtonTextSize = 13;

// The server label.
inline constexpr int kServerLabelSize = 11;
inline constexpr int kServerLabelBottom = 24;

// The mode picker.
inline constexpr int kPickerHeight = 28;
inline constexpr int kPickerTextSize = 13;
inline constexpr qreal kPickerRadius = 7;
inline constexpr int kPickerInset = 2;
inline QColor pickerTrack() {
    return QColor(0, 0, 0, 15);
}

} // namespace kivo::LoginStyle
