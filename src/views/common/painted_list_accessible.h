#pragma once

// What assistive technology finds in a list whose rows are painted: one item
// per row, named by the model's accessible text, with the buttons painted in
// the row as its children and its context menu's items as its actions. The
// widgets laid over the list (banners, footers, editors) stay reachable
// through the list's viewport. A stock item view shows its rows' texts
// only, and none of the widgets in its viewport.

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

namespace kivo {

// Implemented by a painted list view beside its item view base.
class PaintedRows {
public:
    // A button painted in a row.
    struct Control {
        int key = 0; // the view's own name for it within its row
        QString name;
        QString description; // what it shows beside its symbol (a count)
        QRect rect;          // in the viewport's coordinates
    };

    // The buttons painted in `row` now, in reading order.
    virtual QList<Control> rowControls(int row) = 0;
    // Does what a click on the row's control `key` does.
    virtual void pressRowControl(int row, int key) = 0;
    // The items of the row's context menu, in order; none without a menu.
    virtual QStringList rowActions(int row) = 0;
    virtual void triggerRowAction(int row, const QString& action) = 0;
    // The key of the current row's control the keyboard is on; none below 0.
    virtual int keyboardRowControl() const { return -1; }

protected:
    ~PaintedRows() = default;
};

} // namespace kivo

// A view names PaintedRows in its Q_INTERFACES, so that the accessibility
// factory knows it through the meta-object system, without a cast.
Q_DECLARE_INTERFACE(kivo::PaintedRows, "kivo.PaintedRows")

class QAbstractItemView;

namespace kivo::PaintedListAccessible {

// Has every item view that is also a PaintedRows show its rows as above.
// Each such view calls it from its constructor, before anything asks for
// its accessible interface; later calls do nothing.
void install();

// Tells assistive technology that the current row of `view`, a PaintedRows,
// has the focus (or the row's control the keyboard is on), as a stock item
// view does for its current item. The view calls it when its current row
// or control changes and when it takes the focus; it does nothing while
// the view lacks the focus or a current row, or while no assistive
// technology listens.
void reportCurrentRow(QAbstractItemView& view);

} // namespace kivo::PaintedListAccessible
