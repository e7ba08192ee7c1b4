#include "fakezorq/demo_server.h"

namespace fakezorq {

DemoServer::DemoServer(Log log)
    : m_log(std::move(log)) {
    QObject::connect(&m_http, &FakeZorq::unrouted, &m_http, [this](const RecordedRequest& request) {
        if (m_log)
            m_log(QStringLiteral("no route: ") + QString::fromLatin1(request.method) + u' ' +
                  QString::fromUtf8(request.path));
    });
}

bool DemoServer::start(quint16 httpPort, quint16 imPort) {
    if (!m_http.start(httpPort) || !m_im.start(imPort)) return false;
    // The world's routes name the IM port, so both servers listen first.
    m_world = std::make_unique<DemoWorld>(m_http, m_im);
    m_world->install();
    m_calls = std::make_unique<DemoCalls>(m_http, m_im, *m_world);
    return true;
}

} // namespace fakezorq
