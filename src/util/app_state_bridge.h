#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The signed-in user's id, nick and avatar as process-wide values. The store
// sets them at login and clears them at logout; record parsers and the
// mini-program runtime read them. Safe to use from any thread.
class AppStateBridge {
public:
    static std::optional<qint64> currentUserId();
    static std::optional<QString> currentNick();
    static std::optional<QString> currentAvatar();

    static void set(std::optional<qint64> userId, std::optional<QString> nick,
                    std::optional<QString> avatar);
    static void clear();
};

} // namespace kivo
