/*
 * Drives the QR login. refresh stops any poll, clears the session cookies, marks the flow busy and
 * starts a fetch tagged with a new fetch generation. A fetch that is still the newest when it
 * returns stores the uuid and payload and starts polling. Each poll is one checkOnce coroutine
 * tagged with the poll generation; applyCheck either rearms the single-shot timer for the next
 * check or ends polling by bumping the generation. A success then awaits completeQRLogin on the
 * account store.
 */
#include "views/login/qr_login_flow.h"

#include "services/store/account_store.h"
#include "util/api_error.h"

#include <QPointer>

namespace kivo {

QRLoginFlow::QRLoginFlow(AppState& state, QObject* parent, std::chrono::milliseconds pollInterval)
    : QObject(parent)
    , m_state(state) {
    // Single-shot: the next check is scheduled only after an answer has arrived (in applyCheck or
    // the failure branch), so checks are spaced by the interval after each reply, not at a fixed
    // rate.
    m_pollTimer.setSingleShot(true);
    m_pollTimer.setInterval(pollInterval);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        // A timeout that fires after stopPoll, or while there is no code, sends nothing.
        if (!m_polling || !m_uuid) return;
        [[maybe_unused]] auto task = checkOnce(m_pollGeneration, *m_uuid);
    });
}

QString QRLoginFlow::phaseText(QRCheckPhase phase) {
    switch (phase) {
    case QRCheckPhase::pending:
        return QStringLiteral("请使用手机 App 扫码登录");
    case QRCheckPhase::scanned:
        return QStringLiteral("已扫描，请在手机上确认");
    case QRCheckPhase::success:
        return QStringLiteral("登录成功，正在进入…");
    case QRCheckPhase::expired:
        return QStringLiteral("二维码已过期，请刷新");
    case QRCheckPhase::unknown:
        break;
    }
    // unknown, and any value the switch does not name, falls through to the waiting text.
    return QStringLiteral("等待扫码…");
}

QString QRLoginFlow::statusText() const {
    // An empty override counts as unset, so setOverride(QString()) brings back the phase text.
    if (m_statusOverride && !m_statusOverride->isEmpty()) return *m_statusOverride;
    return phaseText(m_phase);
}

void QRLoginFlow::setOverride(std::optional<QString> text) {
    m_statusOverride = std::move(text);
}

void QRLoginFlow::stopPoll() {
    // Bumping the generation makes every check still in flight stale: its reply compares unequal
    // and is dropped.
    ++m_pollGeneration;
    m_polling = false;
    m_pollTimer.stop();
}

void QRLoginFlow::startPoll() {
    // Stopping first drops the old poll's replies, and the first check goes out at once rather
    // than after one interval.
    if (!m_uuid) return;
    stopPoll();
    m_polling = true;
    [[maybe_unused]] auto task = checkOnce(m_pollGeneration, *m_uuid);
}

void QRLoginFlow::refresh() {
    stopPoll();
    m_state.account()->clearSessionCookies();
    m_busy = true;
    // The phase is reset so that an old expired or success verdict cannot show while the new code
    // loads.
    m_phase = QRCheckPhase::pending;
    setOverride(QStringLiteral("正在获取二维码…"));
    Q_EMIT changed();
    // Incrementing before the call gives this fetch the newest generation, so any earlier fetch
    // that returns later sees a mismatch.
    [[maybe_unused]] auto task = fetch(++m_fetchGeneration);
}

QCoro::Task<> QRLoginFlow::fetch(quint64 generation) {
    // The flow may be destroyed while the coroutine is suspended; self then reads null and nothing
    // is touched.
    QPointer<QRLoginFlow> self(this);
    std::optional<LoginQRCode> code;
    QString failure;
    try {
        code = co_await m_state.account()->fetchLoginQRCode();
    } catch (const std::exception& error) {
        // The error text is kept and handed to the store's error message if the fetch yields no
        // code.
        failure = errorText(error);
    }
    if (!self) co_return;
    // Only the newest fetch decides the code on screen.
    if (generation != m_fetchGeneration) {
        Q_EMIT staleReplyDropped();
        co_return;
    }
    m_busy = false;
    if (!code) {
        setOverride(QStringLiteral("获取失败，请刷新重试"));
        Q_EMIT changed();
        m_state.account()->setErrorMessage(failure);
        co_return;
    }
    m_uuid = code->uuid;
    m_payload = code->displayPayload();
    // Polling starts only with both a uuid and a non-empty payload; otherwise the flow stays idle,
    // because refresh has already stopped the old poll.
    if (m_uuid && !m_payload.isEmpty()) {
        setOverride(QStringLiteral("请使用手机 App 扫码登录"));
        startPoll();
    } else {
        setOverride(QStringLiteral("二维码数据无效，请刷新"));
    }
    Q_EMIT changed();
}

// uuid is taken by value so that the coroutine frame holds its own copy across the await.
QCoro::Task<> QRLoginFlow::checkOnce(quint64 generation, QString uuid) {
    QPointer<QRLoginFlow> self(this);
    std::optional<QRCheckResult> result;
    try {
        // A thrown error leaves result empty and is handled like a missing answer.
        result = co_await m_state.account()->checkLoginQRCode(uuid);
    } catch (const std::exception&) {
    }
    if (!self) co_return;
    // A poll that was stopped or replaced meanwhile writes nothing, not even
    // a failure.
    if (generation != m_pollGeneration || !m_polling) {
        Q_EMIT staleReplyDropped();
        co_return;
    }
    // A failed check keeps polling: it shows the checking text and rearms the timer.
    if (!result) {
        setOverride(QStringLiteral("检测登录状态中…"));
        Q_EMIT changed();
        m_pollTimer.start();
        co_return;
    }
    applyCheck(result->phase, result->message);
    if (m_phase != QRCheckPhase::success) co_return;
    // The screen may go while the store finishes; the store outlives it.
    co_await m_state.account()->completeQRLogin();
}

// scanned, pending and unknown rearm the timer. success and expired end polling by clearing the
// flag and bumping the generation, so any check still in flight is dropped. A server message
// replaces the default text, but for pending and unknown only a non-empty message does; otherwise
// the previous override, such as the scan prompt set after the fetch, stays.
void QRLoginFlow::applyCheck(const QRCheckPhase phase, const std::optional<QString>& message) {
    m_phase = phase;
    switch (phase) {
    case QRCheckPhase::scanned:
        setOverride(message ? *message : QStringLiteral("已扫码，请在手机上确认登录"));
        m_pollTimer.start();
        break;
    case QRCheckPhase::success:
        setOverride(message ? *message : QStringLiteral("登录成功，正在进入…"));
        m_polling = false;
        ++m_pollGeneration;
        break;
    case QRCheckPhase::expired:
        setOverride(message ? *message : QStringLiteral("二维码已过期，请刷新"));
        m_polling = false;
        ++m_pollGeneration;
        break;
    case QRCheckPhase::pending:
    case QRCheckPhase::unknown:
        if (message && !message->isEmpty()) setOverride(*message);
        m_pollTimer.start();
        break;
    }
    Q_EMIT changed();
}

} // namespace kivo
