#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace fakezorq {

// One entry of an archive to make: its name exactly as stored (hostile
// names included) and the Unix file type and permissions that go into the
// upper half of its external attributes, as Unix zip tools store them.
struct ZipEntry {
    QString name;
    QByteArray data;
    quint32 mode = 0100644;
};

// A zip archive of the entries, in order, written with the library the
// client reads with; empty when it cannot be made.
QByteArray makeZip(const QList<ZipEntry>& entries);

} // namespace fakezorq
