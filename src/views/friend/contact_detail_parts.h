#pragma once

// The pieces the friend and group detail panes and the contacts sheets are
// built from: the accent buttons, plain-text labels and sheet headers.

#include <QFont>
#include <QString>

class QColor;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

namespace kivo::ContactParts {

// "个人详情": accent text in a rounded accent outline.
QPushButton* outlineButton(const QString& text, QWidget* parent);
// "发消息", "进入群聊": white text on a rounded accent fill.
QPushButton* filledButton(const QString& text, QWidget* parent);
// A centred plain-text label.
QLabel* centredLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour,
                     QWidget* parent);
// A line edit look for the sheets' fields: padded, on a faint rounded fill.
QString fieldStyleSheet();
// A sheet's header row: the title, a spacer and the accent "关闭" button,
// which closes the sheet. Returns the button.
QPushButton* addSheetHeader(QLayout* column, const QString& title, QWidget* sheet);
// A plain one-pixel divider line.
QWidget* divider(QWidget* parent);

} // namespace kivo::ContactParts
