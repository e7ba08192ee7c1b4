#pragma once

#include <QColor>

// Sizes and colours of the widgets shared by the panes: the empty detail
// pane, the list search field, the toast, the painted glass layers, the
// segmented control and the video transport bar.
namespace kivo::CommonStyle {

// The empty detail pane.
inline constexpr int kEmptySpacing = 14;
inline constexpr int kEmptySymbolSize = 44;
inline constexpr int kEmptyTitleSize = 15;
inline constexpr int kEmptySubtitleSize = 12;

// The list search field.
inline constexpr int kSearchSpacing = 8;
inline constexpr int kSearchSymbolSize = 13;
inline constexpr int kSearchTextSize = 13;
inline constexpr int kSearchInnerH = 10;
inline constexpr int kSearchInnerV = 8;
inline constexpr qreal kSearchRadius = 8;
inline constexpr qreal kSearchBorder = 0.5;
inline constexpr int kSearchPaddedH = 12;
inline constexpr int kSearchOuterV = 10;
inline constexpr qreal kSearchSeparatorOpacity = 0.6;
inline constexpr qreal kSearchGlassSymbol = 0.55;
inline constexpr qreal kSearchGlassText = 0.92;
inline constexpr qreal kSearchGlassFill = 0.12;
inline constexpr qreal kSearchGlassBorder = 0.16;

// The toast: a dark capsule centred above the bottom edge.
inline constexpr int kToastTextSize = 13;
inline constexpr int kToastPadH = 18;
inline constexpr int kToastPadV = 10;
inline constexpr qreal kToastFillOpacity = 0.78;
inline constexpr int kToastBottomMargin = 36;
inline constexpr int kToastClearMs = 2000;
inline constexpr int kToastAnimationMs = 200;

// The painted stand-ins for the desktop's glass materials: a dark
// translucent layer where the window lets the desktop show through.
inline constexpr qreal kHudMaterialOpacity = 0.55;    // the HUD window material
inline constexpr qreal kHeaderMaterialOpacity = 0.35; // the header material
inline constexpr qreal kHeaderGradientTop = 0.28;
inline constexpr qreal kHeaderGradientBottom = 0.18;

// The segmented control: a light track with the chosen segment raised.
inline constexpr int kSegmentHeight = 26;
inline constexpr int kSegmentTextSize = 13;
inline constexpr int kSegmentPadH = 12;
inline constexpr qreal kSegmentRadius = 7;
inline constexpr int kSegmentInset = 2;
inline constexpr qreal kSegmentTrackOpacity = 0.06; // black
inline constexpr qreal kSegmentShadowOpacity = 0.12;

// The transport bar under a video. The position slider steps by seconds
// from the keyboard; the volume slider by percent.
inline constexpr int kTransportPadH = 8;
inline constexpr int kTransportPadV = 6;
inline constexpr int kTransportTimeTextSize = 12;
inline constexpr int kTransportVolumeWidth = 80;
inline constexpr int kTransportSeekStepMs = 5000;
inline constexpr int kTransportSeekPageMs = 30000;
inline constexpr int kTransportVolumeStep = 5;
inline constexpr int kTransportVolumePage = 20;

inline QColor whiteAt(qreal opacity) {
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
inline QColor blackAt(qreal opacity) {
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}

} // namespace kivo::CommonStyle
