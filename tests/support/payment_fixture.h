/*
 * Extends StoreFixture with helpers for the payment tests. signedInWithChat builds a store with
 * short payment poll timings, signs in as demo, waits for the WebSocket and can then open a chat
 * through select. formLines turns a recorded request's form into sorted lines, so tests compare
 * forms whatever order their fields were written in. The path constants name the payment endpoints
 * that tests look for among the recorded requests.
 */
#pragma once

#include "services/store/conversation_store.h"
#include "services/store/payment_store.h"
#include "services/store/session_store.h"
#include "support/store_fixture.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

namespace kivo::test {

// The money sheets against the demo world: a signed-in store whose payment
// polls run every few milliseconds, with a chat open.
struct PaymentFixture : StoreFixture {
    static inline const QString kCreate = QStringLiteral("/myzorq/pcPay/create.zorq_x");
    static inline const QString kCreateBare = QStringLiteral("/myzorq/pcPay/create");
    static inline const QString kStatus = QStringLiteral("/myzorq/pcPay/status.zorq_x");
    static inline const QString kStatusBare = QStringLiteral("/myzorq/pcPay/status");
    static inline const QString kCancel = QStringLiteral("/myzorq/pcPay/cancel.zorq_x");
    // The demo chats as demo sees them.
    static constexpr qint64 kPrivateChat = 101;
    static constexpr qint64 kGroupChat = 102;
    static inline const QString kPrivateConversation = QStringLiteral("p:10001:10002");

    std::unique_ptr<AppState>
    signedInWithChat(std::optional<qint64> chat,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(30)) {
        // Each call builds a new store from StoreFixture's options, so the poll timings set below
        // apply only to this store.
        auto store = makeStore();
        store->payments()->setPayPollTimings(interval, 150);
        runTask(store->account()->login(QStringLiteral("demo"), QStringLiteral("demo123")));
        // The login's own outcome is not checked here. The store counts as signed in once its
        // WebSocket reports connected within 5 seconds, else the result is nullptr, which callers
        // must test for.
        if (!QTest::qWaitFor([&] { return store->wsConnected(); }, 5000)) return nullptr;
        // With no chat given the store comes back with no chat selected. A chat id that the list
        // lacks, or a selection that never takes, gives nullptr.
        if (chat && !select(*store, *chat)) return nullptr;
        return store;
    }

    static bool select(AppState& store, qint64 chat) {
        // The session list is searched by id. The wait below then confirms that the conversation
        // store has switched to that id, since selection may finish later.
        const auto row = store.sessions()->list()->find(chat);
        if (!row) return false;
        store.conversation()->selectSession(*row);
        return QTest::qWaitFor(
            [&] { return store.conversation()->selectedSessionIDValue() == chat; }, 5000);
    }

    // A request's form as sorted "name=value" lines.
    static QStringList formLines(const fakezorq::RecordedRequest& request) {
        QStringList lines;
        for (const auto& [name, value] : request.formItems())
            lines.append(name + u'=' + value);
        // Sorting removes the order of the fields, so a form of b=2 and a=1 gives "a=1", "b=2".
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

} // namespace kivo::test
