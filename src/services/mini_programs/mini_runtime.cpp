/*
 * Builds one program run from a launch and an engine page, gives the page its load timeout and a
 * bridge over it, and starts loading on request.
 */
#include "services/mini_programs/mini_runtime.h"

#include "services/mini_programs/mini_bridge.h"
#include "services/mini_programs/mini_page.h"

namespace kivo {

MiniRuntime::MiniRuntime(MiniRuntimeLaunch launch, std::unique_ptr<MiniPage> page,
                         MiniRuntimeEnvironment environment, MiniBridgeHost& host, QObject* parent)
    : QObject(parent)
    , m_launch(std::move(launch)) {
    // Taken out of the unique_ptr and parented to the runtime; the destructor deletes it
    // explicitly, after the bridge.
    m_page = page.release();
    m_page->setParent(this);
    m_page->setLoadTimeout(environment.pageLoadTimeout);
    m_bridge = new MiniBridge(*m_page, m_launch.app, std::move(environment), host, this);
}

MiniRuntime::~MiniRuntime() {
    delete m_bridge;
    m_bridge = nullptr;
    delete m_page;
    m_page = nullptr;
}

void MiniRuntime::start() {
    // The returned task is not awaited; a page that fails to resolve simply loads nothing.
    m_page->loadPage(m_launch.pagePath.value_or(QString()));
}

} // namespace kivo
