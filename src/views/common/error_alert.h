#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace kivo {

// The error alert over a window: the title "提示", the message as plain
// text and one button "好". However it is dismissed, it reports it once, so
// that its owner can clear the error it showed.
class ErrorAlert : public QObject {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("提示");
    static inline const QString kButton = QStringLiteral("好");

    explicit ErrorAlert(QWidget* window);

    // Shows the text; while the alert is up a new text replaces the old one.
    void present(const QString& text);
    // Closes the alert without reporting a dismissal.
    void close();
    bool isShown() const;
    QMessageBox* box() const { return m_box; }

Q_SIGNALS:
    void dismissed();

private:
    QWidget* m_window;
    QPointer<QMessageBox> m_box;
};

} // namespace kivo
