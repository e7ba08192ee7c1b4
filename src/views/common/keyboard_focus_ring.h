#pragma once

class QApplication;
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

} // namespace KeyboardFocusRing

} // namespace kivo
