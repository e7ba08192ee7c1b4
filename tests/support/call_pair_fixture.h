#pragma once

// Two call controllers, caller and callee, each on its own IM connection to
// the local test server, whose call relay carries the frames between them.
// The test's own side type picks the controller's media engine and
// environment.

#include "fakezorq/fake_zorq_call_relay.h"
#include "fakezorq/fake_zorq_ws.h"
#include "network/im_socket_client.h"
#include "services/calls/call_controller.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

namespace kivo::test {

// Hands the connection's call notices to a controller, as the store does.
class CallNoticeForwarder : public QObject, public IMSocketClientDelegate {
public:
    CallController* controller = nullptr;
    bool handshake = false;
    void imSocketDidConnect(IMSocketClient*) override {}
    void imSocket(IMSocketClient*, std::optional<IMCommand> command, int rawCmd,
                  const std::optional<QJsonObject>& body) override {
        if (rawCmd == 600) handshake = true;
        if (controller && command && rawCmd >= 800 && rawCmd <= 899)
            controller->handleNotice(*command, body);
    }
    void imSocketDidDisconnect(IMSocketClient*, const QString&) override {}
    void imSocketDidDropFrame(IMSocketClient*, IMCommand,
                              const std::optional<QJsonObject>&) override {}
};

// One side of a call: a socket signed in with its token, and the controller
// the test's side type builds on it and hands to start(). A side type whose
// controller uses members of its own calls stop() in its destructor, so that
// the controller goes first.
struct CallSide {
    static constexpr int kWait = 5000;

    std::unique_ptr<IMSocketClient> socket;
    CallNoticeForwarder forwarder;
    std::unique_ptr<CallController> controller;
    int connection = 0; // the server's number for the socket; 0 when it never opened

    explicit CallSide(const QString& token)
        : socket(std::make_unique<IMSocketClient>()) {
        socket->setCredentialsSource([token] {
            return IMCredentials{token, QStringLiteral("zorq_session"),
                                 QStringLiteral("zorq_session=") + token};
        });
    }
    ~CallSide() { stop(); }
    CallSide(const CallSide&) = delete;
    CallSide& operator=(const CallSide&) = delete;

    // Gives the controller the socket's notices and connects to the server.
    void start(fakezorq::FakeZorqIM& server, std::unique_ptr<CallController> made) {
        controller = std::move(made);
        forwarder.controller = controller.get();
        socket->setDelegate(&forwarder);
        QSignalSpy opened(&server, &fakezorq::FakeZorqIM::connectionOpened);
        socket->open(server.host(), server.port(), false);
        if (opened.wait(kWait)) connection = opened.first().first().toInt();
    }

    // The controller goes before the socket it sends on; a second call does
    // nothing.
    void stop() {
        if (!socket) return;
        forwarder.controller = nullptr;
        controller.reset();
        socket->close(false);
        socket.reset();
    }
};

inline constexpr qint64 kCallerUid = 1001;
inline constexpr qint64 kCalleeUid = 2002;

// The server, its relay and the two sides: the caller "Ann" (kCallerUid) signs
// in with "tokA", the callee "Bea" (kCalleeUid) with "tokB". `Side` derives from CallSide and is
// made from the server and a token.
template <class Side> struct CallPair {
    std::unique_ptr<fakezorq::FakeZorqIM> im;
    std::unique_ptr<fakezorq::FakeZorqCallRelay> relay;
    std::unique_ptr<Side> caller;
    std::unique_ptr<Side> callee;

    // Starts the server and both sides and waits for both handshakes; a step
    // that fails fails the running test.
    void start(const std::optional<QString>& callerAvatar = {}) {
        im = std::make_unique<fakezorq::FakeZorqIM>();
        QVERIFY(im->start());
        relay = std::make_unique<fakezorq::FakeZorqCallRelay>(im.get());
        relay->addUser(QStringLiteral("tokA"), kCallerUid, QStringLiteral("Ann"), callerAvatar);
        relay->addUser(QStringLiteral("tokB"), kCalleeUid, QStringLiteral("Bea"));
        caller = std::make_unique<Side>(*im, QStringLiteral("tokA"));
        callee = std::make_unique<Side>(*im, QStringLiteral("tokB"));
        QVERIFY(caller->connection > 0 && callee->connection > 0);
        QTRY_VERIFY_WITH_TIMEOUT(caller->forwarder.handshake && callee->forwarder.handshake,
                                 CallSide::kWait);
    }

    void stop() {
        caller.reset();
        callee.reset();
        relay.reset();
        im.reset();
    }
};

} // namespace kivo::test
