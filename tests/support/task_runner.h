#pragma once

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace kivo::test {

// What a coroutine gave: its value, or the exception it threw.
template <class T> struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;

    // Rethrows the error as E; nothing when the task succeeded or threw
    // something else.
    template <class E> std::optional<E> errorAs() const {
        if (!error) return {};
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return {};
    }
};

struct Done {};

// Runs a task to its end in a local event loop (at most timeoutMs).
template <class T> TaskOutcome<T> runTask(QCoro::Task<T> task, int timeoutMs = 20000) {
    TaskOutcome<T> outcome;
    auto body = [&]() -> QCoro::Task<> {
        try {
            outcome.value = co_await std::move(task);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        outcome.finished = true;
    };
    auto running = body();
    if (!QTest::qWaitFor([&] { return outcome.finished; }, timeoutMs))
        qWarning("task did not finish in time");
    return outcome;
}

inline TaskOutcome<Done> runTask(QCoro::Task<> task, int timeoutMs = 20000) {
    TaskOutcome<Done> outcome;
    auto body = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
            outcome.value = Done{};
        } catch (...) {
            outcome.error = std::current_exception();
        }
        outcome.finished = true;
    };
    auto running = body();
    if (!QTest::qWaitFor([&] { return outcome.finished; }, timeoutMs))
        qWarning("task did not finish in time");
    return outcome;
}

// Runs a task to its end in a real event loop, without the short sleeps of
// a polling wait: for transfers of hundreds of megabytes, whose every
// network read would otherwise wait out a sleep.
template <class T, class R = std::conditional_t<std::is_void_v<T>, Done, T>>
TaskOutcome<R> runTaskInLoop(QCoro::Task<T> task, int timeoutMs) {
    TaskOutcome<R> outcome;
    QEventLoop loop;
    auto body = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                outcome.value = Done{};
            } else {
                outcome.value = co_await std::move(task);
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        outcome.finished = true;
        loop.quit();
    };
    auto running = body();
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!outcome.finished) loop.exec();
    if (!outcome.finished) qWarning("task did not finish in time");
    return outcome;
}

} // namespace kivo::test
