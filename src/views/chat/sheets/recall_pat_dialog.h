#pragma once

#include <QMessageBox>

namespace kivo {

class AppState;

// Asks whether to recall the pat just sent to the same member; "撤回" starts
// the recall in the store, "取消" does nothing. Either closes the dialog.
class RecallPatDialog : public QMessageBox {
    Q_OBJECT
public:
    RecallPatDialog(AppState& state, QWidget* parent = nullptr);

    QAbstractButton* recallButton() const { return m_recall; }
    QAbstractButton* cancelButton() const { return m_cancel; }

private:
    QAbstractButton* m_recall = nullptr;
    QAbstractButton* m_cancel = nullptr;
};

} // namespace kivo
