#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

namespace kivo {

// Receives the field's text on every keystroke and at each submit, before
// the bound value is written.
struct LiveTextValue {
    QString value;
};

// The login screen's password box: bullets, no frame of its own, the brand
// caret, and a bound text value that is written at most once per turn of the
// event loop however fast the keys come. Return writes the text as typed and
// then runs the submit action, both on the next turn; Tab moves focus.
class LoginSecureField : public QLineEdit {
    Q_OBJECT
public:
    explicit LoginSecureField(const QString& placeholder, QWidget* parent = nullptr);

    // The bound value: what the field's owner reads.
    QString boundText() const { return m_bound; }
    // Sets the bound value from the program. While the user edits, the
    // field keeps what is typed and takes the value when editing ends.
    void setBoundText(const QString& text);

    void setLiveText(LiveTextValue* holder) { m_liveText = holder; }
    void setOnSubmit(std::function<void()> action) { m_onSubmit = std::move(action); }

Q_SIGNALS:
    // The bound value changed (from typing or a submit).
    void boundTextChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onEdited(const QString& text);
    void commitAndSubmit();
    void writeBound(const QString& text);
    void restartCaret();

    QString m_bound;
    std::optional<QString> m_pendingText;
    LiveTextValue* m_liveText = nullptr;
    std::function<void()> m_onSubmit;
    // The caret is painted here in the accent colour; the box's own is hidden.
    QTimer m_caretBlink;
    bool m_caretOn = false;
};

} // namespace kivo
