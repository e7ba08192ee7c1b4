#pragma once

#include <QString>

namespace kivo {

// Unpacks zip archives from outside without trusting them: every entry is
// checked before anything is written, and sizes are counted again while
// writing, since an archive's own size fields can lie.
namespace SafeZip {

struct Limits {
    qint64 maxEntryBytes = 0;
    qint64 maxTotalBytes = 0;
    int maxEntries = 0;
};

enum class Outcome {
    unpacked,
    unreadable, // not a zip, or a damaged entry
    tooManyEntries,
    unsafePath, // absolute, "..", a drive letter or a NUL in a name
    link,       // a symbolic link or another special file
    tooLarge,   // an entry or the whole past its limit
    writeFailed,
};

// Unpacks the archive into folder, which must be empty or missing. Entry
// names are taken with "/" or "\" as separators; files are written without
// any execute permission. On any outcome but unpacked, folder may hold a
// part of the archive: the caller removes it.
Outcome extract(const QString& zipPath, const QString& folder, const Limits& limits);

} // namespace SafeZip

} // namespace kivo
