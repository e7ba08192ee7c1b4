#pragma once

// Shared by the contacts view tests: friend and group rows as the server
// sends them, and a check that every control of a widget has a name.

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kivo::test {

// "uid|letter|nick|remark|sign"; an empty field is left out of the row.
inline QJsonArray friendRows(const QStringList& specs) {
    QJsonArray rows;
    for (const QString& spec : specs) {
        const QStringList p = spec.split(u'|');
        QJsonObject row{{"uid", p.value(0).toLongLong()}};
        const char* keys[] = {"letter", "nick", "remarkname", "sign"};
        for (int i = 0; i < 4; ++i)
            if (!p.value(i + 1).isEmpty()) row.insert(QString::fromLatin1(keys[i]), p.value(i + 1));
        rows.append(row);
    }
    return rows;
}

// "groupid|name|intro|notice".
inline QJsonArray groupRows(const QStringList& specs) {
    QJsonArray rows;
    for (const QString& spec : specs) {
        const QStringList p = spec.split(u'|');
        QJsonObject row{{"groupid", p.value(0).toLongLong()}};
        const char* keys[] = {"name", "intro", "notice"};
        for (int i = 0; i < 3; ++i)
            if (!p.value(i + 1).isEmpty()) row.insert(QString::fromLatin1(keys[i]), p.value(i + 1));
        rows.append(row);
    }
    return rows;
}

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
