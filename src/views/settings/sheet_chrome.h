#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kivo {

// The frame of a settings sheet: a window-modal dialog of fixed size with a
// header (title and "完成") over a scrolling content column. It never
// closes itself: "完成" and Escape only ask, through closeRequested, and the
// presenter decides.
class SheetChrome : public QDialog {
    Q_OBJECT
public:
    explicit SheetChrome(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    QPushButton* doneButton() const { return m_done; }
    // Where the sheet's sections go, top to bottom.
    QVBoxLayout* content() const { return m_content; }

    void reject() override;

Q_SIGNALS:
    void closeRequested();

private:
    QLabel* m_title = nullptr;
    QPushButton* m_done = nullptr;
    QVBoxLayout* m_content = nullptr;
};

// The row at the bottom of a sheet: its outcome line at the left and its
// action button at the right.
QWidget* sheetActionRow(QLabel* tip, QWidget* button, QWidget* parent);

} // namespace kivo
