#include "long_session/object_census.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QtCore/private/qhooks_p.h>

#include <mutex>
#include <unordered_set>

namespace kivo::longsession::census {

namespace {

// Objects are made and destroyed on every thread (the IM connection's, the
// thread pool's), so the set is guarded.
std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_set<QObject*>& live() {
    static std::unordered_set<QObject*> objects;
    return objects;
}

void added(QObject* object) {
    const std::lock_guard guard(lock());
    live().insert(object);
}

void removed(QObject* object) {
    const std::lock_guard guard(lock());
    live().erase(object);
}

} // namespace

void start() {
    qtHookData[QHooks::AddQObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[QHooks::RemoveQObject] = reinterpret_cast<quintptr>(&removed);
}

qsizetype liveObjects() {
    const std::lock_guard guard(lock());
    return qsizetype(live().size());
}

QMap<QByteArray, int> byClass() {
    const std::lock_guard guard(lock());
    QMap<QByteArray, int> counts;
    QThread* gui = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    // Only the GUI thread's objects are read: this runs on that thread, so
    // none of them is half destroyed meanwhile.
    for (QObject* object : live())
        if (object->thread() == gui) ++counts[object->metaObject()->className()];
    return counts;
}

} // namespace kivo::longsession::census
