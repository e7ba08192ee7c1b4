#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <list>
#include <optional>

namespace kivo {

// Decoded images in memory, bounded by a count and by a total cost, the
// least recently used going first. Safe for concurrent use.
class ImageMemoryCache {
public:
    ImageMemoryCache(int countLimit, qint64 costLimit);

    // Width × height × 4, at least 1.
    static qint64 costOf(const QImage& image);

    // The image under key, now the most recently used.
    std::optional<QImage> object(const QString& key);
    bool contains(const QString& key) const;
    // Replaces any image under key. An image that alone costs more than the
    // limit is not kept.
    void insert(const QString& key, const QImage& image);
    void remove(const QString& key);
    void clear();

    int count() const;
    qint64 totalCost() const;

private:
    struct Node {
        QString key;
        QImage image;
        qint64 cost = 0;
    };
    using List = std::list<Node>;

    void removeLocked(List::iterator it);

    const int m_countLimit;
    const qint64 m_costLimit;
    mutable QMutex m_lock;
    List m_recent; // most recently used first
    QHash<QString, List::iterator> m_index;
    qint64 m_totalCost = 0;
};

} // namespace kivo
