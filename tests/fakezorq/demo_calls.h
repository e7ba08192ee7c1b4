#pragma once

#include "fakezorq/fake_zorq_call_relay.h"

namespace fakezorq {

class FakeZorq;
class FakeZorqIM;

// Calls between the demo world's two accounts: the call relay carries each
// side's call frames to the other, and the ICE-server request is answered
// with no servers, which is all two clients on one machine need.
class DemoCalls {
public:
    DemoCalls(FakeZorq& http, FakeZorqIM& im);

    FakeZorqCallRelay& relay() { return m_relay; }

private:
    FakeZorqCallRelay m_relay;
};

} // namespace fakezorq
