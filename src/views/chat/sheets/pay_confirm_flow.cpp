/*
 * Runs a two-step payment: submit creates the payment in the store, then switches to the confirm
 * step and polls the payment's status until it ends, the try limit runs out, or the flow is sent
 * back or stopped. startPolling, cancelPendingAndBack and stop each bump a generation counter, and
 * each poll loop carries the generation it started with and checks it through current. stop also
 * marks the flow stopped, after which submit does nothing and late answers are dropped. Interval
 * and limit start from the store's values and can be replaced.
 */
#include "views/chat/sheets/pay_confirm_flow.h"

#include "services/store/payment_store.h"
#include "util/api_error.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <utility>

namespace kivo {

namespace {
const QString kNotified = QStringLiteral("已通知手机，请在手机上确认");
const QString kWaiting = QStringLiteral("等待手机确认…");
const QString kTimedOut = QStringLiteral("等待超时，请重试");
} // namespace

PayConfirmFlow::PayConfirmFlow(PaymentStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_pollInterval(store.payPollInterval())
    , m_pollLimit(store.payPollLimit()) {
}

// The loop reads both values on every round, so new timings also reach a loop already running.
void PayConfirmFlow::setPollTimings(std::chrono::milliseconds interval, int limit) {
    m_pollInterval = interval;
    m_pollLimit = limit;
}

void PayConfirmFlow::setLocalError(std::optional<QString> text) {
    m_localError = std::move(text);
    Q_EMIT changed();
}

QCoro::Task<> PayConfirmFlow::submit(PayCreateRequest request, PayLocalConfirm::Session shown) {
    // Refuses a second submit while one is in flight and any submit after stop.
    if (m_sending || m_stopped) co_return;
    m_localError.reset();
    m_sending = true;
    Q_EMIT changed();

    const QPointer<PayConfirmFlow> self(this);
    std::optional<qint64> id;
    QString failure;
    try {
        QCoro::Task<qint64> creating = m_store.createPayment(std::move(request));
        id = co_await creating;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // A sheet that closed meanwhile shows nothing more.
    if (!self || self->m_stopped) co_return;
    self->m_sending = false;
    // A failed create keeps the form step and shows the error there.
    if (!id) {
        self->m_localError = failure;
        Q_EMIT self->changed();
        co_return;
    }
    self->m_pendingId = id;
    // The session gets the pending id before it is stored, so the confirm step knows which payment
    // it shows.
    shown.pendingId = id;
    self->m_confirmSession = std::move(shown);
    self->m_waitStatus = kNotified;
    self->m_step = Step::confirm;
    Q_EMIT self->changed();
    self->startPolling();
}

void PayConfirmFlow::startPolling() {
    // Bumped before the checks, so an older loop ends even when no new loop starts.
    ++m_generation;
    m_polling = false;
    if (!m_pendingId || m_stopped) return;
    m_polling = true;
    [[maybe_unused]] auto task = poll(*m_pendingId, m_generation);
}

void PayConfirmFlow::cancelPendingAndBack() {
    ++m_generation;
    m_polling = false;
    // The cancel request is not awaited; clearing the id makes a later startPolling do nothing
    // until the next successful submit.
    if (m_pendingId) m_store.cancelPayment(*m_pendingId);
    m_pendingId.reset();
    m_step = Step::form;
    m_localError.reset();
    Q_EMIT changed();
}

// Emits nothing and cannot be undone: the flow stays stopped.
void PayConfirmFlow::stop() {
    ++m_generation;
    m_polling = false;
    m_stopped = true;
}

// Status 1 succeeds; 2, 3 and 4 end with an error, where the server's message replaces the default
// for 2 and 4 only; any other value, e.g. 0, keeps waiting with ended false.
void PayConfirmFlow::applyStatus(qint64 status, const std::optional<QString>& failMsg,
                                 bool& ended) {
    ended = true;
    switch (status) {
    case 1:
        m_waitStatus = QStringLiteral("支付成功");
        break;
    case 2:
        m_localError = failMsg.value_or(QStringLiteral("已取消/拒绝"));
        m_waitStatus = QStringLiteral("未完成支付");
        break;
    case 3:
        m_localError = QStringLiteral("确认已超时");
        m_waitStatus = QStringLiteral("已过期");
        break;
    case 4:
        m_localError = failMsg.value_or(QStringLiteral("支付失败"));
        m_waitStatus = QStringLiteral("支付失败");
        break;
    default:
        m_waitStatus = kWaiting;
        ended = false;
        break;
    }
}

QCoro::Task<> PayConfirmFlow::poll(qint64 pendingId, quint64 generation) {
    const QPointer<PayConfirmFlow> self(this);
    const QPointer<PaymentStore> store(&m_store);
    // Counts every request, answered or failed; e.g. with a limit of 3, three requests without an
    // ending status lead to the timeout message.
    int calls = 0;
    for (;;) {
        // The wait comes before each request, so the first status request goes out one interval
        // after polling starts.
        if (!self || !self->current(generation)) co_return;
        {
            QTimer wait;
            wait.setSingleShot(true);
            wait.start(self->m_pollInterval);
            co_await wait;
        }
        // The store is guarded too, since the loop can outlive it.
        if (!self || !self->current(generation) || !store) co_return;
        std::optional<PcPayStatus> answer;
        try {
            QCoro::Task<PcPayStatus> asking = store->paymentStatus(pendingId);
            answer = co_await asking;
        } catch (const std::exception&) {
            // A failed poll is silent; it only uses up a try.
        }
        // An answer already in flight when "返回" was pressed still counts;
        // one that arrives after the sheet closed does not.
        if (!self || self->m_stopped) co_return;
        if (answer) {
            bool ended = false;
            self->applyStatus(answer->status, answer->failMsg, ended);
            if (ended) {
                // A stale loop may still end the payment but must not clear the polling flag of a
                // newer loop.
                if (self->m_generation == generation) self->m_polling = false;
                Q_EMIT self->changed();
                if (answer->status == 1) Q_EMIT self->paid();
                co_return;
            }
            Q_EMIT self->changed();
        }
        // Reached both after a waiting answer and after a failed request, so each round uses up
        // one try.
        if (++calls >= self->m_pollLimit) {
            self->m_localError = kTimedOut;
            if (self->m_generation == generation) self->m_polling = false;
            Q_EMIT self->changed();
            co_return;
        }
    }
}

} // namespace kivo
