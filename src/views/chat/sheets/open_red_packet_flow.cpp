/*
 * Drives the phases of opening a red packet. loadStatus starts it: a message without packet info
 * or serial number fails at once, the user's own packet goes straight to the detail, and any other
 * packet asks the store for its status, which applyStatus maps to a phase. openPacket grabs the
 * packet from the sealed phase, keeps the spinner up for a minimum time on success, and sorts
 * failure messages into phases by keywords. openDetail and prefetchDetail load the claim list, and
 * back returns to the phase remembered when the detail opened. Each state change is announced
 * through changed.
 */
#include "views/chat/sheets/open_red_packet_flow.h"

#include "services/store/payment_store.h"
#include "util/api_error.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

namespace kivo {

namespace {

const QString kBadPacket = QStringLiteral("红包信息无效");
const QString kDefaultBlessing = QStringLiteral("恭喜发财，大吉大利");

// Plain substring search over the words in order; true on the first hit, false for no match or an
// empty list.
bool containsAny(const QString& text, std::initializer_list<const char16_t*> words) {
    for (const char16_t* word : words)
        if (text.contains(QStringView(word))) return true;
    return false;
}

// Counts milliseconds from the first call, not from any calendar time; only differences between
// two readings are meaningful, which is how openPacket uses it.
qint64 steadyNow() {
    static QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

} // namespace

OpenRedPacketFlow::OpenRedPacketFlow(PaymentStore& store, ChatMessage message, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_message(std::move(message)) {
}

// An injected clock, when set, replaces the steady one.
qint64 OpenRedPacketFlow::now() const {
    return m_clock ? m_clock() : steadyNow();
}

void OpenRedPacketFlow::setPhase(Phase phase) {
    m_phase = phase;
    Q_EMIT changed();
}

bool OpenRedPacketFlow::isMine() const {
    const std::optional<qint64> me = m_store.currentUserId();
    // The message's uid is preferred and f is used only when uid is absent.
    const std::optional<qint64> sender = m_message.uid ? m_message.uid : m_message.f;
    return me && sender && *me == *sender;
}

QString OpenRedPacketFlow::senderName() const {
    if (m_detail && !m_detail->senderNick.isEmpty()) return m_detail->senderNick;
    // A nick of only spaces trims to empty and falls back to "好友".
    const QString nick = m_message.nick.value_or(QString()).trimmed();
    return nick.isEmpty() ? QStringLiteral("好友") : nick;
}

QString OpenRedPacketFlow::blessing() const {
    if (m_detail && !m_detail->remark.isEmpty()) return m_detail->remark;
    const std::optional<MsgRedPacketInfo> packet = m_message.redPacketInfo();
    if (packet && !packet->text.isEmpty()) return packet->text;
    return kDefaultBlessing;
}

bool OpenRedPacketFlow::lucky() const {
    // Once a detail is loaded its mode decides, even when the message says otherwise; only mode 2
    // counts as lucky.
    if (m_detail) return m_detail->mode == 2;
    const std::optional<MsgRedPacketInfo> packet = m_message.redPacketInfo();
    return packet && packet->mode == 2;
}

std::optional<QString> OpenRedPacketFlow::senderAvatar() const {
    // An empty detail avatar falls back to the message's, which may itself be absent.
    if (m_detail && m_detail->senderAvatar && !m_detail->senderAvatar->isEmpty())
        return m_detail->senderAvatar;
    return m_message.avatar;
}

QCoro::Task<> OpenRedPacketFlow::loadStatus() {
    const std::optional<MsgRedPacketInfo> packet = m_message.redPacketInfo();
    if (!packet || packet->serialnumber.isEmpty()) {
        m_errorText = kBadPacket;
        setPhase(Phase::failed);
        co_return;
    }
    if (isMine()) {
        // The sender's own packet skips the status call; sealed becomes the phase "返回" leads back
        // to.
        co_await openDetail(Phase::sealed);
        co_return;
    }
    const QPointer<OpenRedPacketFlow> self(this);
    std::optional<RedPacketStatusInfo> status;
    try {
        QCoro::Task<RedPacketStatusInfo> asking = m_store.redPacketStatus(packet->serialnumber);
        status = co_await asking;
    } catch (const std::exception&) {
        // Not reported: the user may still try to open the packet.
    }
    // The flow may have been deleted while waiting; nothing after this may touch it.
    if (!self) co_return;
    // Without a status the packet shows as sealed, so a failed query never blocks an open attempt.
    if (status)
        self->applyStatus(*status);
    else
        self->setPhase(Phase::sealed);
}

void OpenRedPacketFlow::applyStatus(const RedPacketStatusInfo& status) {
    // openFlag 2 ends the flow here, before the grab and red statuses are read.
    if (status.openFlag == 2) {
        m_errorText = QStringLiteral("请先开通钱包后再领取");
        setPhase(Phase::failed);
        return;
    }
    // Compared after upper-casing, so "success" and "Success" also count as already got.
    if (status.grabStatus.toUpper() == u"SUCCESS") {
        // The amount may be missing; prefetchDetail then fills it from the claim list.
        m_amountFen = status.grabAmountFen.value_or(0);
        setPhase(Phase::alreadyGot);
        Q_EMIT openedMotion();
        [[maybe_unused]] auto task = prefetchDetail();
        return;
    }
    // Any value other than these two, including an empty one, leaves the packet sealed and
    // openable.
    const QString red = status.redStatus.toUpper();
    if (red == u"TIMEOUT")
        setPhase(Phase::expired);
    else if (red == u"SUCCESS")
        setPhase(Phase::empty);
    else
        setPhase(Phase::sealed);
}

QCoro::Task<> OpenRedPacketFlow::openPacket() {
    // Taps during opening or after any result are ignored, so a packet is grabbed at most once per
    // sealed phase.
    if (m_phase != Phase::sealed) co_return;
    m_openSpinning = true;
    m_errorText.reset();
    setPhase(Phase::opening);
    const qint64 started = now();
    const QPointer<OpenRedPacketFlow> self(this);
    std::optional<qint64> won;
    QString failure;
    try {
        // The grab belongs to the store: it runs to its end even when the
        // sheet has closed meanwhile.
        QCoro::Task<qint64> grabbing = m_store.grabRedPacket(m_message);
        won = co_await grabbing;
    } catch (const std::exception& error) {
        failure = kivo::errorText(error);
    }
    if (!self) co_return;
    if (!won) {
        // A failure shows at once; the minimum spin is for success only.
        self->m_openSpinning = false;
        // Checked in this order, so a message matching both a "claimed out" word and an "expired"
        // word shows as empty.
        if (containsAny(failure, {u"抢完", u"领完", u"手慢"})) {
            self->setPhase(Phase::empty);
        } else if (containsAny(failure, {u"过期", u"超时"})) {
            self->setPhase(Phase::expired);
        } else if (containsAny(failure, {u"已领", u"已经领取"})) {
            self->setPhase(Phase::alreadyGot);
            Q_EMIT self->openedMotion();
        } else {
            self->m_errorText = failure;
            self->setPhase(Phase::failed);
        }
        co_return;
    }
    // E.g. a minimum of 700 ms and a grab that took 250 ms waits another 450 ms; a grab that took
    // 900 ms shows the result at once.
    const qint64 spun = self->now() - started;
    const qint64 minimum = self->m_minimumSpin.count();
    if (spun < minimum) {
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(std::chrono::milliseconds(minimum - spun));
        co_await wait;
        if (!self) co_return;
    }
    self->m_openSpinning = false;
    self->m_amountFen = *won;
    self->setPhase(Phase::opened);
    Q_EMIT self->openedMotion();
    // Loads the claims right away so the detail is usually ready when the user asks for it.
    co_await self->prefetchDetail();
}

QCoro::Task<> OpenRedPacketFlow::openDetail(std::optional<Phase> from) {
    // The return phase is only taken when entering the detail, so reopening it from the detail
    // keeps the earlier one, and a detail origin is turned into opened so "返回" never lands on the
    // detail itself.
    if (m_phase != Phase::detail) {
        const Phase left = from.value_or(m_phase);
        m_returnPhase = left == Phase::detail ? Phase::opened : left;
    }
    m_detailLoading = true;
    m_detailError.reset();
    setPhase(Phase::detail);
    const QPointer<OpenRedPacketFlow> self(this);
    co_await prefetchDetail();
    if (!self) co_return;
    self->m_detailLoading = false;
    // prefetchDetail returns early without setting either field when the packet has no serial
    // number; this gives that case an error to show.
    if (!self->m_detail && !self->m_detailError)
        self->m_detailError = QStringLiteral("加载领取详情失败");
    Q_EMIT self->changed();
}

QCoro::Task<> OpenRedPacketFlow::prefetchDetail() {
    const std::optional<MsgRedPacketInfo> packet = m_message.redPacketInfo();
    if (!packet || packet->serialnumber.isEmpty()) co_return;
    const QPointer<OpenRedPacketFlow> self(this);
    std::optional<RedPacketDetailInfo> loaded;
    QString failure;
    try {
        QCoro::Task<RedPacketDetailInfo> loading = m_store.redPacketDetail(packet->serialnumber);
        loaded = co_await loading;
    } catch (const std::exception& error) {
        failure = kivo::errorText(error);
    }
    if (!self) co_return;
    if (!loaded) {
        // A failed reload records the error but keeps any detail loaded earlier.
        self->m_detailError = failure;
        Q_EMIT self->changed();
        co_return;
    }
    // Overlapping loads: the last to finish sets the detail.
    self->m_detail = std::move(loaded);
    self->m_detailError.reset();
    const std::optional<qint64> me = self->m_store.currentUserId();
    // Only fills an unknown amount, from the first claim with the user's uid; e.g. amount 0 and a
    // claim {uid 42, 188} with the user 42 gives 188.
    if (self->m_amountFen < 1 && me) {
        for (const RedPacketGrabItem& claim : self->m_detail->grabList) {
            if (!claim.uid || *claim.uid != *me) continue;
            self->m_amountFen = claim.amountFen;
            break;
        }
    }
    Q_EMIT self->changed();
}

void OpenRedPacketFlow::back() {
    // Without a remembered phase the envelope returns to opened.
    setPhase(m_returnPhase.value_or(Phase::opened));
}

} // namespace kivo
