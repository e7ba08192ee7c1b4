#pragma once

#include "config/path_suffix.h"
#include "fakezorq/fake_zorq.h"
#include "network/cookie_store.h"
#include "settings/user_defaults.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "util/api_error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kivo::test {

// The local server and a private defaults store for tests of API operations
// that go through the shared client. reset() before each test: fresh
// defaults pointing the client at the server, no session, no routes.
struct APIFixture {
    TestEnvironment env;
    fakezorq::FakeZorq server;

    bool start() { return server.start(); }

    void reset() {
        env.resetDefaults();
        CookieStore::shared().clear();
        server.clearRoutes();
        server.clearRequests();
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), server.baseUrl().toString());
    }

    // The path as the server sees it, for routes: "/myzorq" + path, with the
    // suffix when asked.
    static QString route(const QString& path, PathSuffix suffix = PathSuffix::none) {
        return QStringLiteral("/myzorq") + path +
               (suffix == PathSuffix::zorq ? QStringLiteral(".zorq_x") : "");
    }

    // Every request so far as "METHOD target[ body]".
    QList<QByteArray> sent() const {
        QList<QByteArray> lines;
        for (const auto& request : server.requests())
            lines.append(request.method + ' ' + request.target +
                         (request.body.isEmpty() ? QByteArray() : " " + request.body));
        return lines;
    }
};

// The text of the APIError a task threw; "<no APIError>" when it threw none.
template <class T> QString apiErrorText(const TaskOutcome<T>& outcome) {
    const auto error = outcome.template errorAs<APIError>();
    return error ? error->text() : QStringLiteral("<no APIError>");
}

// The kind of the APIError a task threw, when it threw one.
template <class T> std::optional<APIError::Kind> apiErrorKind(const TaskOutcome<T>& outcome) {
    const auto error = outcome.template errorAs<APIError>();
    if (!error) return {};
    return error->kind();
}

} // namespace kivo::test
