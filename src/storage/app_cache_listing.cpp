// Listing the cached media files.
#include "storage/app_cache.h"

#include "storage/file_tree.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QIODevice>
#include <QNetworkDiskCache>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

namespace kivo::AppCache {

using Kind = MediaFileItem::Kind;

// --- Listing -----------------------------------------------------------------

namespace {

// Gathers media items from both sources into one list; a path offered a second time is ignored, so
// the media folder's own files, offered first, win over any later offer of the same path.
class MediaListing {
public:
    // A regular file of at least one byte, once per location.
    void offer(const QString& path, const FileTree::Stat& st, const QString& displayName,
               std::optional<qint64> bytes, std::optional<Kind> kind) {
        if (m_seen.contains(path)) return;
        if (!st.isFile || st.size < 1) return;
        m_seen.insert(path);
        MediaFileItem item;
        item.id = QUrl::fromLocalFile(path);
        item.url = item.id;
        item.name = displayName.isEmpty() ? QFileInfo(path).fileName() : displayName;
        // Cache entries pass the body's size, which leaves out the header stored in the same entry
        // file; media-folder files use the file's own size.
        item.bytes = bytes.value_or(st.size);
        // A file without a readable modification time gets the year 1, so it sorts after every
        // dated item.
        item.modified =
            st.modified.isValid() ? st.modified : QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
        // Without a kind from the caller, mediaKind goes by the extension and may open the file to
        // read its leading bytes.
        item.kind = kind ? *kind : mediaKind(path);
        m_items.append(item);
    }

    // The stable sort keeps offer order among equal times, so media-folder files stay ahead of
    // cache entries of the same second. The list is returned as a copy.
    QList<MediaFileItem> sorted() {
        std::stable_sort(
            m_items.begin(), m_items.end(),
            [](const MediaFileItem& a, const MediaFileItem& b) { return a.modified > b.modified; });
        return m_items;
    }

private:
    QSet<QString> m_seen;
    QList<MediaFileItem> m_items;
};

// The response cache keeps each body behind a header in its entry file, so
// the body is read through the cache's own API; the entry file stands for
// the item on disk.
void offerURLCacheEntries(MediaListing& listing) {
    // A second cache object on the same folder and size is opened only to parse entry headers and
    // read bodies.
    const QString dir = urlCacheDir();
    QNetworkDiskCache cache;
    cache.setCacheDirectory(dir);
    cache.setMaximumCacheSize(kURLCacheDiskBytes);
    const QString prepared = dir + QStringLiteral("/prepared/");
    FileTree::walk(dir, [&](const QString& path, const FileTree::Stat& st) {
        // Entries under prepared/ are passed over, as is anything that is not a regular file.
        if (!st.isFile || path.startsWith(prepared)) return;
        // A file that does not parse as a cache entry gives invalid metadata and is skipped.
        const QNetworkCacheMetaData meta = cache.fileMetaData(path);
        if (!meta.isValid()) return;
        // The device from data() belongs to the caller; the unique_ptr deletes it when the visit
        // returns.
        const std::unique_ptr<QIODevice> body(cache.data(meta.url()));
        if (!body) return;
        // peek leaves the read position where it is; 16 bytes are enough for every kind test.
        const QByteArray head = body->peek(16);
        const auto kind = mediaKindFromMagic(head);
        if (!kind) return;
        QString ext;
        if (*kind == Kind::video)
            ext = QStringLiteral("mp4");
        else if (*kind == Kind::audio)
            ext = QStringLiteral("m4a");
        else
            ext = magicExtension(head).value_or(QStringLiteral("jpg"));
        // For an entry file named "0a1b2c3d4e5f.d" holding a PNG, the name is the image label,
        // "-0a1b2c3d" and ".png".
        const QString name = MediaFileItem::kindLabel(*kind) + u'-' +
                             QFileInfo(path).fileName().left(8) + u'.' + ext;
        listing.offer(path, st, name, body->size(), kind);
    });
}

} // namespace

// The media folder is walked before the response cache, which decides which offer wins on a shared
// path. The call blocks on disk I/O.
QList<MediaFileItem> listMediaFiles() {
    MediaListing listing;
    FileTree::walk(mediaDir(), [&](const QString& path, const FileTree::Stat& st) {
        listing.offer(path, st, {}, std::nullopt, std::nullopt);
    });
    offerURLCacheEntries(listing);
    return listing.sorted();
}

// Runs the blocking listing on Qt's global thread pool and resumes the caller with its result.
QCoro::Task<QList<MediaFileItem>> listMediaFilesAsync() {
    QFuture<QList<MediaFileItem>> future = QtConcurrent::run(&listMediaFiles);
    co_return co_await future;
}

} // namespace kivo::AppCache
