#pragma once

#include "views/common/plain_label.h"

#include <QColor>
#include <QFont>
#include <QLabel>

namespace kivo {

// A centred line of the call views. Names and states may come from the
// server, so they are always plain text.
inline QLabel* makeCallLabel(int pointSize, QFont::Weight weight, const QColor& colour,
                             QWidget* parent) {
    QLabel* label =
        makePlainLabel(QString(), pointSize, FontSizeUnit::point, weight, colour, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace kivo
