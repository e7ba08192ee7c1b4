#pragma once

#include "fakezorq/fake_zorq_call_relay.h"

namespace fakezorq {

class DemoWorld;
class FakeZorq;
class FakeZorqIM;

// Calls between the demo world's two accounts: the call relay carries each
// side's call frames to the other, and the ICE-server request is answered
// with no servers, which is all two clients on one machine need.
class DemoCalls {
public:
    // The world answers who a request's session belongs to; it outlives this.
    DemoCalls(FakeZorq& http, FakeZorqIM& im, const DemoWorld& world);

    FakeZorqCallRelay& relay() { return m_relay; }

private:
    FakeZorqCallRelay m_relay;
};

} // namespace fakezorq
