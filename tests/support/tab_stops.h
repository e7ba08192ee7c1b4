#pragma once

// A check for the view tests, beside unnamedControls: the widgets the Tab key
// stops at, whatever their kind, that a screen reader could not name.

#include <QAccessible>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kivo::test {

// The shown, enabled widgets of `root` that Tab stops at and that have no
// name a screen reader reads (their accessible name, else their tooltip).
inline QStringList unnamedTabStops(const QWidget* root) {
    QStringList out;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(root) || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
        const QString name = access ? access->text(QAccessible::Name) : QString();
        if (name.trimmed().isEmpty() && widget->toolTip().trimmed().isEmpty())
            out << QString::fromLatin1(widget->metaObject()->className());
    }
    return out;
}

} // namespace kivo::test
