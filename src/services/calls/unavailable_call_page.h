#pragma once

#include "services/calls/call_page.h"

#include <QString>

namespace kivo {

// Stands in for the call page when the web engine cannot start in this
// process: each load fails, on a later turn of the event loop, with the
// reason, so that the call ends as one whose page did not load.
class UnavailableCallPage : public CallPage {
    Q_OBJECT
public:
    explicit UnavailableCallPage(QString reason, QObject* parent = nullptr);

    void load(const QString& html, const QUrl& baseUrl) override;
    void runScript(const QString& script, ScriptDone done) override;
    void stop() override {}

private:
    QString m_reason;
};

} // namespace kivo
