/*
 * Fails each load with the stored reason on a later event-loop turn, and hands that same reason to
 * every script callback as its error.
 */
#include "services/calls/unavailable_call_page.h"

#include <QPointer>
#include <QTimer>

namespace kivo {

UnavailableCallPage::UnavailableCallPage(QString reason, QObject* parent)
    : CallPage(parent)
    , m_reason(std::move(reason)) {
}

void UnavailableCallPage::load(const QString&, const QUrl&) {
    QTimer::singleShot(0, this, [this] { Q_EMIT loadFailed(m_reason); });
}

void UnavailableCallPage::runScript(const QString&, ScriptDone done) {
    if (done) done(m_reason);
}

} // namespace kivo
