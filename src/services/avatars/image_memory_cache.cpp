/*
 * A least-recently-used cache. A list holds the entries with the most recently used at the front,
 * and a hash maps each key to its list node, so lookup, promotion and removal take constant time.
 * One mutex guards both, and the running cost too; removeLocked keeps all three in step and needs
 * the lock held.
 */
#include "services/avatars/image_memory_cache.h"

#include <algorithm>

namespace kivo {

ImageMemoryCache::ImageMemoryCache(int countLimit, qint64 costLimit)
    : m_countLimit(countLimit)
    , m_costLimit(costLimit) {
}

qint64 ImageMemoryCache::costOf(const QImage& image) {
    // A 100×50 image costs 100·50·4 = 20,000. A null image costs 1, not 0, so every entry counts
    // against the cost bound.
    return std::max<qint64>(1, qint64(image.width()) * qint64(image.height()) * 4);
}

std::optional<QImage> ImageMemoryCache::object(const QString& key) {
    const QMutexLocker locker(&m_lock);
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd()) return std::nullopt;
    // splice relinks the node without copying it, so the iterators held in m_index stay valid.
    m_recent.splice(m_recent.begin(), m_recent, *found);
    return m_recent.front().image;
}

bool ImageMemoryCache::contains(const QString& key) const {
    const QMutexLocker locker(&m_lock);
    return m_index.contains(key);
}

void ImageMemoryCache::insert(const QString& key, const QImage& image) {
    const qint64 cost = costOf(image);
    const QMutexLocker locker(&m_lock);
    if (const auto found = m_index.constFind(key); found != m_index.constEnd())
        removeLocked(*found);
    // The old entry is already gone at this point, so an oversized image leaves the key empty
    // rather than keeping the stale image.
    if (cost > m_costLimit) return;
    m_recent.push_front({key, image, cost});
    m_index.insert(key, m_recent.begin());
    m_totalCost += cost;
    while (!m_recent.empty() &&
           (m_totalCost > m_costLimit || static_cast<int>(m_recent.size()) > m_countLimit))
        removeLocked(std::prev(m_recent.end()));
}

void ImageMemoryCache::remove(const QString& key) {
    const QMutexLocker locker(&m_lock);
    if (const auto found = m_index.constFind(key); found != m_index.constEnd())
        removeLocked(*found);
}

void ImageMemoryCache::clear() {
    const QMutexLocker locker(&m_lock);
    m_recent.clear();
    m_index.clear();
    m_totalCost = 0;
}

int ImageMemoryCache::count() const {
    const QMutexLocker locker(&m_lock);
    return static_cast<int>(m_recent.size());
}

qint64 ImageMemoryCache::totalCost() const {
    const QMutexLocker locker(&m_lock);
    return m_totalCost;
}

void ImageMemoryCache::removeLocked(List::iterator it) {
    m_totalCost -= it->cost;
    m_index.remove(it->key);
    m_recent.erase(it);
}

} // namespace kivo
