#pragma once

#include "services/mini_programs/mini_runtime_types.h"

#include <QObject>

#include <memory>

namespace kivo {

class MiniBridge;
class MiniPage;

// One run of a mini program: its page and the bridge answering the page,
// made together when the program's window opens and dropped together when
// it closes or the program is entered again. The page comes from the web
// engine's module, through the window that opens the program.
class MiniRuntime : public QObject {
    Q_OBJECT
public:
    MiniRuntime(MiniRuntimeLaunch launch, std::unique_ptr<MiniPage> page,
                MiniRuntimeEnvironment environment, MiniBridgeHost& host,
                QObject* parent = nullptr);
    // The bridge goes first, so that no answer reaches a page being torn
    // down.
    ~MiniRuntime() override;

    const MiniRuntimeLaunch& launch() const { return m_launch; }
    MiniPage& page() { return *m_page; }
    MiniBridge& bridge() { return *m_bridge; }

    // Loads the launch's page, or the package's start page.
    void start();

private:
    MiniRuntimeLaunch m_launch;
    MiniPage* m_page = nullptr;
    MiniBridge* m_bridge = nullptr;
};

} // namespace kivo
