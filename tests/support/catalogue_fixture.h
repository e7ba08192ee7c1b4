#pragma once

// The API fixture with what the table-driven catalogue tests add: operations
// as table values, answers written as JSON text, and first-call failures.

#include "support/api_fixture.h"
#include "support/json_literals.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <functional>

namespace kivo::test {

// An operation under test, its result dropped.
using Call = std::function<QCoro::Task<>()>;

} // namespace kivo::test

// Declared before anything below names the type in a table: a declaration
// after the first use does not compile where the use is instantiated first
// (an optimised build through the precompiled header).
Q_DECLARE_METATYPE(kivo::test::Call)

namespace kivo::test {

template <class F> Call call(F operation) {
    return [operation]() -> QCoro::Task<> { co_await operation(); };
}

// Rows of a feed page as JSON text, [{"id":n<fields>},...], one for each id
// in order; `fields` (",\"key\":value...") goes into every row.
inline QByteArray idRows(const QList<int>& ids, const QByteArray& fields = {}) {
    QByteArray rows;
    for (const int id : ids)
        rows += QByteArray(rows.isEmpty() ? "" : ",") + "{\"id\":" + QByteArray::number(id) +
                fields + '}';
    return '[' + rows + ']';
}

// The ids 1 to count; when repeatAt (1-based) is given, that place holds id 1
// again.
inline QList<int> idRange(int count, int repeatAt = -1) {
    QList<int> ids;
    for (int i = 1; i <= count; ++i)
        ids.append(i == repeatAt ? 1 : i);
    return ids;
}

struct CatalogueFixture : APIFixture {
    CatalogueFixture() { QVERIFY(start()); }

    // As APIFixture::reset; unrouted paths then answer {"ok":true,"data":null}.
    void reset() {
        APIFixture::reset();
        server.setDefaultReply(fakezorq::Reply::success());
    }

    // Answers an API path ("/x/y.zorq_x") with a JSON body given as text.
    void answer(const QString& apiPath, const QByteArray& json) {
        server.setReply(route(apiPath),
                        fakezorq::Reply::raw(200, json, "application/json;charset=UTF-8"));
    }
    // Answers an API path with the envelope {"ok":true,"data":<data>}.
    void answerData(const QString& apiPath, const QByteArray& data) {
        answer(apiPath, "{\"ok\":true,\"data\":" + data + '}');
    }
    // Fails the first call of an API path with an HTTP status.
    void failFirst(const QString& apiPath, int status = 500) {
        server.failNth(route(apiPath), 1, status);
    }

    // The one table of sent requests: the operation, the API path whose first
    // call answers HTTP 500 (empty: none), every request sent as
    // "METHOD target[ body]" in order, and whether the operation succeeds.
    static void addRequestColumns() {
        QTest::addColumn<Call>("operation");
        QTest::addColumn<QString>("failedPath");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::addColumn<bool>("succeeds");
    }
    // Runs the current row of that table.
    void checkRequests() {
        QFETCH(Call, operation);
        QFETCH(QString, failedPath);
        QFETCH(QList<QByteArray>, expected);
        QFETCH(bool, succeeds);
        if (!failedPath.isEmpty()) failFirst(failedPath);
        const auto outcome = runTask(operation());
        QCOMPARE(outcome.value.has_value(), succeeds);
        QCOMPARE(sent(), expected);
    }
};

} // namespace kivo::test
