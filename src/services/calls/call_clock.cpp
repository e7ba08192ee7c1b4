/*
 * Supplies the product's CallClock: every() wraps a heap QTimer in a QtRepeatingTimer whose
 * lifetime bounds the ticks, and now() reads the steady clock. The system() clock is a
 * function-local static, built on its first call.
 */
#include "services/calls/call_clock.h"

#include <QTimer>

namespace kivo {

namespace {
class QtRepeatingTimer : public RepeatingTimer {
public:
    QtRepeatingTimer(std::chrono::milliseconds interval, std::function<void()> tick)
        : m_timer(new QTimer) {
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setInterval(interval);
        // The timer itself is the connection's context object, so disconnecting it in the
        // destructor also drops the tick.
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(tick));
        m_timer->start();
    }
    // A tick often stops its own timer: the QTimer goes only once its
    // timeout has returned.
    ~QtRepeatingTimer() override {
        m_timer->stop();
        m_timer->disconnect();
        m_timer->deleteLater();
    }
    QtRepeatingTimer(const QtRepeatingTimer&) = delete;
    QtRepeatingTimer& operator=(const QtRepeatingTimer&) = delete;

private:
    QTimer* m_timer;
};

class SystemCallClock : public CallClock {
public:
    std::unique_ptr<RepeatingTimer> every(std::chrono::milliseconds interval,
                                          std::function<void()> tick) override {
        return std::make_unique<QtRepeatingTimer>(interval, std::move(tick));
    }
};
} // namespace

// Counts from the steady clock's own epoch, so only the difference between two readings means
// anything.
std::chrono::milliseconds CallClock::now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

CallClock& CallClock::system() {
    static SystemCallClock clock;
    return clock;
}

} // namespace kivo
