#pragma once

class QApplication;
class QPainter;
class QRectF;
class QWidget;

namespace kivo {

// An outline in the accent colour, lined in white, around the button that
// has the focus, while the user moves the focus with the keyboard. The app's
// buttons are drawn flat or paint themselves, so the style draws no focus
// frame for them; buttons left to the plain style keep the frame the style
// draws. Tab on the only stop of a window shows it too, though the focus
// stays. A mouse press anywhere hides the outline until the keyboard moves
// the focus again.
namespace KeyboardFocusRing {

// Watches the application. Once per application; later calls do nothing.
void install(QApplication& app);

// Whether the outline is drawn on `button` now.
bool isShownOn(const QWidget* button);

// Draws the outline just inside `bounds`: for what a view paints itself (a
// row or a button drawn in a list) when the keyboard is on it.
void paint(QPainter& painter, const QRectF& bounds);

} // namespace KeyboardFocusRing

} // namespace kivo
