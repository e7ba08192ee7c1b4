#pragma once

#include "platform/fake_file_revealer.h"
#include "services/store/account_store.h"
#include "services/store/navigation.h"
#include "services/store/session_store.h"
#include "services/store/settings_store.h"
#include "support/demo_store_fixture.h"

#include <QTest>

#include <memory>

namespace kivo::test {

// A settings test's world: the demo server, a real store signed in as
// "demo" and the settings' store beside it.
struct SettingsFixture {
    DemoStoreFixture demo;
    FakeFileRevealer revealer;
    std::unique_ptr<AppState> state;
    std::unique_ptr<SettingsStore> settings;

    bool start() { return demo.start(); }

    // A fresh world, profile and store, signed in, with the settings
    // fetched once. The world is new so that a changed password or nick of
    // one test never reaches the next.
    bool signIn() {
        settings.reset();
        state.reset();
        // Faults a test scripted for the Nth call would fire again once the
        // counts start over.
        demo.http.clearRoutes();
        demo.http.clearRequests();
        demo.world = std::make_unique<fakezorq::DemoWorld>(demo.http, demo.im);
        demo.world->install();
        state = demo.makeStore(std::chrono::milliseconds(400));
        // Pictures (the avatar after an upload) come from the test server too.
        UserDefaults::setValue(QStringLiteral("kivo.resTarget"), demo.http.baseUrl().toString());
        if (!DemoStoreFixture::waitForBootstrap(*state)) return false;
        if (!DemoStoreFixture::loginAs(*state, fakezorq::DemoWorld::demo())) return false;
        settings = std::make_unique<SettingsStore>(*state->account(), *state->sessions(),
                                                   *state->navigation(), revealer);
        demo.http.clearRequests();
        return true;
    }

    void reset() {
        settings.reset();
        state.reset();
    }

    fakezorq::DemoSettings::State& server() {
        return demo.world->settings().state(fakezorq::DemoWorld::demo().uid);
    }

    static QString api(const char* path) {
        return QStringLiteral("/myzorq") + QLatin1StringView(path);
    }
    int calls(const char* path) { return demo.http.callCount(api(path)); }
    // The paths asked for, in order, among those given.
    QStringList order(const QStringList& paths) {
        QStringList seen;
        for (const fakezorq::RecordedRequest& request : demo.http.requests()) {
            const QString path = QString::fromLatin1(request.path);
            if (paths.contains(path)) seen << path;
        }
        return seen;
    }
    QString lastParam(const char* path, const QString& name) {
        const auto requests = demo.http.requests(api(path));
        return requests.isEmpty() ? QString() : requests.last().param(name);
    }
};

} // namespace kivo::test
