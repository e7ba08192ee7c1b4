/*
 * Relays call signalling between IM sockets. onFrame takes each client frame with a code from 800
 * to 899 and parses the JSON after its first five bytes. An 800 opens a call; other requests reach
 * the other party of a known call as code+1. Calls live in m_calls and are found by id or, for a
 * cancel or hang-up, as the sender's latest unended call. Every push is recorded in m_notices,
 * then sent through the IM server and the relayed signal.
 */
#include "fakezorq/fake_zorq_call_relay.h"

#include <QJsonDocument>

namespace fakezorq {

namespace {
// A string id is trimmed and a numeric one is printed as an integer, so "7001" and 7001 find the
// same call; any other value gives an empty id.
QString idOf(const QJsonObject& body) {
    const QJsonValue id = body.value(QStringLiteral("id"));
    if (id.isString()) return id.toString().trimmed();
    if (id.isDouble()) return QString::number(id.toInteger());
    return {};
}
} // namespace

FakeZorqCallRelay::FakeZorqCallRelay(FakeZorqIM* im, QObject* parent)
    : QObject(parent)
    , m_im(im) {
    connect(im, &FakeZorqIM::frameReceived, this, &FakeZorqCallRelay::onFrame);
}

void FakeZorqCallRelay::addUser(const QString& token, qint64 uid, const QString& nick,
                                const std::optional<QString>& avatar) {
    m_users.insert(token, User{uid, nick, avatar});
}

// Connection ids are used as 1-based positions in the IM server's list. Any query value equal to a
// registered token identifies the user, and the first match wins.
qint64 FakeZorqCallRelay::uidOf(int connectionId) const {
    const QList<WsConnection> connections = m_im->connections();
    if (connectionId < 1 || connectionId > connections.size()) return 0;
    for (const auto& item : connections[connectionId - 1].opening.queryItems())
        if (m_users.contains(item.second)) return m_users.value(item.second).uid;
    return 0;
}

// Scanning from the end makes the most recently opened socket of a user win; 0 means the user has
// no open socket.
int FakeZorqCallRelay::newestConnectionOf(qint64 uid) const {
    const QList<WsConnection> connections = m_im->connections();
    for (qsizetype i = connections.size() - 1; i >= 0; --i)
        if (connections[i].isOpen() && uidOf(connections[i].id) == uid) return connections[i].id;
    return 0;
}

QList<int> FakeZorqCallRelay::codesTo(int connectionId) const {
    QList<int> codes;
    for (const Notice& notice : m_notices)
        if (notice.connection == connectionId) codes << notice.code;
    return codes;
}

FakeZorqCallRelay::Call* FakeZorqCallRelay::callById(const QString& id) {
    for (Call& call : m_calls)
        if (call.id == id) return &call;
    return nullptr;
}

// Walking backwards returns the latest unended call in which the socket is either caller or
// callee.
FakeZorqCallRelay::Call* FakeZorqCallRelay::openCallOf(int connectionId) {
    for (qsizetype i = m_calls.size() - 1; i >= 0; --i) {
        Call& call = m_calls[i];
        if (!call.ended &&
            (call.callerConnection == connectionId || call.calleeConnection == connectionId))
            return &call;
    }
    return nullptr;
}

void FakeZorqCallRelay::push(int connection, int code, const QJsonObject& body) {
    m_notices.append({connection, code, body});
    m_im->pushTo(connection, code, body);
    emit relayed(connection, code, body);
}

void FakeZorqCallRelay::onFrame(int connectionId, const WsFrame& frame) {
    const int code = frame.code();
    // Frames outside the call range, and every call frame while holding, are ignored here.
    if (code < 800 || code > 899 || m_holding) return;
    // A body that is not a JSON object becomes an empty object, so its id is empty.
    const QJsonObject body = QJsonDocument::fromJson(frame.bytes.mid(5)).object();
    if (code == 800) {
        startCall(connectionId, body);
        return;
    }
    Call* call = nullptr;
    if (const QString id = idOf(body); !id.isEmpty()) call = callById(id);
    // A cancel or an early hang-up names no call: it is the sender's open one.
    if (!call && (code == 812 || code == 814)) call = openCallOf(connectionId);
    if (!call) return;
    const bool fromCaller = call->callerConnection == connectionId;
    const int other = fromCaller ? call->calleeConnection : call->callerConnection;
    // Marking the call ended first means a later cancel or hang-up with no id no longer finds it
    // through openCallOf.
    if (code == 812 || code == 814) call->ended = true;
    switch (code) {
    case 802:
    case 804:
    case 806:
    case 808:
    case 810:
    case 812:
    case 814:
        // Only these request codes are relayed: for example, 804 from the caller reaches the
        // callee as 805.
        push(other, code + 1, body);
        break;
    default:
        break;
    }
}

void FakeZorqCallRelay::startCall(int callerConnection, const QJsonObject& body) {
    // touid is read only as a string; a numeric or missing touid gives 0.
    const qint64 touid = body.value(QStringLiteral("touid")).toString().toLongLong();
    const int callee = newestConnectionOf(touid);
    // With no open socket for the callee, no call is created and the caller is sent nothing.
    if (callee == 0) return;
    Call call;
    // Ids count up from m_nextCallId, so the first call is "7001".
    call.id = QString::number(m_nextCallId++);
    call.callerConnection = callerConnection;
    call.calleeConnection = callee;
    m_calls.append(call);

    const qint64 fromUid = uidOf(callerConnection);
    QJsonObject invitation{{QStringLiteral("fromuid"), fromUid},
                           {QStringLiteral("type"), body.value(QStringLiteral("type"))},
                           {QStringLiteral("id"), call.id}};
    // Each user with the caller's uid inserts its nick and avatar, so with several tokens for one
    // uid the last one iterated wins.
    for (const User& user : std::as_const(m_users)) {
        if (user.uid != fromUid) continue;
        invitation.insert(QStringLiteral("fromnick"), user.nick);
        if (user.avatar) invitation.insert(QStringLiteral("fromavatar"), *user.avatar);
    }
    push(callee, 801, invitation);
    // The ringback goes out only after the callee's 801.
    if (m_ringback)
        push(callerConnection, 816,
             {{QStringLiteral("id"), call.id}, {QStringLiteral("status"), 1}});
}

} // namespace fakezorq
