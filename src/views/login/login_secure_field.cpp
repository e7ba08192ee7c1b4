/*
 * Password line edit that paints its own accent caret and keeps a separate bound value, written
 * from a queued call rather than on each keystroke. Edits go to onEdited, which records the text
 * as pending and queues a write. Only a queued call whose text still matches the pending text
 * writes it, so a burst of keys writes its last text once. Return instead queues a write of the
 * current text followed by the submit action. A timer toggles m_caretOn, and paintEvent draws the
 * caret over the base painting.
 */
#include "views/login/login_secure_field.h"

#include "views/common/accent_caret.h"
#include "views/common/theme.h"
#include "views/login/login_style.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>

namespace kivo {

LoginSecureField::LoginSecureField(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent) {
    // The box's own caret always takes the text colour; this one draws its
    // own.
    setStyle(AccentCaret::makeNoCaretStyle(this));
    setEchoMode(QLineEdit::Password);
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAutoFillBackground(false);
    QFont font = this->font();
    font.setPixelSize(LoginStyle::kFieldTextSize);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, Theme::text());
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
    setFixedHeight(LoginStyle::kSecureFieldHeight);
    setContextMenuPolicy(Qt::NoContextMenu);

    const int flash = QApplication::cursorFlashTime();
    // Each toggle takes half the platform flash time, giving one full blink per flash period. A
    // zero or negative flash time falls back to 500 ms toggles.
    m_caretBlink.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&m_caretBlink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        update();
    });
    connect(this, &QLineEdit::textEdited, this, &LoginSecureField::onEdited);
    connect(this, &QLineEdit::cursorPositionChanged, this, &LoginSecureField::restartCaret);
}

void LoginSecureField::setBoundText(const QString& text) {
    if (m_bound == text) return;
    m_bound = text;
    // While the field has focus, the typed text is left alone and focusOutEvent copies the bound
    // value in later. The signal fires even when the box text is not touched.
    if (!hasFocus() && this->text() != text) setText(text);
    Q_EMIT boundTextChanged(text);
}

void LoginSecureField::onEdited(const QString& text) {
    restartCaret();
    if (m_liveText) m_liveText->value = text;
    // A newer edit replaces m_pendingText, so older queued calls find a mismatch and return.
    // Typing a, ab, abc in one turn queues three calls, and only the one carrying abc writes.
    m_pendingText = text;
    // A burst of keys within one turn writes only the latest text.
    QPointer<LoginSecureField> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, text] {
            // The QPointer drops the call if the field was deleted before it ran. A commit resets
            // the pending text, so edit writes still queued after Return drop out here too.
            if (!self || self->m_pendingText != text) return;
            self->m_pendingText.reset();
            self->writeBound(text);
        },
        Qt::QueuedConnection);
}

void LoginSecureField::keyPressEvent(QKeyEvent* event) {
    // Return and Enter are consumed here and never reach QLineEdit.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        commitAndSubmit();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LoginSecureField::commitAndSubmit() {
    const QString typed = text();
    if (m_liveText) m_liveText->value = typed;
    // Clearing the pending text cancels any queued edit write, leaving this commit as the one that
    // writes.
    m_pendingText.reset();
    QPointer<LoginSecureField> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, typed] {
            if (!self) return;
            self->writeBound(typed);
            // The submit action runs after the write, so its owner reads the committed text
            // through boundText().
            if (self->m_onSubmit) self->m_onSubmit();
        },
        Qt::QueuedConnection);
}

void LoginSecureField::writeBound(const QString& text) {
    // Same duplicate check as setBoundText, but the box text is never touched because the value
    // came from the box itself.
    if (m_bound == text) return;
    m_bound = text;
    Q_EMIT boundTextChanged(text);
}

void LoginSecureField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    restartCaret();
}

void LoginSecureField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Focus loss stops the blink and hides the caret. The catch-up below is skipped while an
    // edit's write is still queued, because that write will bring m_bound up to the box text.
    m_caretBlink.stop();
    m_caretOn = false;
    // Editing ended: a value the program set meanwhile reaches the box now.
    if (!m_pendingText && text() != m_bound) setText(m_bound);
    update();
}

void LoginSecureField::restartCaret() {
    // Without focus no caret is drawn, so the timer is not started.
    if (!hasFocus()) return;
    m_caretOn = true;
    m_caretBlink.start();
    update();
}

void LoginSecureField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFocus() || !m_caretOn) return;
    QPainter painter(this);
    const QRect caret = cursorRect();
    // The caret is a 1 px wide bar at the horizontal centre of the cursor rectangle.
    painter.fillRect(QRect(caret.center().x(), caret.top(), 1, caret.height()), Theme::primary());
}

} // namespace kivo
