/*
 * Keeps the signed-in user's three values in one function-local static guarded by a mutex. Each
 * getter returns a copy taken under the lock, and set replaces all three at once.
 */
#include "util/app_state_bridge.h"

#include <QMutex>

namespace kivo {

namespace {
struct BridgeValues {
    QMutex mutex;
    std::optional<qint64> userId;
    std::optional<QString> nick;
    std::optional<QString> avatar;
};

BridgeValues& values() {
    // A function-local static is built on first use, and C++11 makes that construction
    // thread-safe.
    static BridgeValues instance;
    return instance;
}
} // namespace

std::optional<qint64> AppStateBridge::currentUserId() {
    QMutexLocker lock(&values().mutex);
    return values().userId;
}

std::optional<QString> AppStateBridge::currentNick() {
    QMutexLocker lock(&values().mutex);
    return values().nick;
}

std::optional<QString> AppStateBridge::currentAvatar() {
    QMutexLocker lock(&values().mutex);
    return values().avatar;
}

void AppStateBridge::set(std::optional<qint64> userId, std::optional<QString> nick,
                         std::optional<QString> avatar) {
    QMutexLocker lock(&values().mutex);
    values().userId = userId;
    values().nick = std::move(nick);
    values().avatar = std::move(avatar);
}

// Clearing is a set of three empty optionals, so readers see all three go missing together.
void AppStateBridge::clear() { set({}, {}, {}); }

} // namespace kivo
