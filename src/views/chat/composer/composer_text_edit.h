#pragma once

#include <QPlainTextEdit>
#include <QTimer>

namespace kivo {

// The composer's text field: plain text only, as tall as its text between
// three and eight lines (with the padding the composer paints around it),
// with the caret drawn here in the accent colour
// (Qt draws it in the text colour). The send key (Return, or Ctrl+Return)
// is reported instead of typed unless Shift is held or an input method is
// composing.
class ComposerTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ComposerTextEdit(QWidget* parent = nullptr);

    // When false, Return breaks the line like Shift+Return and Ctrl+Return
    // sends.
    void setReturnSends(bool on) { m_returnSends = on; }
    bool returnSends() const { return m_returnSends; }

    // Whether the caret is on screen now (it blinks while focused).
    bool caretShown() const { return m_caretOn && hasFocus(); }
    // Where the caret is drawn, in viewport coordinates.
    QRect caretRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Return (or Enter) without Shift while returnSends is on; Ctrl+Return
    // while it is off.
    void sendRequested();
    void focusChanged(bool focused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restartBlink();
    void updateHeight();
    int heightForText() const;

    QTimer m_blink;
    bool m_caretOn = false;
    bool m_returnSends = true;
    bool m_composing = false;
};

} // namespace kivo
