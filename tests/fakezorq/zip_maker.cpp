/*
 * Writes a zip archive into memory through QuaZip on a QBuffer, adding entries in order; any
 * failed open gives an empty result.
 */
#include "fakezorq/zip_maker.h"

#include <QBuffer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace fakezorq {

QByteArray makeZip(const QList<ZipEntry>& entries) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    {
        QuaZip zip(&buffer);
        if (!zip.open(QuaZip::mdCreate)) return {};
        for (const ZipEntry& entry : entries) {
            QuaZipNewInfo info(entry.name);
            // The Unix mode fills the upper 16 bits; 0100644 is a regular file with permissions
            // rw-r--r--.
            info.externalAttr = entry.mode << 16;
            QuaZipFile out(&zip);
            if (!out.open(QIODevice::WriteOnly, info)) return {};
            out.write(entry.data);
            out.close();
        }
        zip.close();
    }
    return bytes;
}

} // namespace fakezorq
