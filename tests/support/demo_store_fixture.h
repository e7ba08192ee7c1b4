#pragma once

#include "fakezorq/demo_world.h"
#include "fakezorq/fake_zorq.h"
#include "fakezorq/fake_zorq_ws.h"
#include "network/cookie_store.h"
#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "settings/user_defaults.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QSignalSpy>

#include <chrono>
#include <memory>

namespace kivo::test {

// The store of a view test against the local server's demo world: a
// private profile, the HTTP and IM servers on loopback, and a real AppState
// pointed at them. makeStore() runs bootstrap (no saved session: it ends
// logged out); loginAs() signs an account in.
struct DemoStoreFixture {
    TestEnvironment env;
    fakezorq::FakeZorq http;
    fakezorq::FakeZorqIM im;
    std::unique_ptr<fakezorq::DemoWorld> world;

    bool start() {
        if (!http.start() || !im.start()) return false;
        world = std::make_unique<fakezorq::DemoWorld>(http, im);
        world->install();
        return true;
    }

    std::unique_ptr<AppState> makeStore(std::chrono::milliseconds toastDuration = {}) {
        env.resetDefaults();
        CookieStore::shared().clear();
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), http.baseUrl().toString());
        AppStateOptions options;
        options.installAuthExpiredHandler = false;
        if (toastDuration.count() > 0) options.timings.toastDuration = toastDuration;
        return std::make_unique<AppState>(options);
    }

    static bool waitForBootstrap(AppState& store) {
        return QTest::qWaitFor([&] { return !store.account()->isBootstrapping(); }, 10000);
    }

    static bool loginAs(AppState& store, const fakezorq::DemoWorld::Account& account) {
        runTask(store.account()->login(account.loginname, account.password));
        return QTest::qWaitFor([&] { return store.account()->isLoggedIn(); }, 10000);
    }
};

} // namespace kivo::test
