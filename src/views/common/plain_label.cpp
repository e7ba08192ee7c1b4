/*
 * Helpers that build labels and tooltips which show text literally. Labels are set to plain text,
 * with size, weight and colour applied through their font and palette. Tooltip text that looks
 * like markup is escaped and then wrapped.
 */
#include "views/common/plain_label.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QTextDocument>
#include <QWidget>

namespace kivo {

QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QLabel* makePlainLabel(const QString& text, int size, FontSizeUnit unit, QFont::Weight weight,
                       const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (unit == FontSizeUnit::pixel) {
        label->setFont(pixelFont(label->font(), size, weight));
    } else {
        QFont font = label->font();
        font.setPointSize(size);
        font.setWeight(weight);
        label->setFont(font);
    }
    // The colour goes through the WindowText role, which a label paints its text with.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    // white-space:pre keeps the escaped text's spaces and line breaks as they were, which markup
    // would otherwise collapse.
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    widget->setToolTip(plainToolTip(text));
    widget->setAccessibleName(text);
}

} // namespace kivo
