#pragma once

#include "services/location/location_source.h"

#include <functional>

namespace kivo::test {

// A position source the test answers by hand: it counts the requests, and
// `onRequest` (when set) runs on each.
class FakeLocationSource : public LocationSource {
public:
    bool available = true;
    int requests = 0;
    int lastTimeoutMs = 0;
    std::function<void()> onRequest;

    bool isAvailable() const override { return available; }
    void requestUpdate(int timeoutMs) override {
        ++requests;
        lastTimeoutMs = timeoutMs;
        if (onRequest) onRequest();
    }
    void fix(double lat, double lng) { Q_EMIT positionUpdated(lat, lng); }
    void fail(Failure failure, const QString& text = {}) { Q_EMIT failed(failure, text); }
};

} // namespace kivo::test
