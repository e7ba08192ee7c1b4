/*
 * Builds the small styled widgets that the contact panes and sheets share. Both accent buttons go
 * through one private helper that sets the accessible name, pointer cursor, font and a style sheet
 * assembled from FriendStyle sizes and the theme accent. Colours that carry transparency are
 * written through rgba(), because QColor::name() drops alpha. addSheetHeader fills a caller's
 * column with a title row and a divider, and its close button is wired to reject only when the
 * sheet is a QDialog.
 */
#include "views/friend/contact_detail_parts.h"

#include "views/common/plain_label.h"
#include "views/common/theme.h"
#include "views/friend/friend_style.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kivo::ContactParts {

using namespace FriendStyle;

namespace {

QString rgba(const QColor& colour) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF(), 'f', 3));
}

QPushButton* button(const QString& text, const QString& sheet, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    b->setCursor(Qt::PointingHandCursor);
    // Turning autoDefault off stops a dialog from making this button its default, so pressing
    // Enter in a sheet field does not press it.
    b->setAutoDefault(false);
    QFont font = b->font();
    font.setPixelSize(kButtonTextSize);
    font.setWeight(QFont::DemiBold);
    b->setFont(font);
    b->setStyleSheet(sheet);
    return b;
}

} // namespace

QPushButton* outlineButton(const QString& text, QWidget* parent) {
    QColor border = Theme::primary();
    // Only the outline is faded to kOutlineBorderOpacity; the text still gets the full accent from
    // Theme::primary().name().
    border.setAlphaF(float(kOutlineBorderOpacity));
    // The two-string arg() fills %1 and %2 in one pass, and each later arg() takes the lowest
    // marker left, so the radius, vertical padding and horizontal padding land in %3, %4 and %5 in
    // that order.
    return button(text,
                  QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px "
                                 "solid %2; border-radius: %3px; padding: %4px %5px; }")
                      .arg(Theme::primary().name(), rgba(border))
                      .arg(kButtonRadius)
                      .arg(kButtonPadV)
                      .arg(kOutlineButtonPadH),
                  parent);
}

QPushButton* filledButton(const QString& text, QWidget* parent) {
    return button(text,
                  QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                                 "border-radius: %2px; padding: %3px %4px; }")
                      .arg(Theme::primary().name())
                      .arg(kButtonRadius)
                      .arg(kButtonPadV)
                      .arg(kFilledButtonPadH),
                  parent);
}

QLabel* centredLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour,
                     QWidget* parent) {
    QLabel* label = makePlainLabel(text, pixelSize, FontSizeUnit::pixel, weight, colour, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

QString fieldStyleSheet() {
    return QStringLiteral("QLineEdit { background: %1; border: none; border-radius: %2px; "
                          "padding: %3px; }")
        .arg(rgba(blackAt(kFieldFillOpacity)))
        .arg(kFieldRadius)
        .arg(kFieldPad);
}

QPushButton* addSheetHeader(QLayout* column, const QString& title, QWidget* sheet) {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kHeaderPad, kHeaderPad, kHeaderPad, kHeaderPad);
    QLabel* heading = makePlainLabel(title, kTitleSize, FontSizeUnit::pixel, QFont::DemiBold,
                                     Theme::text(), sheet);
    header->addWidget(heading);
    header->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("关闭"), sheet);
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setFlat(true);
    close->setAutoDefault(false);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; }").arg(Theme::primary().name()));
    header->addWidget(close);
    // A sheet that is not a QDialog gets no close behaviour here, so its caller must connect the
    // returned button itself.
    if (auto* dialog = qobject_cast<QDialog*>(sheet))
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    // A nested layout can only be added to a QBoxLayout. For any other layout kind the header row
    // is not placed, and only the divider below is added.
    if (auto* box = qobject_cast<QBoxLayout*>(column)) box->addLayout(header);
    column->addWidget(divider(sheet));
    return close;
}

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

} // namespace kivo::ContactParts
