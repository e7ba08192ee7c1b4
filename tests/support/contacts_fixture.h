#pragma once

// Shared by the contacts view tests: friend and group rows as the server
// sends them; the check that every control has a name is in
// unnamed_controls.h.

#include "support/unnamed_controls.h"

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

} // namespace kivo::test
