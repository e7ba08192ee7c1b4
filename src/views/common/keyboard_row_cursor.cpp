#include "views/common/keyboard_row_cursor.h"

#include <QAbstractItemView>
#include <QFocusEvent>

namespace kivo {

KeyboardRowCursor::KeyboardRowCursor(QAbstractItemView& view)
    : QObject(&view)
    , m_view(view)
    , m_viewport(view.viewport()) {
    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
}

bool KeyboardRowCursor::isShown() const {
    return m_byKeyboard && m_view.hasFocus();
}

bool KeyboardRowCursor::marks(const QModelIndex& index) const {
    return index.isValid() && isShown() && m_view.currentIndex() == index;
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
