#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kivo {

// File-system walks for the caches. Attributes are read without following
// symbolic links, and folders are entered only when they are real folders:
// a link inside a cache folder is counted and removed as the link itself,
// never as whatever it points at. The folder handed in may itself be reached
// through links in its path (the user may have moved the data folder).
namespace FileTree {

struct Stat {
    bool isDir = false;
    bool isFile = false; // a regular file
    bool isLink = false;
    qint64 size = 0;      // logical size
    qint64 allocated = 0; // bytes the file occupies on disk; 0 when unknown
    QDateTime modified;

    // The allocated size, else the logical size.
    qint64 diskBytes() const { return allocated > 0 ? allocated : size; }
};

struct Entry {
    QString name;
    std::optional<Stat> stat; // none when the attributes could not be read
};

// Attributes of one path, the last component not followed.
std::optional<Stat> statNoFollow(const QString& path);

// The direct children of a folder, hidden ones included; none when the
// folder cannot be opened.
std::optional<QList<Entry>> children(const QString& dir);

// Walks everything below dir depth-first, skipping hidden entries and all
// that is inside hidden folders, and hands every entry to visit with its
// path. Folders that cannot be opened are passed over.
void walk(const QString& dir, const std::function<void(const QString& path, const Stat&)>& visit);

// Total disk bytes of the regular files below dir (hidden entries skipped);
// 0 when dir does not exist or cannot be listed. When logical is given it
// receives the sum of the same files' logical sizes.
qint64 regularFileBytes(const QString& dir, qint64* logical = nullptr);

// Removes a file, a link (not its target) or a whole folder tree. Returns
// true when nothing is left at the path.
bool remove(const QString& path);

} // namespace FileTree

} // namespace kivo
