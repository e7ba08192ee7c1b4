/*
 * Unpacks a zip in two passes over one QuaZip handle. First, check reads every entry header and
 * refuses the archive on a bad name, a link or special file, too many entries, or declared sizes
 * past the limits, all before anything is written. Then extract walks the entries again, makes
 * folders and has writeEntry copy each file while recounting the real bytes. The running total
 * passes between writeEntry calls by reference, so the whole-archive limit spans all entries.
 */
#include "services/update/safe_zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace kivo::SafeZip {

namespace {

// Unix file-type bits, taken from the upper half of externalAttr; a type of 0 means no Unix mode
// was recorded and counts as a plain file.
constexpr quint32 kTypeMask = 0170000;
constexpr quint32 kRegularType = 0100000;
constexpr quint32 kDirectoryType = 0040000;
constexpr qint64 kChunk = 65'536;

// The entry's name as a relative path of plain components, or nothing when
// it could reach outside the folder.
std::optional<QString> relativePath(QString name) {
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.contains(QChar(u'\0')) || name.startsWith(u'/')) return {};
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter()) return {};
    QStringList parts;
    // Empty parts and "." parts vanish and any ".." refuses the whole name, so "./a//b/" gives
    // "a/b", and "a\..\x" is refused once the backslash has become "/".
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..") return {};
        if (part != u".") parts.append(part);
    }
    if (parts.isEmpty()) return {};
    return parts.join(u'/');
}

bool isDirectoryEntry(const QuaZipFileInfo64& info) {
    return info.name.endsWith(u'/') || info.name.endsWith(u'\\') ||
           ((info.externalAttr >> 16) & kTypeMask) == kDirectoryType;
}

bool isSpecialEntry(const QuaZipFileInfo64& info) {
    const quint32 type = (info.externalAttr >> 16) & kTypeMask;
    return info.isSymbolicLink() || (type != 0 && type != kRegularType && type != kDirectoryType);
}

Outcome check(QuaZip& zip, const Limits& limits) {
    // The stored count is checked first, and the entries are counted again as they are walked.
    if (zip.getEntriesCount() > limits.maxEntries) return Outcome::tooManyEntries;
    qint64 total = 0;
    int count = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (++count > limits.maxEntries) return Outcome::tooManyEntries;
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) return Outcome::unreadable;
        if (!relativePath(info.name)) return Outcome::unsafePath;
        if (isSpecialEntry(info)) return Outcome::link;
        // A declared size beyond the qint64 range turns negative in the cast and is refused.
        const qint64 size = qint64(info.uncompressedSize);
        if (size < 0 || size > limits.maxEntryBytes) return Outcome::tooLarge;
        total += size;
        // With 2 GiB per entry and 4 GiB in all, three 1.5 GiB entries each pass on their own, but
        // the third brings the total to 4.5 GiB.
        if (total > limits.maxTotalBytes) return Outcome::tooLarge;
    }
    // The loop also ends when goToNextFile fails; the error code tells a read failure apart from
    // the end of the archive.
    return zip.getZipError() == UNZ_OK ? Outcome::unpacked : Outcome::unreadable;
}

Outcome writeEntry(QuaZip& zip, const QString& target, const Limits& limits, qint64& total) {
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly)) return Outcome::unreadable;
    QFile out(target);
    // NewOnly: a second entry of the same name, or anything already there,
    // is never written through.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return Outcome::writeFailed;
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qint64 written = 0;
    QByteArray chunk;
    while (!(chunk = entry.read(kChunk)).isEmpty()) {
        written += chunk.size();
        total += chunk.size();
        // Counts the bytes actually inflated, so an entry whose header understates its size still
        // stops at the limit, leaving a partial file behind.
        if (written > limits.maxEntryBytes || total > limits.maxTotalBytes)
            return Outcome::tooLarge;
        if (out.write(chunk) != chunk.size()) return Outcome::writeFailed;
    }
    entry.close();
    // A damaged entry shows as a read error or a checksum mismatch at close.
    if (entry.getZipError() != UNZ_OK) return Outcome::unreadable;
    return out.flush() ? Outcome::unpacked : Outcome::writeFailed;
}

} // namespace

Outcome extract(const QString& zipPath, const QString& folder, const Limits& limits) {
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip)) return Outcome::unreadable;
    if (const Outcome checked = check(zip, limits); checked != Outcome::unpacked) return checked;

    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!QDir().mkpath(root)) return Outcome::writeFailed;
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) return Outcome::unreadable;
        const auto relative = relativePath(info.name);
        if (!relative) return Outcome::unsafePath;
        const QString target = QDir::cleanPath(root + u'/' + *relative);
        // The target must lie strictly under root; the added "/" keeps a sibling such as "<root>x"
        // from passing.
        if (!target.startsWith(root + u'/')) return Outcome::unsafePath;
        if (isDirectoryEntry(info)) {
            if (!QDir().mkpath(target)) return Outcome::writeFailed;
            continue;
        }
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) return Outcome::writeFailed;
        const Outcome written = writeEntry(zip, target, limits, total);
        if (written != Outcome::unpacked) return written;
    }
    return zip.getZipError() == UNZ_OK ? Outcome::unpacked : Outcome::unreadable;
}

} // namespace kivo::SafeZip
