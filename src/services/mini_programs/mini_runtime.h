#pragma once

#include "services/mini_programs/mini_runtime_types.h"

#include <QObject>

namespace kivo {

class MiniBridge;
class MiniWebPage;

// One run of a mini program: its page and the bridge answering the page,
// made together when the program's window opens and dropped together when
// it closes or the program is entered again.
class MiniRuntime : public QObject {
    Q_OBJECT
public:
    MiniRuntime(MiniRuntimeLaunch launch, MiniRuntimeEnvironment environment, MiniBridgeHost& host,
                QObject* parent = nullptr);
    // The bridge goes first, so that no answer reaches a page being torn
    // down.
    ~MiniRuntime() override;

    const MiniRuntimeLaunch& launch() const { return m_launch; }
    MiniWebPage& page() { return *m_page; }
    MiniBridge& bridge() { return *m_bridge; }

    // Loads the launch's page, or the package's start page.
    void start();

private:
    MiniRuntimeLaunch m_launch;
    MiniWebPage* m_page = nullptr;
    MiniBridge* m_bridge = nullptr;
};

} // namespace kivo
