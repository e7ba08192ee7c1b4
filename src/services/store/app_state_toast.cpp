// The toast and the update check.

#include "services/store/app_state.h"

#include "network/api/api_system.h"
#include "util/api_error.h"

#include <QMetaObject>

namespace kivo {

void AppState::showToast(const QString& text) {
    QPointer<AppState> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, text] {
            if (self) self->applyToast(text);
        },
        Qt::QueuedConnection);
}

void AppState::applyToast(const QString& text) {
    // Restarting the timer cancels the clearing of the previous toast: every
    // toast stays its full time after it was last shown.
    m_toastTimer.stop();
    assign(m_toastMessage, std::optional<QString>(text), &AppState::toastMessageChanged);
    m_toastTimer.start(m_options.timings.toastDuration);
}

QCoro::Task<std::optional<AppUpdateCheckResult>> AppState::checkForAppUpdate(bool silent) {
    QPointer<AppState> self(this);
    std::optional<AppUpdateCheckResult> result;
    QString failure;
    try {
        result = co_await APIService::checkAppVersion();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return std::nullopt;
    if (!result) {
        if (!silent) setErrorMessage(failure);
        co_return std::nullopt;
    }
    setUpdateAvailable(result->hasUpdate ? result : std::nullopt);
    co_return result;
}

} // namespace kivo
