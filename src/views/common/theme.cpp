/*
 * Makes each interface colour once and hands it out by reference, then builds the application
 * palette and style sheet from these colours. apply installs them on the application, together
 * with the proxy style, the accent caret and the focus ring.
 */
#include "views/common/theme.h"

#include "views/common/accent_caret.h"
#include "views/common/keyboard_focus_ring.h"
#include "views/common/shared_palette_style.h"

#include <QApplication>

namespace kivo::Theme {

namespace {
QColor rgb(int r, int g, int b) {
    return QColor::fromRgb(r, g, b);
}
// Takes each channel as a fraction from 0 to 1.
QColor rgbF(float r, float g, float b) {
    return QColor::fromRgbF(r, g, b);
}
// White with only its opacity varied; the settings text and divider colours are built this way.
QColor whiteAt(float opacity) {
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, opacity);
}
} // namespace

// Each colour is a function-local static, built on its first call and returned by reference, so
// every caller shares one object.
#define KIVO_THEME_COLOUR(name, value)                                                             \
    const QColor& name() {                                                                         \
        static const QColor colour = value;                                                        \
        return colour;                                                                             \
    }

KIVO_THEME_COLOUR(primary, rgb(5, 173, 138))
KIVO_THEME_COLOUR(primaryDark, rgb(4, 148, 118))
KIVO_THEME_COLOUR(bubbleMine, rgb(168, 226, 214))
KIVO_THEME_COLOUR(bubbleOther, rgb(255, 255, 255))
KIVO_THEME_COLOUR(bg, rgb(246, 246, 247))
KIVO_THEME_COLOUR(sidebar, rgb(40, 40, 42))
KIVO_THEME_COLOUR(panel, rgb(236, 236, 238))
KIVO_THEME_COLOUR(chatBg, rgb(237, 237, 239))
KIVO_THEME_COLOUR(separator, rgbF(0.80f, 0.80f, 0.82f))
KIVO_THEME_COLOUR(text, rgbF(0.12f, 0.14f, 0.16f))
KIVO_THEME_COLOUR(textSecondary, rgbF(0.45f, 0.47f, 0.50f))
KIVO_THEME_COLOUR(textTertiary, rgbF(0.62f, 0.64f, 0.66f))
KIVO_THEME_COLOUR(fieldFill, rgbF(0.985f, 0.985f, 0.99f))
KIVO_THEME_COLOUR(settingsSidebar, rgb(44, 44, 44))
KIVO_THEME_COLOUR(settingsContent, rgb(30, 30, 30))
KIVO_THEME_COLOUR(settingsCard, rgb(42, 42, 42))
KIVO_THEME_COLOUR(settingsButton, rgb(58, 58, 58))
KIVO_THEME_COLOUR(settingsText, whiteAt(0.92f))
KIVO_THEME_COLOUR(settingsSecondary, whiteAt(0.45f))
KIVO_THEME_COLOUR(settingsDivider, whiteAt(0.08f))

#undef KIVO_THEME_COLOUR

QPalette palette() {
    // Starts from a default palette; only the roles set below are replaced.
    QPalette p;
    // Setting a colour without naming a group sets it for the active, inactive and disabled groups
    // alike.
    p.setColor(QPalette::Window, bg());
    p.setColor(QPalette::WindowText, text());
    p.setColor(QPalette::Base, fieldFill());
    p.setColor(QPalette::AlternateBase, panel());
    p.setColor(QPalette::Text, text());
    p.setColor(QPalette::PlaceholderText, textTertiary());
    p.setColor(QPalette::Button, bg());
    p.setColor(QPalette::ButtonText, text());
    p.setColor(QPalette::Highlight, primary());
    p.setColor(QPalette::HighlightedText, bubbleOther());
    p.setColor(QPalette::Link, primary());
    p.setColor(QPalette::LinkVisited, primaryDark());
    p.setColor(QPalette::Mid, separator());
    p.setColor(QPalette::ToolTipBase, bubbleOther());
    p.setColor(QPalette::ToolTipText, text());
    // Only the disabled group of the three text roles is then changed to the tertiary colour, so
    // disabled text draws dimmer.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, textTertiary());
    return p;
}

QString styleSheet() {
    const QString accent = primary().name();
    const QString white = bubbleOther().name();
    // %1 is the accent, %2 white, %3 the text colour and %4 the separator; name() writes each as
    // #rrggbb with no alpha.
    return QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QAbstractItemView {"
                          " selection-background-color: %1; selection-color: %2; }\n"
                          "QToolTip { background-color: %2; color: %3; border: 1px solid %4; }\n")
        .arg(accent, white, text().name(), separator().name());
}

void apply(QApplication& app) {
    // The style goes in first, so that the sheet is laid over it.
    QApplication::setStyle(new SharedPaletteStyle);
    // The palette and the sheet come after the style.
    QApplication::setPalette(palette());
    app.setStyleSheet(styleSheet());
    AccentCaret::install(app);
    KeyboardFocusRing::install(app);
}

} // namespace kivo::Theme
