#pragma once

namespace kivo {

// What an incoming call asks of the desktop. The application shell provides
// it (the windows and the sound live there); without one the call rings
// silently in its panel.
class CallAttention {
public:
    virtual ~CallAttention() = default;
    // Brings the application to the front, whatever other application is
    // active.
    virtual void bringToFront() = 0;
    // The system alert sound, once.
    virtual void alertBeep() = 0;
};

} // namespace kivo
