/*
 * Shared pieces for the money sheets, built so that each sheet writes fewer style sheets of its
 * own. Colours reach style sheets through the local rgba(), which scales a colour's own alpha by
 * an opacity; withOpacity instead replaces the alpha. The text helpers shorten server or user
 * text, either by lines and characters or by laid-out width. PaymentSubmitButton keeps its label
 * and accent, swaps in a spinner and busy text on request, and restyles itself whenever its
 * enabled state changes.
 */
#include "views/chat/sheets/payment_widgets.h"

#include "views/chat/sheets/payment_style.h"
#include "views/common/busy_spinner.h"
#include "views/common/symbol_icon.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace kivo {

namespace {
// Writes the alpha as an integer from 0 to 255, truncated. Alpha 1.0 at opacity 0.35 gives
// int(89.25) = 89.
QString rgba(const QColor& colour, qreal opacity = 1.0) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(int(colour.alphaF() * opacity * 255));
}
} // namespace

// Sets the alpha to `opacity` outright instead of multiplying it, so a colour that already has
// some transparency loses it.
QColor withOpacity(QColor colour, qreal opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

// The object-name selector keeps the white background and rounded corners on this frame only, so
// child widgets do not inherit them.
QFrame* makePaymentCard(QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("paymentCard"));
    card->setStyleSheet(
        QStringLiteral("QFrame#paymentCard { background: white; border-radius: %1px; }")
            .arg(PaymentStyle::kCardRadius));
    return card;
}

// A border radius of half the frame makes the button a circle: a 26 px frame gets radius 13.
// `parent` is dereferenced for the pixel ratio, so it must not be null.
QPushButton* makeRoundSymbolButton(const QString& symbol, const QString& name, int frame,
                                   int symbolSize, const QColor& symbolColour, const QColor& fill,
                                   QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setFixedSize(frame, frame);
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setIcon(
        QIcon(SymbolIcon::pixmap(symbol, symbolSize, symbolColour, parent->devicePixelRatioF())));
    button->setIconSize(QSize(symbolSize, symbolSize));
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: %1px; background: %2; }")
            .arg(frame / 2)
            .arg(rgba(fill)));
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Makes a frameless, transparent line edit, so the surrounding card provides its look; the font
// size is in pixels.
QLineEdit* makeBareField(const QString& placeholder, const QString& name, int pixelSize,
                         QFont::Weight weight, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(name);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    QFont font = field->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    field->setFont(font);
    return field;
}

// Cuts to the first maxLines lines, then to maxChars characters, and adds "…" if either cut
// happened, so the result can be one character longer than maxChars. For example, "a\nb\nc\nd\ne"
// with four lines allowed gives "a\nb\nc\nd…".
QString clippedLines(const QString& text, int maxLines, int maxChars) {
    QStringList lines = text.split(u'\n');
    bool cut = false;
    if (lines.size() > maxLines) {
        lines = lines.mid(0, maxLines);
        cut = true;
    }
    QString joined = lines.join(u'\n');
    if (joined.size() > maxChars) {
        joined.truncate(maxChars);
        // Never leave half of a surrogate pair.
        if (!joined.isEmpty() && joined.back().isHighSurrogate()) joined.chop(1);
        cut = true;
    }
    return cut ? joined + QStringLiteral("…") : joined;
}

// Width or line count at or below zero returns the text untouched. Newlines become spaces, so only
// the width decides where lines break.
QString elidedToLines(const QString& text, const QFont& font, int width, int maxLines) {
    if (width <= 0 || maxLines <= 0) return text;
    QString flat = text;
    flat.replace(u'\n', u' ');
    QTextLayout layout(flat, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // On the last allowed line, everything from its start to the end of the text is elided to
        // the width. Earlier lines keep only their laid-out span, trimmed. Text that fits in fewer
        // lines ends the loop when no valid line is left.
        if (lines.size() == maxLines - 1) {
            // The last line takes the rest, elided.
            lines.append(
                QFontMetrics(font).elidedText(flat.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(u'\n');
}

// The label ignores mouse events, so clicks on the text reach the button. The spinner starts
// hidden and shows only while busy.
PaymentSubmitButton::PaymentSubmitButton(const QString& label, const QColor& accent,
                                         QWidget* parent)
    : QPushButton(parent)
    , m_label(label)
    , m_accent(accent) {
    setAccessibleName(label);
    setAutoDefault(false);
    setDefault(false);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, PaymentStyle::kSubmitPadV, 0, PaymentStyle::kSubmitPadV);
    row->setSpacing(PaymentStyle::kSubmitSpacing);
    row->addStretch(1);
    m_spinner = new BusySpinner(PaymentStyle::kSubmitSpinnerSize, Qt::white, this);
    m_spinner->hide();
    row->addWidget(m_spinner);
    m_text = new QLabel(label, this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_text->font();
    font.setPixelSize(PaymentStyle::kSubmitTextSize);
    font.setWeight(QFont::DemiBold);
    m_text->setFont(font);
    m_text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(m_text);
    row->addStretch(1);
    setMinimumHeight(PaymentStyle::kSubmitTextSize + 2 * PaymentStyle::kSubmitPadV + 6);
    restyle();
}

// Swaps only the spinner and the text, and the accessible name follows the shown text. It does not
// disable the button; the caller must do that separately.
void PaymentSubmitButton::setBusy(bool busy, const QString& busyLabel) {
    m_busy = busy;
    m_spinner->setVisible(busy);
    m_text->setText(busy ? busyLabel : m_label);
    setAccessibleName(m_text->text());
}

// Restyles only when the enabled state changes, after the base class has handled the event, so the
// fill fades to kDisabledOpacity while the button is disabled.
void PaymentSubmitButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) restyle();
}

// Replaces the whole style sheet each time, with the accent at full or disabled opacity.
void PaymentSubmitButton::restyle() {
    setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: %1px; background: %2; }")
            .arg(PaymentStyle::kSubmitRadius)
            .arg(rgba(m_accent, isEnabled() ? 1.0 : PaymentStyle::kDisabledOpacity)));
}

// Paints a rounded box filled with a gradient from the top-left to the bottom-right corner, with
// the given stops spread evenly along it.
GradientBox::GradientBox(QList<QColor> stops, int radius, QWidget* parent)
    : QWidget(parent)
    , m_stops(std::move(stops))
    , m_radius(radius) {
}

void GradientBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    // Stops are spaced evenly: three stops sit at 0, 0.5 and 1. A single stop sits at 0, which
    // avoids dividing by zero.
    for (qsizetype i = 0; i < m_stops.size(); ++i)
        gradient.setColorAt(m_stops.size() == 1 ? 0.0 : qreal(i) / qreal(m_stops.size() - 1),
                            m_stops.at(i));
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, gradient);
}

} // namespace kivo
