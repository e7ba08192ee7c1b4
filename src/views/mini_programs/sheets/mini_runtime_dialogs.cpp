/*
 * Builds the page's dialogs on QMessageBox and QMenu. Each opens without blocking (open or popup)
 * and answers through its callback, which may be empty. The widget then deletes itself with
 * deleteLater. makePlainMessageBox is shared by the modal and the clipboard question, and the
 * sheet's "更多" dialog uses it too.
 */
#include "views/mini_programs/sheets/mini_runtime_dialogs.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace kivo::MiniRuntimeDialogs {

namespace {

// A menu entry shows its text as written: "&" is no shortcut mark.
QString menuText(const QString& text) {
    // Copied because replace changes the string in place; "a&b" becomes "a&&b", which the menu
    // shows as "a&b".
    QString escaped = text;
    return escaped.replace(u'&', QStringLiteral("&&"));
}

QPushButton* addNamedButton(QMessageBox* box, const QString& text, QMessageBox::ButtonRole role) {
    QPushButton* button = box->addButton(text, role);
    button->setAccessibleName(text);
    return button;
}

} // namespace

// WindowModal blocks only the parent's window, not the whole application.
QMessageBox* makePlainMessageBox(QWidget* parent, const QString& title, const QString& message) {
    auto* box = new QMessageBox(parent);
    box->setWindowModality(Qt::WindowModal);
    box->setWindowTitle(title);
    box->setTextFormat(Qt::PlainText);
    // The title serves as both the window title and the main text line.
    box->setText(title);
    box->setInformativeText(message);
    // The message's label reads markup unless told otherwise.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    box->setAccessibleName(title);
    return box;
}

QWidget* showModal(QWidget* parent, const MiniBridgeHost::Modal& modal,
                   std::function<void(bool confirmed)> done) {
    QMessageBox* box = makePlainMessageBox(parent, modal.title, modal.content);
    // Made the default, so Enter confirms.
    QPushButton* confirm = addNamedButton(box, modal.confirmText, QMessageBox::AcceptRole);
    if (modal.showCancel) addNamedButton(box, modal.cancelText, QMessageBox::RejectRole);
    box->setDefaultButton(confirm);
    // clickedButton is null when the box is closed with Esc or the title bar, so that counts as
    // not confirmed; deleteLater defers, so the box still exists while done runs.
    QObject::connect(box, &QMessageBox::finished, box, [box, confirm, done] {
        const bool confirmed = box->clickedButton() == confirm;
        box->deleteLater();
        if (done) done(confirmed);
    });
    box->open();
    return box;
}

QWidget* showActionSheet(QWidget* parent, const QStringList& items, const QPoint& at,
                         std::function<void(std::optional<int> index)> done) {
    auto* menu = new QMenu(parent);
    menu->setAccessibleName(QStringLiteral("操作菜单"));
    // Shared by both lambdas; it stays empty unless an action is triggered.
    auto chosen = std::make_shared<std::optional<int>>();
    for (int i = 0; i < items.size(); ++i) {
        QAction* action = menu->addAction(menuText(items.at(i)));
        QObject::connect(action, &QAction::triggered, menu, [chosen, i] { *chosen = i; });
    }
    // The choice is known once the menu has closed, whichever way.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, chosen, done] {
        // Queued, so a triggered signal that comes after the hide has stored its index before done
        // reads it.
        QMetaObject::invokeMethod(
            menu,
            [menu, chosen, done] {
                menu->deleteLater();
                if (done) done(*chosen);
            },
            Qt::QueuedConnection);
    });
    menu->popup(at);
    return menu;
}

QWidget* askClipboardRead(QWidget* parent, const QString& programName,
                          std::function<void(bool allowed)> done) {
    // The program's name goes in through arg, and the box shows it as plain text.
    QMessageBox* box =
        makePlainMessageBox(parent, QStringLiteral("读取剪贴板"),
                            QStringLiteral("“%1”想读取你剪贴板中的内容。").arg(programName));
    QPushButton* allow = addNamedButton(box, QStringLiteral("允许"), QMessageBox::AcceptRole);
    addNamedButton(box, QStringLiteral("不允许"), QMessageBox::RejectRole);
    QObject::connect(box, &QMessageBox::finished, box, [box, allow, done] {
        // Only the allow button grants; Esc, closing the box or "不允许" all answer false.
        const bool allowed = box->clickedButton() == allow;
        box->deleteLater();
        if (done) done(allowed);
    });
    box->open();
    return box;
}

} // namespace kivo::MiniRuntimeDialogs
