// Measuring and clearing the caches.
#include "storage/app_cache.h"

#include "storage/file_tree.h"

#include <QCoroFuture>
#include <QDir>
#include <QMutex>
#include <QNetworkDiskCache>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kivo::AppCache {

// --- Measuring and clearing -------------------------------------------------

namespace {

QMutex& clearerLock() {
    static QMutex lock;
    return lock;
}

std::function<void()>& clearerSlot() {
    static std::function<void()> clearer;
    return clearer;
}

bool isOurTempItem(const QString& name) {
    return name.startsWith(QLatin1StringView("kivo-")) ||
           name.startsWith(QLatin1StringView("kivo_voice")) ||
           name.startsWith(QLatin1StringView("screenshot-")) ||
           name.contains(QLatin1StringView("mini_download"));
}

// Bytes of one cache item: a real folder's files, a regular file's disk
// bytes; links and special files occupy nothing worth reporting.
qint64 itemBytes(const QString& path, const FileTree::Stat& st) {
    if (st.isDir) return FileTree::regularFileBytes(path);
    if (st.isFile) return st.diskBytes();
    return st.allocated;
}

// Items a cleared entry stands for: a folder's direct entries, at least 1.
int itemCount(const QString& path, const FileTree::Stat& st) {
    if (!st.isDir) return 1;
    const auto entries = FileTree::children(path);
    return entries ? std::max<int>(1, static_cast<int>(entries->size())) : 1;
}

qint64 tempKivoBytes() {
    const QString dir = tempDir();
    const auto entries = FileTree::children(dir);
    if (!entries) return 0;
    qint64 total = 0;
    for (const auto& entry : *entries) {
        if (!isOurTempItem(entry.name) || !entry.stat) continue;
        total += itemBytes(dir + u'/' + entry.name, *entry.stat);
    }
    return total;
}

qint64 clearTempKivo(int& count) {
    const QString dir = tempDir();
    const auto entries = FileTree::children(dir);
    if (!entries) return 0;
    qint64 total = 0;
    for (const auto& entry : *entries) {
        if (!isOurTempItem(entry.name)) continue;
        const QString path = dir + u'/' + entry.name;
        if (entry.stat) {
            total += itemBytes(path, *entry.stat);
            count += itemCount(path, *entry.stat);
        }
        FileTree::remove(path);
    }
    return total;
}

qint64 clearDirectoryContents(const QString& dir, int& count) {
    const auto entries = FileTree::children(dir);
    if (!entries) return 0;
    qint64 total = 0;
    for (const auto& entry : *entries) {
        const QString path = dir + u'/' + entry.name;
        if (entry.stat) {
            total += itemBytes(path, *entry.stat);
            count += itemCount(path, *entry.stat);
        } else {
            count += 1;
        }
        FileTree::remove(path);
    }
    QDir().mkpath(dir);
    return total;
}

// The response cache lays out a fixed tree of empty folders of its own, so
// its items are the stored responses (one entry file each), not the
// folder's direct children: an empty cache must not report them as cleared.
qint64 clearURLCache(int& count) {
    const QString dir = urlCacheDir();
    qint64 total = 0;
    FileTree::walk(dir, [&](const QString&, const FileTree::Stat& st) {
        if (!st.isFile) return;
        total += st.diskBytes();
        ++count;
    });
    {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(dir);
        cache.setMaximumCacheSize(kURLCacheDiskBytes);
        cache.clear();
    }
    if (const auto entries = FileTree::children(dir)) {
        for (const auto& entry : *entries)
            FileTree::remove(dir + u'/' + entry.name);
    }
    QDir().mkpath(dir);
    return total;
}

} // namespace

Breakdown measure() {
    Breakdown b;
    b.mediaBytes = FileTree::regularFileBytes(mediaDir());
    b.avatarBytes = FileTree::regularFileBytes(avatarDir());
    b.miniBytes = FileTree::regularFileBytes(miniDir());
    b.tempBytes = tempKivoBytes();
    // The response cache's own usage is the logical size of its entry files;
    // the folder walk counts the blocks they take. Whichever is larger.
    qint64 urlLogical = 0;
    const qint64 urlAllocated = FileTree::regularFileBytes(urlCacheDir(), &urlLogical);
    b.urlCacheBytes = std::max(urlAllocated, urlLogical);
    b.systemCacheBytes = FileTree::regularFileBytes(systemCachesDir());
    return b;
}

QString clear(bool includeMini) {
    int count = 0;
    qint64 bytes = 0;
    bytes += clearDirectoryContents(mediaDir(), count);
    bytes += clearDirectoryContents(avatarDir(), count);
    std::function<void()> clearer;
    {
        const QMutexLocker locker(&clearerLock());
        clearer = clearerSlot();
    }
    if (clearer) clearer();
    bytes += clearTempKivo(count);
    bytes += clearDirectoryContents(systemCachesDir(), count);
    if (includeMini) bytes += clearDirectoryContents(miniDir(), count);
    bytes += clearURLCache(count);

    if (count == 0 && bytes < 1) return QStringLiteral("暂无缓存");
    return QStringLiteral("已清理 ") + QString::number(count) + QStringLiteral(" 项（") +
           Breakdown::format(bytes) + QStringLiteral("）");
}

QCoro::Task<Breakdown> measureAsync() {
    QFuture<Breakdown> future = QtConcurrent::run(&measure);
    co_return co_await future;
}

QCoro::Task<QString> clearAsync(bool includeMini) {
    QFuture<QString> future = QtConcurrent::run(&clear, includeMini);
    co_return co_await future;
}

void setMemoryCacheClearer(std::function<void()> clearer) {
    const QMutexLocker locker(&clearerLock());
    clearerSlot() = std::move(clearer);
}

} // namespace kivo::AppCache
