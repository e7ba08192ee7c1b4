/*
 * Measures how long the event loop cannot answer, using a chain of zero-delay timers. start()
 * opens a 250 ms window and arms the first timer. Each fire() takes the delay since arming,
 * updates the overall peak and the long-stall count, and arms the next timer. When a window
 * closes, it counts as quiet only if its lateness stayed low and it fired often enough compared
 * with the idle rate that calibrate() measured.
 */
#include "flood/loop_probe.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <malloc.h>

namespace kivo::flood {

namespace {

constexpr qint64 kWindowNs = 250'000'000;
constexpr qint64 kQuietLatenessNs = 30'000'000;
constexpr qint64 kLongStallNs = 100'000'000;

double statusField(const char* name) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray key = QByteArray(name) + ':';
    // The value is in kB, so dividing by 1024 gives MiB: "VmRSS:  204800 kB" gives 200. A missing
    // field or an unreadable file gives 0.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

LoopProbe::LoopProbe() {
    m_clock.start();
}

void LoopProbe::start() {
    m_windowStartNs = m_clock.nsecsElapsed();
    arm();
}

void LoopProbe::arm() {
    m_armedNs = m_clock.nsecsElapsed();
    QTimer::singleShot(0, this, &LoopProbe::fire);
}

void LoopProbe::fire() {
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 late = now - m_armedNs;
    m_peakNs = std::max(m_peakNs, late);
    if (late > kLongStallNs) ++m_longStalls;
    m_windowPeakNs = std::max(m_windowPeakNs, late);
    ++m_windowTicks;
    ++m_totalTicks;
    if (now - m_windowStartNs >= kWindowNs) {
        // The idle rate is scaled to the window's real length: 1000 idle ticks per window over 300
        // ms expects 1200 ticks, so a quiet window needs at least 300.
        const double expected = m_idleTicksPerWindow * double(now - m_windowStartNs) / kWindowNs;
        const bool quiet = m_windowPeakNs < kQuietLatenessNs &&
                           (m_idleTicksPerWindow <= 0 || m_windowTicks >= 0.25 * expected);
        if (quiet) {
            ++m_quietWindows;
        } else {
            m_quietWindows = 0;
            m_lastBusyNs = now;
        }
        m_windowStartNs = now;
        m_windowTicks = 0;
        m_windowPeakNs = 0;
        emit windowClosed();
    }
    arm();
}

void LoopProbe::calibrate(int milliseconds) {
    const qint64 begin = m_clock.nsecsElapsed();
    const qint64 ticks = m_totalTicks;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 spent = m_clock.nsecsElapsed() - begin;
    // Ticks come from fire() inside the nested loop, so start() must run first, or the rate stays
    // 0.
    m_idleTicksPerWindow = spent > 0 ? double(m_totalTicks - ticks) * kWindowNs / spent : 0;
}

void LoopProbe::resetPeak() {
    m_peakNs = 0;
    m_longStalls = 0;
    m_quietWindows = 0;
    m_lastBusyNs = m_clock.nsecsElapsed();
}

double residentMiB() {
    return statusField("VmRSS");
}

double peakResidentMiB() {
    return statusField("VmHWM");
}

void resetPeakResident() {
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing "5" to this file resets VmHWM to the current resident size.
    if (file.open(QIODevice::WriteOnly)) file.write("5");
}

void trimHeap() {
    malloc_trim(0);
}

} // namespace kivo::flood
