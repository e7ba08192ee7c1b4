/*
 * Walks, lists, measures and removes cache folders through POSIX descriptors: each folder is
 * opened once, its names read through a duplicate descriptor, and every child examined and opened
 * relative to that descriptor without following links. walk and regularFileBytes recurse through
 * walkAt, children lists one level, and remove empties a tree depth-first through removeAt before
 * unlinking each folder. OpenDir owns each descriptor and closes it when its scope ends, early
 * returns included.
 */
#include "storage/file_tree.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo::FileTree {

namespace {

// O_DIRECTORY makes the open fail on anything but a folder; O_NOFOLLOW is added only for children,
// so the top folder may still be reached through links.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// An open folder that closes itself. The folder is read through its own
// descriptor and its children through *at() calls, so a child swapped for a
// link between listing and use is never followed.
class OpenDir {
public:
    explicit OpenDir(int fd)
        : m_fd(fd) {}
    ~OpenDir() {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenDir(const OpenDir&) = delete;
    OpenDir& operator=(const OpenDir&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // Names of the direct children, "." and ".." left out.
    std::optional<QList<QByteArray>> names() const {
        // closedir closes the descriptor handed to fdopendir, so a duplicate is given and m_fd
        // stays open for the *at() calls.
        const int dupFd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        if (dupFd < 0) return std::nullopt;
        DIR* dir = ::fdopendir(dupFd);
        if (!dir) {
            ::close(dupFd);
            return std::nullopt;
        }
        QList<QByteArray> result;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..") continue;
            result.append(name);
        }
        ::closedir(dir);
        return result;
    }

private:
    int m_fd = -1;
};

Stat fromStat(const struct stat& st) {
    Stat s;
    s.isDir = S_ISDIR(st.st_mode);
    s.isFile = S_ISREG(st.st_mode);
    s.isLink = S_ISLNK(st.st_mode);
    s.size = static_cast<qint64>(st.st_size);
    // st_blocks counts 512-byte units whatever the file system's block size: 8 blocks give 4096
    // bytes.
    s.allocated = static_cast<qint64>(st.st_blocks) * 512;
    // Example: tv_sec 1000 with tv_nsec 500000000 gives 1000500 ms; smaller parts of a millisecond
    // are dropped.
    s.modified = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(st.st_mtim.tv_sec) * 1000 +
                                                st.st_mtim.tv_nsec / 1000000);
    return s;
}

std::optional<Stat> statAt(int dirFd, const QByteArray& name) {
    struct stat st {};
    // A link reports as a link, with isFile and isDir both false.
    if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return fromStat(st);
}

int openChildDir(int parentFd, const QByteArray& name) {
    // O_NOFOLLOW makes the open fail when the name has become a link since it was examined.
    return ::openat(parentFd, name.constData(), kDirFlags | O_NOFOLLOW);
}

QString childPath(const QString& dir, const QByteArray& name) {
    return dir + u'/' + QFile::decodeName(name);
}

void walkAt(const OpenDir& dir, const QString& path,
            const std::function<void(const QString&, const Stat&)>& visit) {
    const auto names = dir.names();
    if (!names) return;
    for (const QByteArray& name : *names) {
        // Hidden folders are skipped too, so nothing beneath them is visited.
        if (name.startsWith('.')) continue;
        const auto st = statAt(dir.fd(), name);
        if (!st) continue;
        const QString p = childPath(path, name);
        // Each folder reaches visit before its contents.
        visit(p, *st);
        if (st->isDir) {
            const OpenDir child(openChildDir(dir.fd(), name));
            // A folder that cannot be opened is passed over without error; recursion goes as deep
            // as the tree.
            if (child.isOpen()) walkAt(child, p, visit);
        }
    }
}

// Empties an open folder and then removes it from its parent.
bool removeAt(int parentFd, const QByteArray& name) {
    const auto st = statAt(parentFd, name);
    // A name already gone counts as removed; errno is read straight after the failed fstatat.
    // Other failures return false.
    if (!st) return errno == ENOENT;
    if (st->isDir) {
        const OpenDir dir(openChildDir(parentFd, name));
        if (dir.isOpen()) {
            if (const auto names = dir.names()) {
                // Child results are not checked: if anything is left, the folder's own unlinkat
                // below fails and reports it. Hidden children are removed too, unlike in walk.
                for (const QByteArray& child : *names)
                    removeAt(dir.fd(), child);
            }
        }
        return ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0;
    }
    // A link is unlinked itself; its target is untouched.
    return ::unlinkat(parentFd, name.constData(), 0) == 0;
}

} // namespace

std::optional<Stat> statNoFollow(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return fromStat(st);
}

std::optional<QList<Entry>> children(const QString& dir) {
    const OpenDir d(::open(QFile::encodeName(dir).constData(), kDirFlags));
    if (!d.isOpen()) return std::nullopt;
    const auto names = d.names();
    if (!names) return std::nullopt;
    QList<Entry> result;
    result.reserve(names->size());
    for (const QByteArray& name : *names)
        result.append({QFile::decodeName(name), statAt(d.fd(), name)});
    return result;
}

void walk(const QString& dir, const std::function<void(const QString&, const Stat&)>& visit) {
    const OpenDir d(::open(QFile::encodeName(dir).constData(), kDirFlags));
    if (d.isOpen()) walkAt(d, dir, visit);
}

qint64 regularFileBytes(const QString& dir, qint64* logical) {
    qint64 total = 0;
    qint64 logicalTotal = 0;
    walk(dir, [&](const QString&, const Stat& st) {
        // Only regular files count, never folders or links themselves.
        if (!st.isFile) return;
        total += st.diskBytes();
        logicalTotal += st.size;
    });
    if (logical) *logical = logicalTotal;
    return total;
}

bool remove(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    const qsizetype slash = encoded.lastIndexOf('/');
    // Examples: "/a/b" splits into parent "/a" and name "b"; "/x" has its slash at 0 and gets
    // parent "/"; "x" has none (-1), gets parent "." and name "x"; "dir/" leaves an empty name and
    // is refused.
    const QByteArray parent = slash > 0 ? encoded.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    const QByteArray name = encoded.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") return false;
    const OpenDir p(::open(parent.constData(), kDirFlags));
    if (!p.isOpen()) return false;
    // The parent may be reached through links; only the last component is handled without
    // following.
    return removeAt(p.fd(), name);
}

} // namespace kivo::FileTree
