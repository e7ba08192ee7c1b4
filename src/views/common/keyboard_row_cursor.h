#pragma once

// Where the keyboard is in a list that paints its own rows: the view's
// current row, marked with the focus outline while the list has the focus
// and the user moves in it by keyboard (the focus came by Tab, or a key was
// pressed in the list). A mouse press in the list hides the mark until a
// key is pressed there again, as the outline of a button goes with the
// mouse.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QAbstractItemView;
class QModelIndex;

namespace kivo {

class KeyboardRowCursor : public QObject {
public:
    // Watches `view`, which owns the cursor.
    explicit KeyboardRowCursor(QAbstractItemView& view);

    // Whether the mark is drawn now, and whether on the row of `index`.
    bool isShown() const;
    bool marks(const QModelIndex& index) const;

    // Moves the view's current row by `delta` (Up -1, Down +1) among the
    // first `count` rows, staying put at either end; with no current row it
    // goes to `start`.
    void step(int delta, int count, int start);
    // The focus came to the view: unless by the mouse, a view without a
    // current row starts at `start` (none below 0).
    void enter(Qt::FocusReason reason, int start);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setByKeyboard(bool byKeyboard);
    void setCurrentRow(int row);
    void repaint();

    QAbstractItemView& m_view; // the owner
    // Also asked while the view is destroyed, when it is a view no more.
    QPointer<QWidget> m_viewport;
    bool m_byKeyboard = false;
};

} // namespace kivo
