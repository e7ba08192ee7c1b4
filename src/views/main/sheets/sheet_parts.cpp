/*
 * Builds the widgets the sheets share: plain-text labels sized in pixels, a title row with its
 * buttons at the right, and a one-pixel divider line, with colors taken from Theme.
 */
#include "views/main/sheets/sheet_parts.h"

#include "views/common/theme.h"
#include "views/main/sheets/sheets_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kivo::SheetParts {

QLabel* label(const QString& text, int pixelSize, QWidget* parent, bool secondary, bool semibold) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps caller-supplied text from being read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    if (semibold) font.setWeight(QFont::DemiBold);
    label->setFont(font);
    if (secondary) {
        QPalette palette = label->palette();
        // Only WindowText is changed, so the label's other palette colors stay as they were.
        palette.setColor(QPalette::WindowText, Theme::textSecondary());
        label->setPalette(palette);
    }
    return label;
}

QWidget* header(const QString& title, const QList<QPushButton*>& buttons, int padH, int padV,
                QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(padH, padV, padH, padV);
    layout->addWidget(label(title, SheetsStyle::kTitleSize, row, false, true));
    layout->addStretch(1);
    for (QPushButton* button : buttons) {
        // Buttons are reparented into the row and get their text as the accessible name, so
        // callers can create them without a parent.
        button->setParent(row);
        button->setAccessibleName(button->text());
        layout->addWidget(button);
    }
    return row;
}

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;")
                            .arg(Theme::separator().name(QColor::HexArgb)));
    return line;
}

} // namespace kivo::SheetParts
