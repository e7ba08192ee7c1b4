#pragma once

#include "util/api_error.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace kivo {

// Runs one of the store's server calls, its answer dropped; the error's text
// when it failed, nothing when it went through.
template <class T> QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<T> call) {
    try {
        co_await std::move(call);
    } catch (const std::exception& error) {
        co_return errorText(error);
    }
    co_return std::nullopt;
}

} // namespace kivo
