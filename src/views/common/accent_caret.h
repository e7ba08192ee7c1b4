#pragma once

class QApplication;
class QObject;
class QStyle;
class QWidget;

namespace kivo {

// The theme's caret on every text input. A box's own caret always takes the
// text colour, so it is hidden and a caret in the accent colour is drawn over
// the box instead, blinking at the desktop's rate while the box has the
// focus. Inputs that hide their own caret already draw one of their own and
// are left alone.
namespace AccentCaret {

// Watches the application: each line edit and text edit gets the caret when
// it first takes the focus. Once per application; later calls do nothing.
void install(QApplication& app);

// Gives one line edit, plain text edit or text edit the caret now; anything
// else, or an input that has it, is left as it is.
void attach(QWidget* input);
bool isAttached(const QWidget* input);

// The application's style with no caret of the box's own, for an input that
// draws its caret itself; owned by `owner`.
QStyle* makeNoCaretStyle(QObject* owner);

} // namespace AccentCaret

} // namespace kivo
