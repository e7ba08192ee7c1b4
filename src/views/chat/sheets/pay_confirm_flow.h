#pragma once

// The flow a sending sheet runs for a phone-confirmed payment, apart from
// its widgets: create the pending order, poll its status until the phone
// decides or the polls run out, and cancel it on "返回" or "取消支付". Each
// sheet owns one flow.

#include "models/money/pay_create_request.h"
#include "models/money/pay_local_confirm.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace kivo {

class PaymentStore;

class PayConfirmFlow : public QObject {
    Q_OBJECT
public:
    enum class Step { form, confirm };

    explicit PayConfirmFlow(PaymentStore& store, QObject* parent = nullptr);

    bool sending() const { return m_sending; }
    const std::optional<QString>& localError() const { return m_localError; }
    const QString& waitStatus() const { return m_waitStatus; }
    Step step() const { return m_step; }
    const std::optional<PayLocalConfirm::Session>& confirmSession() const {
        return m_confirmSession;
    }
    const std::optional<qint64>& pendingId() const { return m_pendingId; }
    // Whether a polling task is running now.
    bool polling() const { return m_polling; }
    // The form shows the pane when this holds.
    bool showsPane() const { return m_step == Step::confirm && m_confirmSession.has_value(); }

    // The store's interval and limit unless a test sets its own.
    void setPollTimings(std::chrono::milliseconds interval, int limit);

    // A form check's verdict (none clears the line).
    void setLocalError(std::optional<QString> text);

    // The create exchange: `shown` is what the pane will show, its id left
    // out. Does nothing while a create is in flight.
    QCoro::Task<> submit(PayCreateRequest request, PayLocalConfirm::Session shown);
    // (Re)starts polling the pending order; the first status request goes
    // out one interval from now.
    void startPolling();
    // Stops waiting, cancels the pending order on the server (nothing
    // waits for that) and shows the form again, inputs intact.
    void cancelPendingAndBack();
    // The sheet went away: polling ends and later answers are dropped. No
    // cancel is sent, so the order stays pending on the server.
    void stop();

Q_SIGNALS:
    // Any state above changed.
    void changed();
    // The phone confirmed: the sheet closes.
    void paid();

private:
    QCoro::Task<> poll(qint64 pendingId, quint64 generation);
    bool current(quint64 generation) const { return !m_stopped && m_generation == generation; }
    void applyStatus(qint64 status, const std::optional<QString>& failMsg, bool& ended);

    PaymentStore& m_store;
    std::chrono::milliseconds m_pollInterval;
    int m_pollLimit;

    bool m_sending = false;
    std::optional<QString> m_localError;
    QString m_waitStatus = QStringLiteral("请在手机上确认并输入支付密码");
    Step m_step = Step::form;
    std::optional<PayLocalConfirm::Session> m_confirmSession;
    std::optional<qint64> m_pendingId;
    // A new start, "返回" and closing each end the polling task by moving
    // the generation on; the task checks it around every wait.
    quint64 m_generation = 0;
    bool m_polling = false;
    bool m_stopped = false;
};

} // namespace kivo
