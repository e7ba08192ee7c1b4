#pragma once

#include "fakezorq/fake_zorq_ws.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace fakezorq {

// The server's part in calls, on top of the IM side: each client's call
// request reaches the other party as the notice with the next code. An 800
// gets a call id from the server and reaches the callee as 801 with the
// caller's identity; the caller hears a ringback 816 unless turned off. A
// client is known by the session token in its socket's query.
class FakeZorqCallRelay : public QObject {
    Q_OBJECT
public:
    struct Call {
        QString id;
        int callerConnection = 0;
        int calleeConnection = 0;
        bool ended = false;
    };

    // One notice the relay pushed.
    struct Notice {
        int connection = 0;
        int code = 0;
        QJsonObject body;
    };

    explicit FakeZorqCallRelay(FakeZorqIM* im, QObject* parent = nullptr);

    void addUser(const QString& token, qint64 uid, const QString& nick,
                 const std::optional<QString>& avatar = {});
    // 816 {"id", "status": 1} to the caller once the callee was told (on by
    // default).
    void setRingback(bool on) { m_ringback = on; }
    // Call requests are recorded but not relayed while held.
    void setHolding(bool on) { m_holding = on; }

    // The user id behind a socket, 0 when unknown.
    qint64 uidOf(int connectionId) const;
    QList<Call> calls() const { return m_calls; }
    QList<Notice> notices() const { return m_notices; }
    // The codes pushed to one socket, in order.
    QList<int> codesTo(int connectionId) const;

Q_SIGNALS:
    void relayed(int connection, int code, const QJsonObject& body);

private:
    struct User {
        qint64 uid = 0;
        QString nick;
        std::optional<QString> avatar;
    };

    void onFrame(int connectionId, const WsFrame& frame);
    void startCall(int callerConnection, const QJsonObject& body);
    Call* callById(const QString& id);
    Call* openCallOf(int connectionId);
    int newestConnectionOf(qint64 uid) const;
    void push(int connection, int code, const QJsonObject& body);

    FakeZorqIM* m_im;
    QHash<QString, User> m_users; // by token
    QList<Call> m_calls;
    QList<Notice> m_notices;
    bool m_ringback = true;
    bool m_holding = false;
    int m_nextCallId = 7001;
};

} // namespace fakezorq
