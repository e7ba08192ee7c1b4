#pragma once

// The official accounts against the local test server's demo world: signed
// in as the demo user, pictures from the same server, and a fresh store of
// official accounts for each test.

#include "config/app_config.h"
#include "services/store/official_accounts_store.h"
#include "settings/user_defaults.h"
#include "support/store_fixture.h"

#include <memory>

namespace kivo::test {

struct OfficialAccountsFixture {
    StoreFixture f;
    std::unique_ptr<AppState> app;
    std::unique_ptr<OfficialAccountsStore> store;

    bool start() { return f.start(); }
    void signIn() {
        f.reset();
        app = f.signedIn();
        UserDefaults::setValue(AppConfig::kResTargetKey, f.http.baseUrl().toString());
        store = std::make_unique<OfficialAccountsStore>();
    }
    void tearDown() {
        store.reset();
        app.reset();
    }
};

} // namespace kivo::test
