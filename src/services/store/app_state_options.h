#pragma once

#include "network/im_socket_client.h"

#include <QDateTime>

#include <chrono>
#include <functional>

namespace kivo {

class DesktopNotify;
class ScreenshotHelper;
class TranslateService;

// The store's sense of "now" for its throttles (the 300 s list reload, the
// 600 s settings reload). Tests move it instead of waiting.
using StoreClock = std::function<QDateTime()>;

// The store's own waits. Tests shorten them; the defaults are the product's.
struct AppStateTimings {
    // An unanswered history request is retried (or given up) after this.
    std::chrono::milliseconds historyTimeout{8000};
    // A toast disappears this long after it was last shown.
    std::chrono::milliseconds toastDuration{2000};
    // The pause between the tries of the QR-code login's user check.
    std::chrono::milliseconds qrLoginRetryDelay{500};
    // Changes of the session list within this time are written to the
    // session cache together.
    std::chrono::milliseconds sessionCacheWriteDelay{500};
    // A burn-after-reading message is acknowledged this long after it was
    // shown.
    std::chrono::milliseconds burnAckDelay{450};
};

struct AppStateOptions {
    // Empty: the wall clock.
    StoreClock clock;
    AppStateTimings timings;
    IMSocketTimings imTimings;
    // The program starts bootstrap from the constructor; tests and benchmarks
    // that drive the store by hand turn it off.
    bool startBootstrap = true;
    // Installs the store as the shared HTTP client's expired-login handler.
    bool installAuthExpiredHandler = true;
    // The message translator; the shared service when null.
    TranslateService* translator = nullptr;
    // The desktop services the app made over its back-ends; they outlive the
    // store. Without them (tests that do not look) incoming messages are
    // announced by nothing and a screenshot ends as if cancelled.
    DesktopNotify* notify = nullptr;
    ScreenshotHelper* screenshots = nullptr;
};

} // namespace kivo
