#pragma once

#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheets.h"

#include <QDialog>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kivo {

class AppState;

// Presents the conversation pane's sheets from their triggers: a trigger
// that is set opens a window-modal dialog over the pane (the feature's sheet
// from the pane's table, or a file dialog for the two importers), clearing
// it closes that dialog, and a dialog that finishes clears its trigger. A
// trigger with no sheet in the table is cleared at once.
class PaneSheetPresenter : public QObject {
    Q_OBJECT
public:
    // `sheets` must outlive the presenter.
    PaneSheetPresenter(AppState& state, MessagePaneState& pane, const PaneSheets& sheets,
                       QWidget* host);

    // The open dialog of a trigger; null when none is open.
    QDialog* dialog(PaneSheet sheet) const;

    // Checks that the chosen file can be read, off the GUI thread: an empty
    // text when it can, else the message the user is shown.
    static QString readProblem(const QString& path);
    static QString sheetName(PaneSheet sheet);

    // Sends a chosen file as the importer would: the read check runs on the
    // thread pool, then the store streams the file from disk.
    void importFile(PaneSheet importer, const QString& path);

Q_SIGNALS:
    // A chosen file was checked: sent to the store, or refused.
    void importChecked(const QString& path, bool readable);

private:
    void onSheetChanged(PaneSheet sheet);
    void open(PaneSheet sheet);
    QDialog* makeImporter(PaneSheet sheet);
    static QCoro::Task<> checkAndSend(QPointer<PaneSheetPresenter> self, PaneSheet importer,
                                      QString path);

    AppState& m_state;
    MessagePaneState& m_pane;
    const PaneSheets& m_sheets;
    QPointer<QWidget> m_host;
    QHash<int, QPointer<QDialog>> m_dialogs;
};

} // namespace kivo
