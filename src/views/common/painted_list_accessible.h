#pragma once

// What assistive technology finds in a list whose rows are painted: one item
// per row, named by the model's accessible text, with the buttons painted in
// the row as its children and its context menu's items as its actions. The
// widgets laid over the list (banners, footers, editors) stay reachable
// through the list's viewport. A stock item view shows its rows' texts
// only, and none of the widgets in its viewport.

#include <QList>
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

protected:
    ~PaintedRows() = default;
};

namespace PaintedListAccessible {

// Has every item view that is also a PaintedRows show its rows as above.
// Each such view calls it from its constructor, before anything asks for
// its accessible interface; later calls do nothing.
void install();

} // namespace PaintedListAccessible

} // namespace kivo
