#pragma once

// The floods of the flood benchmark: what the local server holds and pushes,
// and what the window must show once it has taken all of it in. Sizes are
// the full ones divided by the run's divisor (1, or 10 for a tenth).

#include "fakezorq/flood_world.h"

#include <QString>

#include <optional>

namespace kivo::flood {

enum class Start {
    launch,      // the measured phase is the program's start and first load
    openChat,    // the open chat is opened first, then the flood is measured
    openIsFlood, // opening the chat is the measured phase
    listOnly,    // the chat list is loaded first, then the flood is measured
};

struct Case {
    const char* name;
    Start start = Start::listOnly;
    // The server's world.
    fakezorq::FloodWorld::Options world;
    // Rows the chat list shows once loaded; rows the open chat shows once
    // opened; rows it shows after the flood (0: no condition).
    int listRows = 3;
    int openRows = 0;
    int floodRows = 0;
    // The program is told it is not in front (desktop notifications rather
    // than its own banner).
    bool inactive = false;
    // Uses the profile left by an earlier run of this case.
    const char* reuseProfileOf = nullptr;
};

// The case of that name at 1/divisor of its size; none for an unknown name.
std::optional<Case> caseNamed(const QString& name, int divisor);

// What the server does when told to flood.
void runFlood(const QString& name, int divisor, fakezorq::FloodWorld& world);

// Every case's name, in the order of the table in bench/README.md.
const char* const* caseNames();

} // namespace kivo::flood
