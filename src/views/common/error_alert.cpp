/*
 * Keeps at most one message box per alert: while one is held, present() only swaps its text;
 * otherwise it builds a box that deletes itself on close and opens it. The finished handler
 * reports dismissed() only while the box that finished is still the one held, so close(), which
 * lets go of m_box first, closes without a report.
 */
#include "views/common/error_alert.h"

#include <QMessageBox>
#include <QPushButton>

namespace kivo {

ErrorAlert::ErrorAlert(QWidget* window)
    : QObject(window)
    , m_window(window) {
}

void ErrorAlert::present(const QString& text) {
    if (m_box) {
        m_box->setText(text);
        return;
    }
    auto* box = new QMessageBox(m_window);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(kTitle);
    // Error texts come from the server: never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    QPushButton* ok = box->addButton(kButton, QMessageBox::RejectRole);
    ok->setAccessibleName(kButton);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_box = box;
    // The box is captured so that a finish from a box already let go can be told apart.
    connect(box, &QMessageBox::finished, this, [this, box] {
        if (m_box != box) return; // closed by close(): not a dismissal
        m_box = nullptr;
        Q_EMIT dismissed();
    });
    box->open();
}

void ErrorAlert::close() {
    if (!m_box) return;
    QMessageBox* box = m_box;
    m_box = nullptr;
    box->close();
}

bool ErrorAlert::isShown() const {
    return m_box && m_box->isVisible();
}

} // namespace kivo
