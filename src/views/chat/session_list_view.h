#pragma once

#include "views/common/painted_list_accessible.h"

#include <QListView>

namespace kivo {

// The chat list's view: a stock list whose rows assistive technology finds
// as it finds the painted lists' rows, so that the row the keyboard is on
// says it has the focus only while the list has it (a stock list's current
// row claims the focus wherever the focus is) and is reported as focused as
// it moves. The rows have no painted buttons and no context menu.
class SessionListView : public QListView, public PaintedRows {
    Q_OBJECT
    Q_INTERFACES(kivo::PaintedRows)
public:
    explicit SessionListView(QWidget* parent = nullptr);

    QList<Control> rowControls(int) override { return {}; }
    void pressRowControl(int, int) override {}
    QStringList rowActions(int) override { return {}; }
    void triggerRowAction(int, const QString&) override {}

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

} // namespace kivo
