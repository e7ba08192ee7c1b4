#pragma once

// Watches the GUI event loop from inside: a chain of 0-ms timers, each
// armed as the last one fires, so that the lateness of the one in flight is
// how long the loop could not answer. Also tells a loop that is idle again
// from one that is still busy: an idle loop fires many times more often.

#include <QElapsedTimer>
#include <QObject>

namespace kivo::flood {

class LoopProbe : public QObject {
    Q_OBJECT
public:
    LoopProbe();

    void start();
    // Measures the idle firing rate for this long (the loop must be idle).
    void calibrate(int milliseconds);

    // Forgets the longest lateness so far.
    void resetPeak();
    double peakMs() const { return m_peakNs / 1e6; }
    // How many times the loop was late by more than 100 ms since the reset.
    int longStalls() const { return m_longStalls; }

    // Whether the loop has been idle for the last `windows` windows of
    // 250 ms: firing at a good share of its idle rate, never late by more
    // than 30 ms.
    bool quietFor(int windows) const { return m_quietWindows >= windows; }
    // When the last window that was not quiet ended (ns of the probe clock).
    qint64 lastBusyNs() const { return m_lastBusyNs; }
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }

signals:
    void windowClosed();

private:
    void fire();
    void arm();

    QElapsedTimer m_clock;
    qint64 m_armedNs = 0;
    qint64 m_peakNs = 0;
    int m_longStalls = 0;
    double m_idleTicksPerWindow = 0;
    qint64 m_windowStartNs = 0;
    qint64 m_windowTicks = 0;
    qint64 m_totalTicks = 0;
    qint64 m_windowPeakNs = 0;
    int m_quietWindows = 0;
    qint64 m_lastBusyNs = 0;
};

// The process's resident memory now and at its peak since the last reset,
// in MiB, from /proc/self/status.
double residentMiB();
double peakResidentMiB();
void resetPeakResident();
// Hands freed heap back to the system, so that "after" counts what is kept.
void trimHeap();

} // namespace kivo::flood
