/*
 * Maps each flood case name to the world the local server builds, the phase that is measured and
 * the row counts the window must reach, and maps it to the pushes the server makes when told to
 * flood. Every size goes through part, which divides the full size by the divisor but never goes
 * below 1. The name table ends with a null pointer, so callers walk it without a count.
 */
#include "flood/flood_cases.h"

#include "fakezorq/demo_world.h"

namespace kivo::flood {

namespace {

using fakezorq::FloodWorld;

// Null-terminated. caseNamed copies the matching pointer from here into Case::name, so that name
// points to static storage.
constexpr const char* kNames[] = {"chat-list-load",
                                  "chat-list-messages",
                                  "chat-list-relaunch",
                                  "long-names",
                                  "long-text-message",
                                  "long-text-in-page",
                                  "history-page",
                                  "reconnect-interleaved",
                                  "burst-open-chat",
                                  "burst-other-chats",
                                  "burst-other-chats-desktop",
                                  "own-messages",
                                  "call-storm",
                                  nullptr};

} // namespace

const char* const* caseNames() {
    return kNames;
}

// With divisor 10, part(100000) is 10000; with a divisor above the full size it is 1. A name that
// matches no branch gives nullopt. The burst-other-chats cases keep the default start, listOnly.
std::optional<Case> caseNamed(const QString& name, int divisor) {
    const auto part = [divisor](int full) { return std::max(1, full / divisor); };
    Case c;
    FloodWorld::Options& world = c.world;
    if (name == u"chat-list-load" || name == u"chat-list-messages" ||
        name == u"chat-list-relaunch") {
        c.start = name == u"chat-list-messages" ? Start::listOnly : Start::launch;
        world.extraChats = part(100000);
        if (name == u"chat-list-relaunch") c.reuseProfileOf = "chat-list-load";
    } else if (name == u"long-names") {
        c.start = Start::launch;
        world.extraChats = 150;
        world.nameLength = part(100000);
    } else if (name == u"long-text-message") {
        c.start = Start::openChat;
        // Opening shows one page, and the single long text pushed by the flood adds one more row.
        c.openRows = world.pageSize;
        c.floodRows = world.pageSize + 1;
    } else if (name == u"long-text-in-page") {
        c.start = Start::openIsFlood;
        world.longTextInPage = part(1000000);
        c.openRows = world.pageSize;
    } else if (name == u"history-page") {
        c.start = Start::openIsFlood;
        world.pageSize = part(5000);
        world.pageTextLength = 800;
        c.openRows = world.pageSize;
    } else if (name == u"reconnect-interleaved") {
        c.start = Start::openChat;
        world.pageSize = part(5000);
        c.openRows = world.pageSize;
        // The reconnect is expected to bring a second page on top of the one already open.
        c.floodRows = 2 * world.pageSize;
    } else if (name == u"burst-open-chat" || name == u"own-messages") {
        c.start = Start::openChat;
        c.openRows = world.pageSize;
        c.floodRows = world.pageSize + part(name == u"own-messages" ? 10000 : 20000);
    } else if (name == u"burst-other-chats" || name == u"burst-other-chats-desktop") {
        world.extraChats = 100;
        c.inactive = name == u"burst-other-chats-desktop";
    } else if (name == u"call-storm") {
        c.start = Start::listOnly;
    } else {
        return std::nullopt;
    }
    c.name = nullptr;
    for (const char* const* n = caseNames(); *n; ++n)
        if (name == QLatin1StringView(*n)) c.name = *n;
    // Three chats plus the extra ones; for example, chat-list-load at divisor 10 expects 10003
    // rows.
    c.listRows = 3 + world.extraChats;
    return c;
}

// Uses the same part as caseNamed. Cases with no branch here, such as long-names, history-page and
// long-text-in-page, push nothing when told to flood; they measure the launch or the opening
// instead.
void runFlood(const QString& name, int divisor, FloodWorld& world) {
    const auto part = [divisor](int full) { return std::max(1, full / divisor); };
    if (name == u"chat-list-messages") {
        world.pushAcrossChats(part(3000), part(3000), 24);
    } else if (name == u"long-text-message") {
        world.pushLongText(part(1000000));
    } else if (name == u"reconnect-interleaved") {
        world.reconnectWithInterleavedPage();
    } else if (name == u"burst-open-chat") {
        world.pushTexts(FloodWorld::kOpenChat, fakezorq::DemoWorld::lilei().uid, part(20000), 24);
    } else if (name == u"own-messages") {
        world.pushTexts(FloodWorld::kOpenChat, fakezorq::DemoWorld::demo().uid, part(10000), 24);
    } else if (name == u"burst-other-chats" || name == u"burst-other-chats-desktop") {
        world.pushAcrossChats(part(20000), 100, 24);
    } else if (name == u"call-storm") {
        world.pushCallStorm(part(2000));
    }
}

} // namespace kivo::flood
