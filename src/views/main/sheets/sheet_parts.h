#pragma once

#include <QList>
#include <QString>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace kivo::SheetParts {

// The pieces the more menu's sheets share: a plain-text label in the
// sheet's type sizes, the header row and a divider.
QLabel* label(const QString& text, int pixelSize, QWidget* parent, bool secondary = false,
              bool semibold = false);
// Title at the left, then the given buttons at the right.
QWidget* header(const QString& title, const QList<QPushButton*>& buttons, int padH, int padV,
                QWidget* parent);
QWidget* divider(QWidget* parent);

} // namespace kivo::SheetParts
