/*
 * A confirmation box for recalling the last pat. Only the recall button calls into the
 * conversation store, and whatever button is clicked closes the box.
 */
#include "views/chat/sheets/recall_pat_dialog.h"

#include "services/store/app_state.h"
#include "services/store/conversation_store.h"

#include <QPushButton>

namespace kivo {

RecallPatDialog::RecallPatDialog(AppState& state, QWidget* parent)
    : QMessageBox(parent) {
    setWindowTitle(QStringLiteral("撤回拍一拍？"));
    setText(QStringLiteral("撤回拍一拍？"));
    setInformativeText(QStringLiteral("两分钟内可撤回刚才的拍一拍"));
    setTextFormat(Qt::PlainText);
    m_recall = addButton(QStringLiteral("撤回"), QMessageBox::DestructiveRole);
    m_cancel = addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so Enter or Esc never starts a recall.
    setDefaultButton(static_cast<QPushButton*>(m_cancel));
    setEscapeButton(m_cancel);
    // state is captured by reference, so the AppState must outlive the dialog.
    connect(this, &QMessageBox::buttonClicked, this, [&state, this](QAbstractButton* button) {
        // The recall runs on its own; the store reports how it went.
        if (button == m_recall) state.conversation()->confirmRecallLastPat();
    });
}

} // namespace kivo
