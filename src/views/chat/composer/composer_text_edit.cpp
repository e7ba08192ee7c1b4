/*
 * Extends QPlainTextEdit into the composer's field, with its own blinking caret, height that
 * follows the wrapped line count, and Return handling that emits sendRequested. A QTimer toggles
 * m_caretOn; restartBlink resets it on each cursor move and on focus, and paintEvent draws the
 * caret over the text. Every contentsChanged recomputes the height through heightForText, which
 * sizeHint also uses. Pasted or dropped content is reduced to plain text before insertion.
 */
#include "views/chat/composer/composer_text_edit.h"

#include "views/chat/composer/composer_style.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>

namespace kivo {

namespace S = ComposerStyle;

ComposerTextEdit::ComposerTextEdit(QWidget* parent)
    : QPlainTextEdit(parent) {
    QFont f = font();
    f.setPixelSize(S::kTextSize);
    setFont(f);
    setFrameShape(QFrame::NoFrame);
    setPlaceholderText(QString());
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(0, 0, 0, 0);
    document()->setDocumentMargin(0);
    // Qt's own caret is hidden; paintEvent draws ours.
    setCursorWidth(0);
    QPalette p = palette();
    // The rounded white field behind it is painted by the composer.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Highlight, S::kCaretColour);
    p.setColor(QPalette::HighlightedText, Qt::white);
    setPalette(p);
    // The height is fixed: updateHeight sets it, so layouts must not stretch it vertically.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // Each tick flips the caret, so half the platform flash time per tick makes a full on-off
    // cycle last the flash time; 1000 ms gives 500 ms ticks. A time of zero or less leaves the
    // interval at 0, which restartBlink treats as a steady caret.
    m_blink.setInterval(flash > 0 ? flash / 2 : 0);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        viewport()->update();
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &ComposerTextEdit::restartBlink);
    connect(document(), &QTextDocument::contentsChanged, this, &ComposerTextEdit::updateHeight);
    updateHeight();
}

QRect ComposerTextEdit::caretRect() const {
    QRect r = cursorRect();
    r.setWidth(S::kCaretWidth);
    return r;
}

int ComposerTextEdit::heightForText() const {
    const int lineHeight = fontMetrics().lineSpacing();
    // Wrapped lines count: each block's layout knows how many it has.
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, S::kTextMinLines, S::kTextMaxLines);
    // The line count is clamped to 3..8 first, then the pixel height to 56..120. If lineSpacing
    // were 17, three lines give 51 + 20 = 71, within range; eight lines give 136 + 20 = 156, cut
    // to 120.
    return std::clamp(lines * lineHeight + 2 * S::kTextPadV, S::kTextMinHeight, S::kTextMaxHeight);
}

void ComposerTextEdit::updateHeight() {
    // The padding is painted by the composer around this widget, so it is taken back off: 71
    // becomes a widget 51 high.
    const int h = heightForText() - 2 * S::kTextPadV;
    // Skipping an unchanged height avoids a setFixedHeight and relayout on every keystroke.
    if (h != height()) setFixedHeight(h);
}

QSize ComposerTextEdit::sizeHint() const {
    return {200, heightForText() - 2 * S::kTextPadV};
}

QSize ComposerTextEdit::minimumSizeHint() const {
    return {60, S::kTextMinHeight - 2 * S::kTextPadV};
}

void ComposerTextEdit::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!isReturn) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (m_composing) {
        // The input method is choosing; the key is its, never a send.
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool shift = modifiers & Qt::ShiftModifier;
    // With Return breaking lines, Ctrl+Return is the send key.
    const bool sends = m_returnSends ? !shift : (modifiers & Qt::ControlModifier) && !shift;
    if (!sends) {
        // A plain line break, whatever the platform would make of Shift.
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    event->accept();
    Q_EMIT sendRequested();
}

void ComposerTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    // While the input method shows a preedit, Return belongs to it.
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

bool ComposerTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    // Images and other non-text payloads are refused, so they are never offered to the field.
    return source->hasText() || source->hasHtml();
}

void ComposerTextEdit::insertFromMimeData(const QMimeData* source) {
    // Formatting never enters the draft: rich text keeps only its text.
    QString text = source->hasText() ? source->text()
                   : source->hasHtml()
                       ? QTextDocumentFragment::fromHtml(source->html()).toPlainText()
                       : QString();
    // Unicode paragraph and line separators become newlines, so the draft holds only plain line
    // breaks.
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    if (!text.isEmpty()) insertPlainText(text);
}

void ComposerTextEdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    restartBlink();
    Q_EMIT focusChanged(true);
}

void ComposerTextEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    m_blink.stop();
    m_caretOn = false;
    viewport()->update();
    Q_EMIT focusChanged(false);
}

void ComposerTextEdit::restartBlink() {
    // The caret is made visible at once on every move, so it never vanishes right after typing.
    m_caretOn = true;
    if (hasFocus() && m_blink.interval() > 0)
        m_blink.start();
    else
        m_blink.stop();
    viewport()->update();
}

void ComposerTextEdit::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    // The caret is drawn on the viewport after the text so it sits above it, and is skipped in
    // read-only mode.
    if (!caretShown() || isReadOnly()) return;
    QPainter painter(viewport());
    painter.fillRect(caretRect(), S::kCaretColour);
}

} // namespace kivo
