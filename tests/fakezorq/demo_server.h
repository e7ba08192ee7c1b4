#pragma once

#include "fakezorq/demo_calls.h"
#include "fakezorq/demo_world.h"
#include "fakezorq/fake_zorq.h"
#include "fakezorq/fake_zorq_ws.h"

#include <QString>

#include <functional>
#include <memory>

namespace fakezorq {

// The local test server as kivo-fakezorq runs it for trying the client: the
// HTTP API and the IM sockets with the demo world's routes and its calls. Only the world's
// routes answer; any other path gets a 404 and a line in the log, so that a
// route the client needs and the world lacks shows at once.
class DemoServer {
public:
    using Log = std::function<void(const QString& line)>;

    explicit DemoServer(Log log);

    // Listens on the ports (0: any); false when either cannot listen.
    bool start(quint16 httpPort = 0, quint16 imPort = 0);

    FakeZorq& http() { return m_http; }
    FakeZorqIM& im() { return m_im; }
    DemoWorld& world() { return *m_world; }
    DemoCalls& calls() { return *m_calls; }

private:
    Log m_log;
    FakeZorq m_http;
    FakeZorqIM m_im;
    std::unique_ptr<DemoWorld> m_world;
    std::unique_ptr<DemoCalls> m_calls;
};

} // namespace fakezorq
