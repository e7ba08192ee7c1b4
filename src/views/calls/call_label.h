#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace kivo {

// A centred line of the call views. Names and states may come from the
// server, so they are always plain text.
inline QLabel* makeCallLabel(int pointSize, QFont::Weight weight, const QColor& colour,
                             QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace kivo
