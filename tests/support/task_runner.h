#pragma once

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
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

// Runs a task to its end in a local event loop (at most timeoutMs). The
// outcome lives on the heap: a task that outlasts the wait still finishes
// later, and must not write into a frame that has returned.
template <class T, class R = std::conditional_t<std::is_void_v<T>, Done, T>>
TaskOutcome<R> runTask(QCoro::Task<T> task, int timeoutMs = 20000) {
    auto outcome = std::make_shared<TaskOutcome<R>>();
    auto body = [](QCoro::Task<T> task, std::shared_ptr<TaskOutcome<R>> outcome) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                outcome->value = Done{};
            } else {
                outcome->value = co_await std::move(task);
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->finished = true;
    };
    auto running = body(std::move(task), outcome);
    if (!QTest::qWaitFor([&] { return outcome->finished; }, timeoutMs))
        qWarning("task did not finish in time");
    return *outcome;
}

// Runs a task to its end in a real event loop, without the short sleeps of
// a polling wait: for transfers of hundreds of megabytes, whose every
// network read would otherwise wait out a sleep.
template <class T, class R = std::conditional_t<std::is_void_v<T>, Done, T>>
TaskOutcome<R> runTaskInLoop(QCoro::Task<T> task, int timeoutMs) {
    struct State {
        TaskOutcome<R> outcome;
        QEventLoop* loop = nullptr; // cleared when the wait is over
    };
    auto state = std::make_shared<State>();
    QEventLoop loop;
    state->loop = &loop;
    auto body = [](QCoro::Task<T> task, std::shared_ptr<State> state) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                state->outcome.value = Done{};
            } else {
                state->outcome.value = co_await std::move(task);
            }
        } catch (...) {
            state->outcome.error = std::current_exception();
        }
        state->outcome.finished = true;
        if (state->loop) state->loop->quit();
    };
    auto running = body(std::move(task), state);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!state->outcome.finished) loop.exec();
    state->loop = nullptr;
    if (!state->outcome.finished) qWarning("task did not finish in time");
    return state->outcome;
}

} // namespace kivo::test
