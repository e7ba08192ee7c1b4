#pragma once

#include <QAbstractButton>
#include <QKeyEvent>

namespace kivo {

// Return and Enter press a focused button as Space does (a plain button
// answers Space only), for buttons that stand for their form or panel. A
// held key presses once: the button that takes the focus after the press
// (hang up after answer) must not get the repeats. True when the key was
// one of the two, which is then taken.
inline bool pressOnReturn(QAbstractButton& button, QKeyEvent& event) {
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
    if (!event.isAutoRepeat()) button.click();
    event.accept();
    return true;
}

} // namespace kivo
