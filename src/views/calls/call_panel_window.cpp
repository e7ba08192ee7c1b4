/*
 * Builds a top-level window over black that hosts one content widget at a time and turns its close
 * button into a closeRequested signal.
 */
#include "views/calls/call_panel_window.h"

#include "views/calls/call_style.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace kivo {

CallPanelWindow::CallPanelWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("通话"));
    setMinimumSize(CallStyle::kPanelMinimumSize);
    resize(CallStyle::kPanelSize);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, CallStyle::kPanelBackground);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CallPanelWindow::setContent(QWidget* content) {
    delete m_content;
    m_content = content;
    // The layout reparents the content to the window, so either the next setContent or the
    // window's destruction deletes it.
    if (content) layout()->addWidget(content);
}

void CallPanelWindow::closeEvent(QCloseEvent* event) {
    // The call's end decides when the panel goes, not its close button.
    event->ignore();
    Q_EMIT closeRequested();
}

} // namespace kivo
