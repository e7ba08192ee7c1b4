/*
 * Ties each of three shell flags to a dialog. When a flag's change signal reports true, a new
 * sheet is built, made window-modal and opened; when it reports false, the open sheet is closed. A
 * sheet that finishes sets its flag back to false through the setter, so the flag and the sheet
 * stay in step from either side.
 */
#include "views/main/sheets/more_menu_sheets.h"

#include "views/main/main_shell_view.h"
#include "views/main/sheets/chat_files_sheet.h"
#include "views/main/sheets/chat_history_manage_sheet.h"
#include "views/main/sheets/feedback_sheet.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace kivo {

namespace {

using SheetMaker = std::function<QDialog*(AppState&, QWidget*)>;
using FlagSetter = void (MainShellView::*)(bool);
using FlagSignal = void (MainShellView::*)(bool);

void bindSheet(MainShellView& shell, AppState& state, FlagSignal changed, FlagSetter set,
               SheetMaker make) {
    // The QPointer is shared by every copy of the lambda; it turns null once the dialog deletes
    // itself on close, so the next true builds a fresh sheet.
    auto sheet = std::make_shared<QPointer<QDialog>>();
    QObject::connect(&shell, changed, &shell, [&shell, &state, set, make, sheet](bool show) {
        if (!show) {
            if (*sheet) (*sheet)->close();
            return;
        }
        // A true while a sheet is already open opens no second one.
        if (*sheet) return;
        QDialog* dialog = make(state, &shell);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::WindowModal);
        *sheet = dialog;
        QObject::connect(dialog, &QDialog::finished, &shell,
                         [&shell, set] { (shell.*set)(false); });
        dialog->open();
    });
}

} // namespace

void attachMoreMenuSheets(MainShellView& shell, AppState& state, FileRevealer& revealer) {
    bindSheet(shell, state, &MainShellView::showChatFilesChanged, &MainShellView::setShowChatFiles,
              [&revealer](AppState& s, QWidget* parent) {
                  return new ChatFilesSheet(s, revealer, parent);
              });
    bindSheet(shell, state, &MainShellView::showChatHistoryChanged,
              &MainShellView::setShowChatHistory,
              [](AppState& s, QWidget* parent) { return new ChatHistoryManageSheet(s, parent); });
    bindSheet(shell, state, &MainShellView::showFeedbackChanged, &MainShellView::setShowFeedback,
              [](AppState& s, QWidget* parent) { return new FeedbackSheet(s, parent); });
}

} // namespace kivo
