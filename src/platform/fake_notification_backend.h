/*
 * A scripted notification backend for tests. Each call counts itself and answers from public
 * fields the test has set. A call either throws NotificationError from inside its coroutine or
 * records its effect for the test to inspect.
 */
#pragma once

#include "platform/notification_backend.h"

#include <QList>

namespace kivo {

// Stand-in for tests: answers with the status, grant and failure it was
// given and records what was asked of it.
class FakeNotificationBackend : public NotificationBackend {
    Q_OBJECT
public:
    using NotificationBackend::NotificationBackend;

    QCoro::Task<NotificationAuthorization> authorizationStatus() override {
        ++statusReads;
        co_return status;
    }
    QCoro::Task<bool> requestAuthorization() override {
        ++authorizationRequests;
        // The throw happens in the coroutine body, so the awaiting caller sees it. The request is
        // still counted, but the status stays as it was.
        if (requestError) throw NotificationError(*requestError);
        // A granted or refused request moves status to match, so a later authorizationStatus
        // agrees with the answer.
        if (grant)
            status = NotificationAuthorization::authorized;
        else
            status = NotificationAuthorization::denied;
        co_return grant;
    }
    QCoro::Task<> add(DesktopNotification notification) override {
        // A failing add records nothing, so added lists only the notifications that went through.
        if (addError) throw NotificationError(*addError);
        added.append(notification);
        co_return;
    }
    void playMessageSound() override { ++soundsPlayed; }

    void simulateClick(const QVariantMap& userInfo) { emit clicked(userInfo); }

    NotificationAuthorization status = NotificationAuthorization::authorized;
    bool grant = true;
    std::optional<QString> requestError;
    std::optional<QString> addError;

    int statusReads = 0;
    int authorizationRequests = 0;
    int soundsPlayed = 0;
    QList<DesktopNotification> added;
};

} // namespace kivo
