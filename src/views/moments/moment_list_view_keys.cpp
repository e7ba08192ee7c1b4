// The moments list by keyboard: the current card, the button of it the
// keyboard is on, and what Space and Return press there.

#include "views/moments/moment_list_view.h"

#include "services/store/lists/moment_list_model.h"
#include "views/common/keyboard_row_cursor.h"
#include "views/moments/moment_comment_box.h"
#include "views/moments/moments_style.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace kivo {

// Gives the row at the top edge of the viewport, or -1 when no row is laid out. When the offset
// lies past the last card, for example over the footer, the result is clamped to the last row.
// With 5 laid-out rows it is at most 4.
int MomentListView::firstShownRow() const {
    const int count = m_positions.laidOutCount();
    if (count == 0) return -1;
    return std::min(rowAtContentY(verticalOffset()), count - 1);
}

void MomentListView::keyPressEvent(QKeyEvent* event) {
    // A key the comment field left unused (Return, the arrows) is not for
    // the card's buttons: it would press or move them while typing.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    const int key = event->key();
    // Any modifier other than the keypad one (Shift+Up, Ctrl+Return) goes to QListView's own
    // handling. Keypad Enter and the keypad arrows still reach the switch below.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QListView::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Moving between cards is left to the row cursor. It gets the direction, the number of
        // laid-out rows and the first shown row to start from.
        m_cursor->step(key == Qt::Key_Up ? -1 : 1, m_positions.laidOutCount(), firstShownRow());
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Right moves towards later buttons of the current card, Left towards earlier ones and
        // back onto the card.
        stepControl(key == Qt::Key_Right ? 1 : -1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // These keys do nothing while the keyboard is on the card itself, because keyboardControl
        // then gives no button.
        pressKeyboardControl();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void MomentListView::focusInEvent(QFocusEvent* event) {
    // The keyboard starts at the first card on screen.
    m_cursor->enter(event->reason(), firstShownRow());
    QListView::focusInEvent(event);
}

void MomentListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // Another card: the keyboard is on the card itself, none of its buttons.
    if (current != previous) m_cursorKey = -1;
    PaintedListView::currentChanged(current, previous);
    // Repaint so the keyboard mark, which follows the current index and m_cursorKey, is redrawn at
    // once.
    viewport()->update();
}

// Finds the button of the current card whose key equals m_cursorKey. It gives nullopt when there
// is no current row, when the keyboard is on the card (-1), or when that key is no longer among
// the row's controls.
std::optional<PaintedRows::Control> MomentListView::keyboardControl() {
    const QModelIndex index = currentIndex();
    if (!index.isValid() || m_cursorKey < 0) return std::nullopt;
    for (const Control& control : rowControls(index.row()))
        if (control.key == m_cursorKey) return control;
    return std::nullopt;
}

void MomentListView::stepControl(int delta) {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return;
    const QList<Control> controls = rowControls(index.row());
    int at = -1;
    for (int i = 0; i < controls.size(); ++i)
        if (controls.at(i).key == m_cursorKey) at = i;
    // From the card itself to its first button and back; no further.
    const int next = std::clamp(at + delta, -1, int(controls.size()) - 1);
    const int key = next < 0 ? -1 : controls.at(next).key;
    const bool moved = key != m_cursorKey;
    m_cursorKey = key;
    revealInViewport(next < 0 ? visualRect(index) : controls.at(next).rect);
    // Accessibility hears of a change only when the key really moved, not on a press at either
    // end.
    if (moved) PaintedListAccessible::reportCurrentRow(*this);
    viewport()->update();
}

void MomentListView::pressKeyboardControl() {
    const std::optional<Control> control = keyboardControl();
    if (!control) return;
    const int row = currentIndex().row();
    const qint64 id = m_model->at(row).id;
    // A comment section opened from the keyboard is for typing in.
    const bool opensBox = control->key >= kReplyKeyBase ||
                          (control->key == int(MomentRowPart::commentButton) && !showsComments(id));
    pressRowControl(row, control->key);
    if (!opensBox) return;
    // Focus moves into the field only when the card has a comment box after the press.
    if (MomentCommentBox* box = commentBox(id)) box->field()->setFocus(Qt::OtherFocusReason);
}

// rect is in viewport coordinates. A rect taller than the page, or above its top, gets its top
// aligned to the top. One running past the bottom gets its last pixel on the last row of the page.
// Example: page 600, rect top 550 height 100, so bottom 649: the value grows by 649 - 600 + 1 =
// 50.
void MomentListView::revealInViewport(const QRect& rect) {
    const int page = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    if (rect.height() > page || rect.top() < 0)
        bar->setValue(bar->value() + rect.top());
    else if (rect.bottom() >= page)
        bar->setValue(bar->value() + rect.bottom() - page + 1);
}

void MomentListView::revealFocused(QWidget* focused) {
    const auto reveal = [this](QWidget* widget) {
        revealInViewport(QRect(widget->mapTo(viewport(), QPoint()), widget->size()));
    };
    reveal(focused);
    // A second reveal on the next pass of the event loop, after pending geometry changes. It
    // happens only if the widget still exists and still has focus.
    QTimer::singleShot(0, this, [reveal, widget = QPointer<QWidget>(focused)] {
        if (widget && widget->hasFocus()) reveal(widget);
    });
}

QRect MomentListView::keyboardMark() {
    const QModelIndex index = currentIndex();
    // An empty rect means no mark is drawn.
    if (!m_cursor->marks(index)) return {};
    if (const std::optional<Control> control = keyboardControl()) {
        const int out = MomentsStyle::kCursorButtonOutset;
        return control->rect.adjusted(-out, -out, out, out);
    }
    const int in = MomentsStyle::kCursorCardInset;
    return visualRect(index).adjusted(in, in, -in, -in);
}

// Collects the Tab-focusable widgets inside box in focus-chain order. The walk stops once the
// chain leaves the box or wraps back to it. It then chains them directly after the list, so Tab
// from the list goes into the box.
void MomentListView::chainAfterList(QWidget* box) {
    QList<QWidget*> inside;
    for (QWidget* w = box->nextInFocusChain(); w != box && box->isAncestorOf(w);
         w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) inside << w;
    QWidget* previous = this;
    for (QWidget* w : std::as_const(inside)) {
        setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace kivo
