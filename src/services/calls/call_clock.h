#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace kivo {

// A running repeating timer; destroying it stops it.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
};

// Where the call's timers come from. The product ticks on the main event
// loop; tests move time by hand.
class CallClock {
public:
    virtual ~CallClock() = default;

    // Calls tick every interval on the main thread until the returned timer
    // is destroyed.
    virtual std::unique_ptr<RepeatingTimer> every(std::chrono::milliseconds interval,
                                                  std::function<void()> tick) = 0;

    // A monotonic time, for how old something is.
    virtual std::chrono::milliseconds now() const;

    // Timers of the main event loop, precise to the millisecond so that a
    // second of talk time stays a second.
    static CallClock& system();
};

} // namespace kivo
