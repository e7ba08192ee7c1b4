#pragma once

#include "fakezorq/demo_world.h"
#include "fakezorq/fake_zorq.h"
#include "fakezorq/fake_zorq_ws.h"
#include "network/cookie_store.h"
#include "services/store/app_state.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QJsonDocument>

#include <memory>

namespace kivo::test {

// The real store against the local test server's demo world, over loopback
// (HTTP and WebSocket), with a clock the test moves and short waits.
struct StoreFixture {
    TestEnvironment env;
    fakezorq::FakeZorq http;
    fakezorq::FakeZorqIM im;
    std::unique_ptr<fakezorq::DemoWorld> world;
    QDateTime clock = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

    bool start() {
        if (!http.start() || !im.start()) return false;
        world = std::make_unique<fakezorq::DemoWorld>(http, im);
        return true;
    }

    // Fresh defaults pointing at the server, no session, the world's routes.
    void reset() {
        env.resetDefaults();
        CookieStore::shared().clear();
        http.clearRoutes();
        http.clearRequests();
        im.setHandshake(fakezorq::FakeZorqIM::Handshake::AtOnce);
        world = std::make_unique<fakezorq::DemoWorld>(http, im);
        world->install();
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), http.baseUrl().toString());
    }

    AppStateOptions options() {
        AppStateOptions o;
        o.clock = [this] { return clock; };
        o.timings.historyTimeout = std::chrono::milliseconds(150);
        o.timings.toastDuration = std::chrono::milliseconds(150);
        o.timings.qrLoginRetryDelay = std::chrono::milliseconds(10);
        o.timings.sessionCacheWriteDelay = std::chrono::milliseconds(10);
        o.imTimings.heartbeat = std::chrono::milliseconds(60000);
        o.imTimings.reconnectDelay = std::chrono::milliseconds(50);
        o.startBootstrap = false;
        return o;
    }

    std::unique_ptr<AppState> makeStore() { return std::make_unique<AppState>(options()); }

    // The paths of the HTTP requests so far, without "/myzorq".
    QStringList paths() const {
        QStringList out;
        for (const auto& request : http.requests())
            out << QString::fromUtf8(request.path).remove(QStringLiteral("/myzorq"));
        return out;
    }

    // The frames the client sent on the newest socket, as "code body".
    QStringList sentFrames(bool withoutHeartbeats = true) const {
        QStringList out;
        for (const auto& frame : im.frames()) {
            const int code = frame.code();
            if (withoutHeartbeats && (code == 1 || code == 599)) continue;
            out << QString::number(code) + u' ' + QString::fromUtf8(frame.bytes.mid(5));
        }
        return out;
    }

    QList<int> sentCodes() const {
        QList<int> out;
        for (const auto& frame : im.frames())
            if (frame.code() != 1 && frame.code() != 599) out << frame.code();
        return out;
    }
};

} // namespace kivo::test
