#pragma once

#include "models/login/qr_check_phase.h"
#include "services/store/app_state.h"

#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace kivo {

// The QR half of the login screen as a state machine: fetch a login code,
// poll its state every interval, hand a confirmed login to the store. Every
// request carries the generation it was started in; an answer that arrives
// after a refresh, a newer fetch or a stop is dropped without touching the
// state, so an old code's verdict can never show under a new code.
class QRLoginFlow : public QObject {
    Q_OBJECT
public:
    explicit QRLoginFlow(AppState& state, QObject* parent = nullptr,
                         std::chrono::milliseconds pollInterval = std::chrono::seconds(2));

    // Stops polling, forgets the session cookies and fetches a new code.
    void refresh();
    // Polls the current code, replacing any running poll.
    void startPoll();
    void stopPoll();

    bool polling() const { return m_polling; }
    const std::optional<QString>& uuid() const { return m_uuid; }
    const QString& payload() const { return m_payload; }
    QRCheckPhase phase() const { return m_phase; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& statusOverride() const { return m_statusOverride; }
    // The line under the code: the override when set, else the phase's text.
    QString statusText() const;
    static QString phaseText(QRCheckPhase phase);

Q_SIGNALS:
    void changed();
    // An answer for an earlier fetch or poll arrived and was ignored.
    void staleReplyDropped();

private:
    QCoro::Task<> fetch(quint64 generation);
    QCoro::Task<> checkOnce(quint64 generation, QString uuid);
    void applyCheck(const QRCheckPhase phase, const std::optional<QString>& message);
    void setOverride(std::optional<QString> text);

    AppState& m_state;
    QTimer m_pollTimer;
    quint64 m_fetchGeneration = 0;
    quint64 m_pollGeneration = 0;
    bool m_polling = false;
    std::optional<QString> m_uuid;
    QString m_payload;
    QRCheckPhase m_phase = QRCheckPhase::pending;
    bool m_busy = false;
    std::optional<QString> m_statusOverride;
};

} // namespace kivo
