/*
 * Each every() adds a shared Slot that the returned Handle also holds; destroying the handle marks
 * the slot dead instead of removing it, so a tick that drops its own timer leaves m_slots intact
 * during advance(). advance() keeps picking the earliest live slot due by the end, sets now to its
 * due time, reschedules it and runs its tick, then sets now to the end and prunes dead slots.
 */
#pragma once

#include "services/calls/call_clock.h"

#include <chrono>
#include <memory>
#include <vector>

namespace kivo::test {

// A call clock that moves only when told: advance() fires every tick that
// falls due, in time order, on the calling thread.
class ManualCallClock : public CallClock {
public:
    std::unique_ptr<RepeatingTimer> every(std::chrono::milliseconds interval,
                                          std::function<void()> tick) override {
        // The first tick is due one interval after now: every(1s) at now = 2s first fires at 3s.
        auto slot = std::make_shared<Slot>(Slot{interval, m_now + interval, std::move(tick)});
        m_slots.push_back(slot);
        return std::make_unique<Handle>(slot);
    }

    void advance(std::chrono::milliseconds by) {
        const auto end = m_now + by;
        for (;;) {
            std::shared_ptr<Slot> next;
            // Only a strictly earlier due replaces the pick, so equal due times go to the slot
            // registered first.
            for (const auto& slot : m_slots)
                if (slot->alive && slot->due <= end && (!next || slot->due < next->due))
                    next = slot;
            if (!next) break;
            m_now = next->due;
            // With a 1s slot, advance(2500ms) fires at 1000 and 2000 and leaves now at 2500, the
            // next tick due at 3000.
            next->due += next->interval;
            next->tick();
        }
        m_now = end;
        std::erase_if(m_slots, [](const auto& slot) { return !slot->alive; });
    }

    void advanceSeconds(int seconds) { advance(std::chrono::seconds(seconds)); }

    std::chrono::milliseconds now() const override { return m_now; }

    int runningTimers() const {
        int count = 0;
        for (const auto& slot : m_slots)
            count += slot->alive ? 1 : 0;
        return count;
    }

private:
    struct Slot {
        std::chrono::milliseconds interval;
        std::chrono::milliseconds due;
        std::function<void()> tick;
        bool alive = true;
    };
    class Handle : public RepeatingTimer {
    public:
        explicit Handle(std::shared_ptr<Slot> slot)
            : m_slot(std::move(slot)) {}
        ~Handle() override { m_slot->alive = false; }

    private:
        std::shared_ptr<Slot> m_slot;
    };

    std::chrono::milliseconds m_now{0};
    std::vector<std::shared_ptr<Slot>> m_slots;
};

} // namespace kivo::test
