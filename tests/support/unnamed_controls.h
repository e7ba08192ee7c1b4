#pragma once

// A check for the view tests: the controls of a widget that a screen reader
// could not name (no accessible name, no text, no tooltip, no placeholder).

#include <QAbstractButton>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kivo::test {

// The controls of `root` that a screen reader could not name.
inline QStringList unnamedControls(const QWidget* root) {
    QStringList out;
    for (const QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->accessibleName().isEmpty() && b->text().isEmpty() && b->toolTip().isEmpty())
            out << QString::fromLatin1(b->metaObject()->className());
    for (const QLineEdit* e : root->findChildren<QLineEdit*>())
        if (e->accessibleName().isEmpty() && e->placeholderText().isEmpty())
            out << QStringLiteral("QLineEdit");
    return out;
}

} // namespace kivo::test
