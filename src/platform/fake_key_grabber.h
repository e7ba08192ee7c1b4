#pragma once

#include "platform/global_key_grabber.h"

namespace kivo {

// Stand-in for tests: keeps the grabs it was given and reports the presses
// a test simulates.
class FakeKeyGrabber : public GlobalKeyGrabber {
    Q_OBJECT
public:
    using GlobalKeyGrabber::GlobalKeyGrabber;

    bool isTrusted() const override { return trusted; }
    void setGrabs(const QList<GlobalKeyGrab>& list) override {
        grabs = list;
        ++setCount;
    }
    void simulatePress(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        emit pressed(key, modifiers);
    }

    bool trusted = true;
    QList<GlobalKeyGrab> grabs;
    int setCount = 0;
};

} // namespace kivo
