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

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <optional>

namespace kivo::test {

// The real store against the local test server's demo world, over loopback
// (HTTP and WebSocket), with a clock the test moves and short waits.
struct StoreFixture {
    TestEnvironment env;
    fakezorq::FakeZorq http;
    fakezorq::FakeZorqIM im;
    std::unique_ptr<fakezorq::DemoWorld> world;
    QDateTime clock = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    // The desktop services the stores get; none unless a test gives them.
    DesktopNotify* notify = nullptr;
    ScreenshotHelper* screenshots = nullptr;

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
        o.notify = notify;
        o.screenshots = screenshots;
        return o;
    }

    std::unique_ptr<AppState> makeStore() { return std::make_unique<AppState>(options()); }

    // A store signed in as the demo world's user.
    std::unique_ptr<AppState> signedIn() {
        auto store = makeStore();
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        return store;
    }

    // Reloads the signed-in demo user's settings as the server now reports
    // them: its usual answer with `fields` set over it.
    void reloadSettingsWith(AppState& store, const QJsonObject& fields) {
        const fakezorq::DemoWorld::Account demo = fakezorq::DemoWorld::demo();
        QJsonObject answer{{"id", demo.uid},
                           {"nick", demo.nick},
                           {"loginname", demo.loginname},
                           {"sign", QStringLiteral("你好，Kivo")},
                           {"searchflag", 1},
                           {"fdvalidtype", 1}};
        for (auto it = fields.begin(); it != fields.end(); ++it)
            answer.insert(it.key(), it.value());
        const QString path = QStringLiteral("/myzorq/user/curr");
        http.replyNth(path, http.callCount(path) + 1, fakezorq::Reply::success(answer));
        runTask(store.account()->refreshUserSettings(true));
    }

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

// A feed page as the server answers it: {"list": rows}, with "hasMore" when
// given and the keys of `extra` (a moments cover, say).
inline fakezorq::Reply feedPage(const QJsonArray& rows, std::optional<bool> hasMore = {},
                                const QJsonObject& extra = {}) {
    QJsonObject data = extra;
    data.insert(QStringLiteral("list"), rows);
    if (hasMore) data.insert(QStringLiteral("hasMore"), *hasMore);
    return fakezorq::Reply::success(data);
}

// A chat-list row as the server sends it, with its order fields.
inline QJsonObject sessionRowJson(qint64 id, const char* sendtime,
                                  std::optional<int> topflag = {}) {
    QJsonObject o{{"chatlinkid", id}, {"name", QStringLiteral("会话%1").arg(id)}};
    if (sendtime) o.insert(QStringLiteral("sendtime"), QString::fromLatin1(sendtime));
    if (topflag) o.insert(QStringLiteral("topflag"), *topflag);
    return o;
}

// The ids of a list model's rows, top down.
template <class Model> QList<qint64> listedIds(const Model* model) {
    QList<qint64> out;
    for (int row = 0; row < model->count(); ++row)
        out << model->at(row).id;
    return out;
}

} // namespace kivo::test
