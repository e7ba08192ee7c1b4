#pragma once

// A local test server wired to the shared API client, for tests of the API
// catalogue's operations.

#include "fakezorq/fake_zorq.h"
#include "network/cookie_store.h"
#include "storage/user_defaults.h"
#include "support/json_literals.h"
#include "support/test_env.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>

namespace kivo::test {

// An operation under test, its result dropped.
using Call = std::function<QCoro::Task<>()>;

template <class F> Call call(F operation) {
    return [operation]() -> QCoro::Task<> { co_await operation(); };
}

class CatalogueFixture {
public:
    CatalogueFixture() { QVERIFY(m_server.start()); }

    // Fresh defaults and cookies, no routes, no recorded requests, and the
    // shared client pointed at the server. Unrouted paths answer
    // {"ok":true,"data":null}.
    void reset() {
        m_env.resetDefaults();
        CookieStore::shared().clear();
        m_server.clearRoutes();
        m_server.clearRequests();
        m_server.setDefaultReply(fakezorq::Reply::success());
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"), m_server.baseUrl().toString());
    }

    fakezorq::FakeZorq& server() { return m_server; }

    // Every request so far as "METHOD target[ body]".
    QList<QByteArray> sent() const {
        QList<QByteArray> lines;
        for (const auto& request : m_server.requests())
            lines.append(request.method + ' ' + request.target +
                         (request.body.isEmpty() ? QByteArray() : ' ' + request.body));
        return lines;
    }

    // Answers an API path ("/x/y.zorq_x") with a JSON body given as text.
    void answer(const QString& apiPath, const QByteArray& json) {
        m_server.setReply(QStringLiteral("/myzorq") + apiPath,
                          fakezorq::Reply::raw(200, json, "application/json;charset=UTF-8"));
    }
    // Answers an API path with the envelope {"ok":true,"data":<data>}.
    void answerData(const QString& apiPath, const QByteArray& data) {
        answer(apiPath, "{\"ok\":true,\"data\":" + data + '}');
    }
    // Fails the first call of an API path with an HTTP status.
    void failFirst(const QString& apiPath, int status = 500) {
        m_server.failNth(QStringLiteral("/myzorq") + apiPath, 1, status);
    }

private:
    TestEnvironment m_env;
    fakezorq::FakeZorq m_server;
};

} // namespace kivo::test

Q_DECLARE_METATYPE(kivo::test::Call)
