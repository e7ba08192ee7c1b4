/*
 * Tracks whether the user is moving through a list by keyboard, by filtering events on both the
 * view and its viewport. isShown() and marks() say whether the current row carries the mark, and
 * step() and enter() move the view's current row for the caller's key and focus handling. Changes
 * of mode and of focus repaint the viewport, and focus coming to the view itself later announces
 * the current row to accessibility.
 */
#include "views/common/keyboard_row_cursor.h"

#include "views/common/painted_list_accessible.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QTimer>

namespace kivo {

KeyboardRowCursor::KeyboardRowCursor(QAbstractItemView& view)
    : QObject(&view)
    , m_view(view)
    , m_viewport(view.viewport()) {
    // Both are watched: focus and key events arrive at the view, while mouse presses land on its
    // viewport.
    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
}

bool KeyboardRowCursor::isShown() const {
    return m_byKeyboard && m_view.hasFocus();
}

bool KeyboardRowCursor::marks(const QModelIndex& index) const {
    return index.isValid() && isShown() && m_view.currentIndex() == index;
}

void KeyboardRowCursor::step(int delta, int count, int start) {
    const QModelIndex current = m_view.currentIndex();
    // Example: current row 3 with delta -1 gives 2; row 0 with delta -1 gives -1, which fails the
    // range check and leaves the row where it is.
    const int row = current.isValid() ? current.row() + delta : start;
    if (row >= 0 && row < count) setCurrentRow(row);
}

void KeyboardRowCursor::enter(Qt::FocusReason reason, int start) {
    if (reason == Qt::MouseFocusReason || m_view.currentIndex().isValid() || start < 0) return;
    setCurrentRow(start);
}

void KeyboardRowCursor::setCurrentRow(int row) {
    // NoUpdate moves the current index without touching the selection.
    m_view.selectionModel()->setCurrentIndex(m_view.model()->index(row, 0),
                                             QItemSelectionModel::NoUpdate);
}

bool KeyboardRowCursor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason)
            setByKeyboard(true);
        else if (reason == Qt::MouseFocusReason)
            setByKeyboard(false);
        if (m_byKeyboard) repaint();
        // The current row has the focus now: said once the view itself has
        // been reported as focused, which follows this event.
        if (watched == &m_view)
            QTimer::singleShot(0, this,
                               [this] { PaintedListAccessible::reportCurrentRow(m_view); });
        break;
    }
    case QEvent::FocusOut:
        if (m_byKeyboard) repaint();
        break;
    case QEvent::KeyPress:
        if (watched != m_viewport.data()) setByKeyboard(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        setByKeyboard(false);
        break;
    default:
        break;
    }
    return false;
}

void KeyboardRowCursor::setByKeyboard(bool byKeyboard) {
    if (m_byKeyboard == byKeyboard) return;
    m_byKeyboard = byKeyboard;
    repaint();
}

void KeyboardRowCursor::repaint() {
    if (m_viewport) m_viewport->update();
}

} // namespace kivo
