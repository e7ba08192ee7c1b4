#include "views/common/plain_label.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QTextDocument>
#include <QWidget>

namespace kivo {

QLabel* makePlainLabel(const QString& text, int size, FontSizeUnit unit, QFont::Weight weight,
                       const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont font = label->font();
    if (unit == FontSizeUnit::point)
        font.setPointSize(size);
    else
        font.setPixelSize(size);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    widget->setToolTip(plainToolTip(text));
    widget->setAccessibleName(text);
}

} // namespace kivo
