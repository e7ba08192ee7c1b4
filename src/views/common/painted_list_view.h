#pragma once

#include "views/common/painted_list_accessible.h"

#include <QListView>

namespace kivo {

// A list whose rows assistive technology finds as painted_list_accessible.h
// describes: the base of the lists that paint their own rows (messages,
// moments) and the chat list's view. The row the keyboard is on says it has
// the focus only while the list has it (a stock list's current row claims
// the focus wherever the focus is) and is reported as focused as it moves.
// Unless a subclass says otherwise, its rows have no painted buttons and no
// context menu.
class PaintedListView : public QListView, public PaintedRows {
    Q_OBJECT
    Q_INTERFACES(kivo::PaintedRows)
public:
    explicit PaintedListView(QWidget* parent = nullptr);

    QList<Control> rowControls(int) override { return {}; }
    void pressRowControl(int, int) override {}
    QStringList rowActions(int) override { return {}; }
    void triggerRowAction(int, const QString&) override {}

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};

} // namespace kivo
