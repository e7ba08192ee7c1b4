/*
 * Drives IMSocketClient against the FakeZorqIM in-process WebSocket server and checks what goes
 * over the wire, what reaches the delegate and the signals, and what is logged. Every test makes
 * its own server and a client from makeClient, whose credentials source returns fixed values and
 * whose timings are shortened. A shared TestEnvironment is made once, and init() resets stored
 * defaults before each test, so device ids and cookies do not leak between tests. The tests cover
 * the opening request, holding frames back until the 600 handshake, dropping unsendable frames,
 * the handshake watchdog and pong-timeout reconnects, refused or oversized frames, log escaping,
 * ordering across threads, and teardown.
 */
#include "config/app_config.h"
#include "fakezorq/fake_zorq_ws.h"
#include "network/im_frame.h"
#include "network/im_socket_client.h"
#include "settings/user_defaults.h"
#include "storage/secret_store.h"
#include "support/log_capture.h"
#include "support/test_env.h"
#include "util/log.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTest>

#include <thread>

using namespace kivo;
using namespace std::chrono_literals;
using fakezorq::FakeZorqIM;
using fakezorq::WsFrame;

namespace {
// Upper bound in milliseconds for every wait that is expected to succeed; waits expected to time
// out use shorter, computed values.
constexpr int kWait = 5000;

// Short intervals keep the tests quick; their ratios match the product's.
IMSocketTimings fastTimings() {
    // With these values one watchdog cycle, a handshake timeout plus a reconnect delay, lasts 400
    // + 120 = 520 ms.
    IMSocketTimings timings;
    timings.heartbeat = 60ms;
    timings.handshakeTimeout = 400ms;
    timings.reconnectDelay = 120ms;
    return timings;
}

IMCredentials credentials(const QString& token,
                          const QString& name = QStringLiteral("zorq_session")) {
    // The third field is the Cookie header value, such as "zorq_session=tok" for
    // credentials("tok"). An empty token gives an empty header value.
    return {token, name, token.isEmpty() ? QString() : name + u'=' + token};
}

QList<int> codes(const QList<WsFrame>& frames) {
    // Reduces frames to their codes so tests can search and compare order with indexOf and count.
    QList<int> result;
    for (const WsFrame& frame : frames)
        result << frame.code();
    return result;
}

// Records the delegate's notices in the order they arrive.
class FakeSocketDelegate : public QObject, public IMSocketClientDelegate {
public:
    QStringList events;
    void imSocketDidConnect(IMSocketClient*) override { events << QStringLiteral("connect"); }
    void imSocket(IMSocketClient*, std::optional<IMCommand> command, int rawCmd,
                  const std::optional<QJsonObject>& body) override {
        // An event reads, for example, "frame 900 unknown 4": the raw code, then " unknown" when
        // no command matches, then the body's "n" value when there is one.
        events << QStringLiteral("frame %1%2%3")
                      .arg(rawCmd)
                      .arg(command ? QString() : QStringLiteral(" unknown"))
                      .arg(body && body->contains(QStringLiteral("n"))
                               ? u' ' + body->value(QStringLiteral("n")).toVariant().toString()
                               : QString());
    }
    void imSocketDidDisconnect(IMSocketClient*, const QString&) override {
        events << QStringLiteral("disconnect");
    }
    void imSocketDidDropFrame(IMSocketClient*, IMCommand command,
                              const std::optional<QJsonObject>&) override {
        events << QStringLiteral("dropped %1").arg(rawValue(command));
    }
};
} // namespace

class TestIMSocket : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

    // The credentials are captured by value, so every call to the source returns the same values
    // for the whole test.
    std::unique_ptr<IMSocketClient> makeClient(const IMCredentials& creds = credentials("tok"),
                                               const IMSocketTimings& timings = fastTimings()) {
        auto client = std::make_unique<IMSocketClient>(timings);
        client->setCredentialsSource([creds] { return creds; });
        return client;
    }

private Q_SLOTS:
    // One environment for the whole test case; init() below only resets its defaults between
    // tests.
    void initTestCase() { m_env = std::make_unique<test::TestEnvironment>(); }
    void init() { m_env->resetDefaults(); }

    void openingRequestIsExact() {
        test::LogCapture log;
        FakeZorqIM server;
        QVERIFY(server.start());
        UserDefaults::setValue(QStringLiteral("kivo.device.imei"), QStringLiteral("dev42"));
        // The token holds '+', '/', a space and '=' to show it is percent-encoded in the URL but
        // sent unchanged in the Cookie header.
        auto client = makeClient(credentials(QStringLiteral("t+k/n =x"), QStringLiteral("SID")));
        QSignalSpy opened(&server, &FakeZorqIM::connectionOpened);
        QSignalSpy connected(client.get(), &IMSocketClient::didConnect);

        client->open(server.host(), server.port(), false);
        QVERIFY(opened.wait(kWait));
        const auto opening = server.connections().first().opening;
        QCOMPARE(opening.method, QByteArray("GET"));
        // The session goes into the query under the cookie name given by the credentials, here
        // SID.
        QCOMPARE(
            opening.target,
            QByteArray(
                "/?zx=1&cid=official&devicetype=1&deviceinfo=macOS%20PC&SID=t%2Bk%2Fn%20%3Dx"));
        QCOMPARE(opening.header("Cookie"), QByteArray("SID=t+k/n =x"));
        QCOMPARE(opening.header("zorq-deviceinfo"), QSysInfo::prettyProductName().toUtf8());
        QCOMPARE(opening.header("zorq-imei"), QByteArray("dev42"));
        QCOMPARE(opening.header("zorq-appversion"), AppConfig::appVersion().toUtf8());
        QCOMPARE(opening.header("zorq-cid"), QByteArray("60"));
        // Nothing else: no User-Agent, no "zorq-clientid", no Origin.
        QList<QByteArray> names;
        for (const auto& header : opening.headers)
            names << header.first;
        // The header names are compared in order, so any header added or moved fails here.
        QCOMPARE(names, (QList<QByteArray>{"Host", "Upgrade", "Connection", "Sec-WebSocket-Key",
                                           "Sec-WebSocket-Version", "Cookie", "zorq-deviceinfo",
                                           "zorq-imei", "zorq-appversion", "zorq-cid"}));
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, kWait);

        // The token never shows in the log; its place is masked before the cut.
        const QString base = QStringLiteral("ws://127.0.0.1:%1").arg(server.port());
        // The token is replaced by *** before the line is cut, and the … marks where it was cut.
        QVERIFY2(
            log.contains(
                QStringLiteral("[IM] connecting ") + base +
                QStringLiteral("?zx=1&cid=official&devicetype=1&deviceinfo=macOS%20PC&SID=***…")),
            qPrintable(log.lines().join(u'\n')));
        QVERIFY(!log.lines().join(u'\n').contains(QStringLiteral("t%2Bk")));
    }

    void deviceIdIsMadeOnceAndCookieLeftOutWithoutHeader() {
        FakeZorqIM server;
        QVERIFY(server.start());
        // An empty Cookie value means no Cookie header is sent, while the token still goes into
        // the query.
        auto client =
            makeClient({QStringLiteral("tok"), QStringLiteral("zorq_session"), QString()});
        QSignalSpy opened(&server, &FakeZorqIM::connectionOpened);
        client->open(server.host(), server.port(), false);
        QVERIFY(opened.wait(kWait));
        // The second open must reuse the id stored by the first, which the loop checks on both
        // connections.
        client->open(server.host(), server.port(), false);
        QVERIFY(opened.wait(kWait));

        const QString stored = UserDefaults::stringValue(QStringLiteral("kivo.device.imei"));
        // The generated id is 32 uppercase hexadecimal characters.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(stored).hasMatch());
        for (const auto& connection : server.connections()) {
            QCOMPARE(connection.opening.header("zorq-imei"), stored.toUtf8());
            QVERIFY(!connection.opening.hasHeader("Cookie"));
            QVERIFY(connection.opening.target.endsWith("&zorq_session=tok"));
        }
    }

    // Without a source of its own the connection takes the session from the
    // cookie store, as the HTTP client does.
    void defaultCredentialsComeFromCookieStore() {
        FakeZorqIM server;
        QVERIFY(server.start());
        // The stored cookie and cookie name are the defaults the client reads when no source is
        // set.
        SecretStore::setValue(QStringLiteral("zorq_cookie"), QStringLiteral("stored+tok"));
        UserDefaults::setValue(QStringLiteral("zorq_cookiename"), QStringLiteral("zsid"));
        IMSocketClient client(fastTimings());
        QSignalSpy opened(&server, &FakeZorqIM::connectionOpened);
        client.open(server.host(), server.port(), false);
        QVERIFY(opened.wait(kWait));
        const auto opening = server.connections().value(0).opening;
        // The plus sign in the stored token reaches the URL as %2B.
        QVERIFY(opening.target.endsWith("&zsid=stored%2Btok"));
        QCOMPARE(opening.header("Cookie"), QByteArray("zsid=stored+tok"));
        // The client is closed here because it lives on the stack and the server is destroyed
        // after it.
        client.close(false);
    }

    void clearTextWarningOnce() {
        test::LogCapture log;
        FakeZorqIM server;
        QVERIFY(server.start());
        auto client = makeClient();
        QSignalSpy opened(&server, &FakeZorqIM::connectionOpened);
        client->open(server.host(), server.port(), false);
        QVERIFY(opened.wait(kWait));
        client->open(server.host(), server.port(), false);
        QVERIFY(opened.wait(kWait));
        // Two connects on the same client log one TLS warning and two connecting lines.
        QCOMPARE(log.linesStartingWith(QStringLiteral("[IM] warning: TLS is off")).size(), 1);
        QCOMPARE(log.linesStartingWith(QStringLiteral("[IM] connecting ")).size(), 2);
    }

    // Before the 600 only heartbeats go out; other frames wait and go out, in
    // order, before the store hears of the handshake.
    void holdBackUntilHandshake() {
        test::LogCapture log;
        FakeZorqIM server;
        QVERIFY(server.start());
        // The fake server sends its 600 only after 400 ms, so the two sends below are made before
        // the handshake.
        server.setHandshake(FakeZorqIM::Handshake::Late, 400);
        auto client = makeClient();
        QSignalSpy frames(&server, &FakeZorqIM::frameReceived);
        QSignalSpy received(client.get(), &IMSocketClient::didReceive);
        bool flushedBeforeNotice = false;
        QObject::connect(client.get(), &IMSocketClient::didReceive, this,
                         [&](const IMFrame& frame) {
                             if (frame.rawCode == 600) {
                                 flushedBeforeNotice =
                                     log.contains(QStringLiteral("[IM] flushed 2 queued packets"));
                             }
                         });

        client->open(server.host(), server.port(), false);
        client->send(IMCommand::groupChatReq,
                     QJsonObject{{QStringLiteral("c"), QStringLiteral("一")}});
        client->send(IMCommand::friendChatReq,
                     QJsonObject{{QStringLiteral("c"), QStringLiteral("二")}});
        QTRY_VERIFY_WITH_TIMEOUT(codes(server.frames()).contains(602), kWait);
        // n in the queued line is the queue length after the frame was added.
        QVERIFY(log.contains(QStringLiteral("[IM] queued cmd=606 (waiting handshake) n=1")));
        QVERIFY(log.contains(QStringLiteral("[IM] queued cmd=602 (waiting handshake) n=2")));
        QTRY_VERIFY_WITH_TIMEOUT(flushedBeforeNotice, kWait);
        QVERIFY(client->handshakeDone());

        const QList<WsFrame> sent = server.frames();
        const QList<int> sentCodes = codes(sent);
        const qsizetype first = sentCodes.indexOf(606);
        // The handshake is late enough that at least one heartbeat (00001) goes out before the
        // first held-back frame.
        QVERIFY(first >= 1); // heartbeats came before the handshake
        for (qsizetype i = 0; i < first; ++i)
            QCOMPARE(sent[i].bytes, QByteArray("00001"));
        // The queued frames go out in the order they were sent, 606 then 602.
        QCOMPARE(sentCodes[first + 1], 602);
        QCOMPARE(QJsonDocument::fromJson(sent[first].bytes.mid(5)).object(),
                 (QJsonObject{{QStringLiteral("c"), QStringLiteral("一")}}));
        for (const WsFrame& frame : sent)
            QCOMPARE(frame.kind, WsFrame::Binary);

        // The heartbeat carries on after the handshake, and the server's copies
        // of the two messages reach the store.
        const qsizetype before = server.frames().size();
        QTRY_VERIFY_WITH_TIMEOUT(server.frames().size() > before, kWait);
        QCOMPARE(server.frames().last().bytes, QByteArray("00001"));
        QTRY_VERIFY_WITH_TIMEOUT(received.size() >= 3, kWait);
        // received[0] is the 600. The server answers the group chat 606 with 607 and the friend
        // chat 602 with 603, which carries a mid.
        QCOMPARE(received[1][0].value<IMFrame>().rawCode, 607);
        QCOMPARE(received[2][0].value<IMFrame>().rawCode, 603);
        QVERIFY(received[2][0].value<IMFrame>().body->contains(QStringLiteral("mid")));
    }

    void sendWithoutSocketIsDroppedAndReported() {
        test::LogCapture log;
        auto client = makeClient();
        QSignalSpy dropped(client.get(), &IMSocketClient::didDropFrame);
        const QJsonObject body{{QStringLiteral("c"), QStringLiteral("hi")}};
        // No open was made, so there is no socket and the frame is dropped at once.
        client->send(IMCommand::friendChatReq, body);
        QVERIFY(dropped.wait(kWait));
        // The dropped signal carries the command and body, so the caller can tell which message
        // failed.
        const auto frame = dropped[0][0].value<IMOutgoingFrame>();
        QCOMPARE(frame.command, IMCommand::friendChatReq);
        QCOMPARE(frame.body, std::optional(body));
        QVERIFY(log.contains(QStringLiteral("[IM] send dropped (not ready) cmd=602")));
    }

    void noTokenNoConnection() {
        test::LogCapture log;
        FakeZorqIM server;
        QVERIFY(server.start());
        // An empty token makes open() give up before building a URL.
        auto client = makeClient(credentials(QString()));
        QSignalSpy opened(&server, &FakeZorqIM::connectionOpened);
        QSignalSpy dropped(client.get(), &IMSocketClient::didDropFrame);
        client->open(server.host(), server.port(), false);
        // A send after the aborted connect is dropped like one made without any socket.
        client->send(IMCommand::friendChatReq);
        QVERIFY(dropped.wait(kWait));
        QVERIFY(log.contains(QStringLiteral("[IM] connect aborted: no token")));
        QVERIFY(!log.anyStartsWith(QStringLiteral("[IM] connecting")));
        // Nothing is scheduled: no socket turns up however long we wait.
        QVERIFY(!opened.wait(5 * 120 + 400));
    }

    void badAddressStaysIdle() {
        test::LogCapture log;
        auto client = makeClient();
        QSignalSpy dropped(client.get(), &IMSocketClient::didDropFrame);
        // The host cannot form a URL, so the client stays idle and logs that the URL is bad.
        client->open(QStringLiteral("not a host!"), 80, false);
        client->send(IMCommand::friendChatReq);
        QVERIFY(dropped.wait(kWait));
        QVERIFY(log.contains(QStringLiteral("[IM] bad ws url")));
        QVERIFY(!log.anyStartsWith(QStringLiteral("[IM] connecting")));
    }

    // A handshake that never comes leads to exactly one new socket per
    // time-out: the replaced socket's end never schedules one of its own.
    void watchdogReconnectsWithoutMultiplying() {
        test::LogCapture log;
        FakeZorqIM server;
        QVERIFY(server.start());
        // The server never sends 600, so every socket ends at the handshake timeout.
        server.setHandshake(FakeZorqIM::Handshake::Never);
        const IMSocketTimings timings = fastTimings();
        auto client = makeClient(credentials("tok"), timings);
        QSignalSpy opened(&server, &FakeZorqIM::connectionOpened);
        QSignalSpy dropped(client.get(), &IMSocketClient::didDropFrame);
        QSignalSpy disconnected(client.get(), &IMSocketClient::didDisconnect);

        client->open(server.host(), server.port(), false);
        QVERIFY(opened.wait(kWait));
        // The frame is held back, then dropped once when the first socket is given up, and not
        // carried on to later sockets.
        client->send(IMCommand::groupChatReq); // held back for a handshake that never comes
        // Waiting for four openings gives three full cycles to time below; the wait allows for
        // slow machines.
        QTRY_VERIFY_WITH_TIMEOUT(server.connectionCount() >= 4, 10 * kWait);
        // Letting the handshake through lets the client settle on one socket.
        server.setHandshake(FakeZorqIM::Handshake::AtOnce);
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);
        const int settled = server.connectionCount();

        // The server notes each opening when its own thread gets to it, which
        // a busy machine delays: one gap can look short by what the one
        // before it looks long. A multiplied reconnect opens two sockets at
        // once, so each gap must still be more than half a cycle and three
        // cycles must take three cycles' time.
        const auto connections = server.connections();
        // With fastTimings this is 520 ms, so each gap must exceed 260 ms and three gaps must take
        // at least 1530 ms.
        const qint64 cycle = (timings.handshakeTimeout + timings.reconnectDelay).count();
        for (int i = 1; i < 4; ++i) {
            const qint64 gap = connections[i].openedAtMs - connections[i - 1].openedAtMs;
            QVERIFY2(gap > cycle / 2,
                     qPrintable(QStringLiteral("gap %1 ms before socket %2").arg(gap).arg(i + 1)));
        }
        const qint64 threeCycles = connections[3].openedAtMs - connections[0].openedAtMs;
        // The 30 ms margin allows for timing jitter in when openings are recorded.
        QVERIFY2(threeCycles >= 3 * cycle - 30,
                 qPrintable(QStringLiteral("%1 ms for three cycles").arg(threeCycles)));
        for (int i = 0; i < settled - 1; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(!server.connections()[i].isOpen(), kWait);
            // 1001 is the WebSocket "going away" close code, used for each socket the watchdog
            // gave up on.
            QCOMPARE(server.connections()[i].closeCode, 1001);
        }
        QVERIFY(
            log.linesStartingWith(QStringLiteral("[IM] handshake timeout → reconnect")).size() >=
            3);
        // Each socket given up on produces one disconnect, and the last one stays open.
        QCOMPARE(disconnected.size(), settled - 1);
        QCOMPARE(dropped.size(), 1);
        QCOMPARE(dropped[0][0].value<IMOutgoingFrame>().command, IMCommand::groupChatReq);

        // Once ready it stays on its socket.
        QVERIFY(!opened.wait(3 * (timings.handshakeTimeout + timings.reconnectDelay).count()));
        QCOMPARE(server.openConnectionCount(), 1);
    }

    void reconnectsAfterServerDropAndWhileRefused() {
        test::LogCapture log;
        FakeZorqIM server;
        QVERIFY(server.start());
        auto client = makeClient();
        QSignalSpy disconnected(client.get(), &IMSocketClient::didDisconnect);
        QSignalSpy refused(&server, &FakeZorqIM::connectionRefused);
        client->open(server.host(), server.port(), false);
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);

        // Refusing is set before the drop, so every reconnect attempt that follows is refused.
        server.setRefusing(true);
        server.dropConnections();
        QVERIFY(disconnected.wait(kWait));
        QVERIFY(!client->handshakeDone());
        // A drop by the server reaches the client as a receive error, not as a clean close.
        QVERIFY(log.anyStartsWith(QStringLiteral("[IM] receive error: ")));
        // Every refused attempt is followed by another, without limit.
        QTRY_VERIFY_WITH_TIMEOUT(refused.size() >= 3, kWait);
        // Refused attempts are not counted as connections, so the count stays at the one socket
        // that was dropped.
        QCOMPARE(server.connectionCount(), 1);

        server.setRefusing(false);
        QTRY_COMPARE_WITH_TIMEOUT(server.connectionCount(), 2, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);
        // Each refused attempt adds a disconnect, so at least three were seen before the reconnect
        // succeeded.
        QVERIFY(disconnected.size() >= 3);
    }

    void noReconnectAfterDisconnect() {
        FakeZorqIM server;
        QVERIFY(server.start());
        auto client = makeClient();
        QSignalSpy opened(&server, &FakeZorqIM::connectionOpened);
        QSignalSpy closed(&server, &FakeZorqIM::connectionClosed);
        QSignalSpy disconnected(client.get(), &IMSocketClient::didDisconnect);
        QSignalSpy dropped(client.get(), &IMSocketClient::didDropFrame);
        client->open(server.host(), server.port(), false);
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);

        // close(false) closes with 1001 and, unlike a drop, schedules no reconnect.
        client->close(false);
        QVERIFY(closed.wait(kWait));
        QCOMPARE(server.connections().first().closeCode, 1001);
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, kWait);
        QVERIFY(!client->handshakeDone());
        client->send(IMCommand::friendChatReq);
        QVERIFY(dropped.wait(kWait));
        // 5 × 120 + 400 ms is long enough for several reconnect delays plus a handshake timeout,
        // and no socket may open in that time.
        QVERIFY(!opened.wait(5 * 120 + 400));
        QCOMPARE(server.connectionCount(), 1);
    }

    // Frames the connection cannot read are dropped with a line; the socket
    // stays and the next frame arrives. Text and gzip frames are taken too.
    void incomingFramesAndLines() {
        test::LogCapture log;
        FakeZorqIM server;
        QVERIFY(server.start());
        // The server sends 600 twice, so the first three events are a connect and two 600 frames.
        server.setHandshake(FakeZorqIM::Handshake::Twice);
        auto client = makeClient();
        FakeSocketDelegate delegate;
        client->setDelegate(&delegate);
        client->open(server.host(), server.port(), false);
        QTRY_COMPARE_WITH_TIMEOUT(delegate.events.size(), 3, kWait);

        // The first push is not a valid frame. It is logged and skipped, and the frames after it
        // must still arrive.
        QVERIFY(server.pushRaw("abcde"));
        QVERIFY(server.push(603, QJsonObject{{QStringLiteral("n"), 1}, {QStringLiteral("c"), 2}}));
        // The same frames are also sent as a text message and as gzip, and both paths must reach
        // the delegate.
        QVERIFY(server.push(607, QJsonObject{{QStringLiteral("n"), 2}}, WsFrame::Text));
        QVERIFY(server.pushGzip("00603{\"n\":3}"));
        // A call frame whose sdp field must not appear in the log.
        QVERIFY(
            server.push(805, QJsonObject{{QStringLiteral("id"), 9},
                                         {QStringLiteral("sdp"), QStringLiteral("v=0 secret")}}));
        QVERIFY(server.push(900, QJsonObject{{QStringLiteral("n"), 4}}));
        // A 621 with no body appears as "frame 621" with no value.
        QVERIFY(server.push(621));
        // A page of history reaches a delegate that does not read pages
        // itself as a parsed body.
        QVERIFY(server.push(605, QJsonObject{{QStringLiteral("n"), 5}}));
        QTRY_COMPARE_WITH_TIMEOUT(delegate.events.size(), 10, kWait);
        QCOMPARE(delegate.events, (QStringList{"connect", "frame 600", "frame 600", "frame 603 1",
                                               "frame 607 2", "frame 603 3", "frame 805",
                                               "frame 900 unknown 4", "frame 621", "frame 605 5"}));
        // The decode-error line gives the error text, the byte count and the first bytes of the
        // frame.
        QVERIFY(log.contains(
            QStringLiteral("[IM] decode error: WS 命令码无效: abcde bytes=5 head=<61626364 65>")));
        QCOMPARE(log.linesStartingWith(QStringLiteral("[IM] ← handshake OK (600)")).size(), 2);
        // Nothing was queued before the handshakes, so no flush line is written.
        QVERIFY(!log.anyStartsWith(QStringLiteral("[IM] flushed")));
        QVERIFY(log.contains(QStringLiteral("[IM] ← cmd=603 bodyKeys=[\"c\", \"n\"]")));
        QVERIFY(log.contains(QStringLiteral("[IM] ← cmd=621 bodyKeys=[]")));
        // Code 605 logs only the size of the page; {"n":5} is 7 bytes.
        QVERIFY(log.contains(QStringLiteral("[IM] ← cmd=605 page bytes=7")));
        // The sdp value is masked as *** in the call body line, and the next line checks the raw
        // value appears nowhere.
        QVERIFY(log.contains(QStringLiteral("[IM] ← cmd=805 callBody={\"id\":9,\"sdp\":\"***\"}")));
        QVERIFY(!log.lines().join(u'\n').contains(QStringLiteral("secret")));
    }

    // A server that stops answering (a paused process: no close, no error)
    // is noticed by its unanswered pings; the frames written to it since its
    // last answer are reported as not delivered, and the client reconnects.
    void pausedServerIsNoticedAndUnconfirmedFramesReported() {
        test::LogCapture log;
        FakeZorqIM server;
        QVERIFY(server.start());
        // With echo off the server does not answer chats, so only pongs can show that frames were
        // read.
        server.setEchoChats(false);
        IMSocketTimings timings = fastTimings();
        timings.pongTimeout = 300ms;
        auto client = makeClient(credentials("tok"), timings);
        QSignalSpy dropped(client.get(), &IMSocketClient::didDropFrame);
        QSignalSpy disconnected(client.get(), &IMSocketClient::didDisconnect);
        client->open(server.host(), server.port(), false);
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);

        // Two heartbeats after the frame mean the ping between them was read,
        // so its pong confirms the frame.
        client->send(IMCommand::friendChatReq, QJsonObject{{QStringLiteral("n"), 0}});
        QTRY_VERIFY_WITH_TIMEOUT(codes(server.frames()).lastIndexOf(1) >
                                         codes(server.frames()).indexOf(602) + 1 &&
                                     codes(server.frames()).indexOf(602) >= 0,
                                 kWait);
        // Once paused, the server reads nothing, so no pong arrives for the five frames below.
        server.setPaused(true);
        for (int n = 1; n <= 5; ++n)
            client->send(IMCommand::friendChatReq, QJsonObject{{QStringLiteral("n"), n}});

        QVERIFY(disconnected.wait(kWait));
        QVERIFY(!client->handshakeDone());
        // The reconnect is triggered by the 300 ms pong timeout, not by the handshake watchdog.
        QVERIFY(log.contains(QStringLiteral("[IM] no pong for 300 ms → reconnect")));
        QTRY_COMPARE_WITH_TIMEOUT(dropped.size(), 5, kWait);
        // The five unconfirmed frames are reported in the order they were sent. Frame n=0 was
        // already confirmed and is not among them.
        for (int n = 1; n <= 5; ++n) {
            const auto frame = dropped[n - 1][0].value<IMOutgoingFrame>();
            QCOMPARE(frame.command, IMCommand::friendChatReq);
            QCOMPARE(frame.body->value(QStringLiteral("n")).toInt(), n);
        }

        server.setPaused(false);
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);
        QVERIFY(server.connectionCount() >= 2);
        // Reconnecting does not report the same frames again.
        QCOMPARE(dropped.size(), 5);
    }

    // A 600 that comes after the watchdog gave up on it, but before the
    // reconnect it scheduled, keeps the socket: nothing closes it later.
    void lateHandshakeCancelsTheScheduledReconnect() {
        test::LogCapture log;
        FakeZorqIM server;
        QVERIFY(server.start());
        // The 600 comes after 400 ms, after the 100 ms handshake timeout but before the reconnect
        // due 1000 ms after it.
        server.setHandshake(FakeZorqIM::Handshake::Late, 400);
        IMSocketTimings timings = fastTimings();
        timings.handshakeTimeout = 100ms;
        timings.reconnectDelay = 1000ms;
        auto client = makeClient(credentials("tok"), timings);
        QSignalSpy opened(&server, &FakeZorqIM::connectionOpened);
        QSignalSpy disconnected(client.get(), &IMSocketClient::didDisconnect);
        client->open(server.host(), server.port(), false);
        QVERIFY(opened.wait(kWait));
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);
        QVERIFY(log.contains(QStringLiteral("[IM] handshake timeout → reconnect")));

        // 1500 ms is past the time the cancelled reconnect would have fired.
        QVERIFY(!opened.wait(1500));
        QVERIFY(client->handshakeDone());
        QCOMPARE(server.connectionCount(), 1);
        QCOMPARE(server.openConnectionCount(), 1);
        QCOMPARE(disconnected.size(), 0);
    }

    // A frame refused for its text is logged with what was wrong with it,
    // not only with the protocol's one word for both refusals.
    void refusedFramesSayWhy() {
        test::LogCapture log;
        FakeZorqIM server;
        QVERIFY(server.start());
        auto client = makeClient();
        FakeSocketDelegate delegate;
        client->setDelegate(&delegate);
        client->open(server.host(), server.port(), false);
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);

        // In this frame, byte 11 of 14 (counting from zero) is the \xFF inside the string.
        QVERIFY(server.pushRaw(QByteArray("00603{\"c\":\"\xFF\"}")));
        // Inside gzip, the position and length are those of the inflated text, 7 bytes with byte 5
        // at fault.
        QVERIFY(server.pushGzip(QByteArray("00607\xC0\xAF")));
        QVERIFY(server.pushRaw("006"));
        // A valid frame after the bad ones shows the socket stays open.
        QVERIFY(server.push(603, QJsonObject{{QStringLiteral("n"), 1}}));
        QTRY_VERIFY_WITH_TIMEOUT(delegate.events.contains(QStringLiteral("frame 603 1")), kWait);
        QVERIFY2(log.anyStartsWith(QStringLiteral(
                     "[IM] decode error: not UTF-8 text: byte 11 of 14 is no part of a character")),
                 qPrintable(log.lines().join(u'\n')));
        QVERIFY(log.anyStartsWith(QStringLiteral("[IM] decode error: not UTF-8 text: byte 5 of 7 "
                                                 "after inflating is no part of a character")));
        QVERIFY(log.anyStartsWith(
            QStringLiteral("[IM] decode error: shorter than the five characters of a code")));
        // The log explains each refusal instead of giving the generic short-frame text the decoder
        // throws.
        QVERIFY(!log.anyStartsWith(QStringLiteral("[IM] decode error: WS 帧过短")));
    }

    // A frame that would inflate past the cap is dropped with a line, and
    // the next frame on the same socket arrives; a message above the
    // WebSocket limit ends the socket instead of filling memory.
    void oversizedFramesAreRefused() {
        test::LogCapture log;
        FakeZorqIM server;
        QVERIFY(server.start());
        auto client = makeClient();
        FakeSocketDelegate delegate;
        client->setDelegate(&delegate);
        QSignalSpy disconnected(client.get(), &IMSocketClient::didDisconnect);
        client->open(server.host(), server.port(), false);
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);

        // Inflated, this frame is kMaxFrameBytes + 7 bytes, just over the cap, while its gzip form
        // is small enough to send.
        const QByteArray inflated = "00603" + QByteArray(kMaxFrameBytes, ' ') + "{}";
        QVERIFY(server.pushGzip(inflated));
        QVERIFY(server.push(603, QJsonObject{{QStringLiteral("n"), 1}}));
        QTRY_VERIFY_WITH_TIMEOUT(delegate.events.contains(QStringLiteral("frame 603 1")), kWait);
        // "frame 603" without a value would be the oversized frame reaching the delegate.
        QVERIFY(!delegate.events.contains(QStringLiteral("frame 603")));
        QVERIFY(log.anyStartsWith(
            QStringLiteral("[IM] decode error: gzip 解压后超过 %1 字节").arg(kMaxFrameBytes)));
        QCOMPARE(disconnected.size(), 0);

        // kMaxFrameBytes + 5 raw bytes go over the socket's message limit, so the socket itself
        // ends instead of the decoder refusing the frame.
        QVERIFY(server.pushRaw("00603" + QByteArray(kMaxFrameBytes, ' ')));
        // Sending and refusing the whole oversized frame is slow under load.
        QTRY_VERIFY_WITH_TIMEOUT(disconnected.size() > 0, 4 * kWait);
        // 1009 is the WebSocket "message too big" close code.
        QCOMPARE(server.connections().first().closeCode, 1009);
        // The end counts as an unexpected loss, so the client opens a second socket and handshakes
        // again.
        QTRY_COMPARE_WITH_TIMEOUT(server.connectionCount(), 2, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);
    }

    // What the server sends reaches the log escaped and cut: a line break in
    // a key cannot forge a line, and a huge call field makes one bounded line.
    void serverDataCannotForgeOrFloodTheLog() {
        test::LogCapture log;
        FakeZorqIM server;
        QVERIFY(server.start());
        auto client = makeClient();
        QSignalSpy received(client.get(), &IMSocketClient::didReceive);
        client->open(server.host(), server.port(), false);
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);

        // The key holds a line break followed by text that copies the handshake line, to test
        // whether a false log line could be made.
        QVERIFY(server.push(603, QJsonObject{{QStringLiteral("a\n[IM] ← handshake OK (600)"), 1}}));
        QVERIFY(
            server.push(805, QJsonObject{{QStringLiteral("id"), QString(4 * 1024 * 1024, u'z')}}));
        // The three frames are the 600, the 603 and the 805.
        QTRY_VERIFY_WITH_TIMEOUT(received.size() >= 3, kWait);

        // Only the real handshake line starts with that text; the key shows up escaped as \n
        // inside one 603 line.
        QCOMPARE(log.linesStartingWith(QStringLiteral("[IM] ← handshake OK (600)")).size(), 1);
        QVERIFY(log.contains(
            QStringLiteral("[IM] ← cmd=603 bodyKeys=[\"a\\n[IM] ← handshake OK (600)\"]")));
        const QStringList call = log.linesStartingWith(QStringLiteral("[IM] ← cmd=805 callBody="));
        QCOMPARE(call.size(), 1);
        // The 4 MiB field is cut to at most kMaxLogLineLength plus 32 characters, and the line
        // ends with a " more)" note.
        QVERIFY(call.first().size() <= kMaxLogLineLength + 32);
        QVERIFY(call.first().endsWith(QStringLiteral(" more)")));
    }

    // Many frames from the server and many sends from other threads keep
    // their order.
    void orderAcrossThreads() {
        FakeZorqIM server;
        QVERIFY(server.start());
        // Echo is off so the server's replies do not mix with the 200 pushed 603 frames.
        server.setEchoChats(false);
        auto client = makeClient();
        FakeSocketDelegate delegate;
        client->setDelegate(&delegate);
        client->open(server.host(), server.port(), false);
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);

        constexpr int kCount = 200;
        // All 200 frames are pushed before the sender thread starts, so both directions are busy
        // at the same time.
        for (int n = 0; n < kCount; ++n)
            server.push(603, QJsonObject{{QStringLiteral("n"), n}});
        // Sends come from a thread other than the client's, so ordering must hold across the
        // handoff between threads.
        std::thread sender([&client] {
            for (int n = 0; n < kCount; ++n) {
                client->send(IMCommand::friendChatReq, QJsonObject{{QStringLiteral("n"), n}});
            }
        });
        sender.join();
        QTRY_COMPARE_WITH_TIMEOUT(delegate.events.size(), 2 + kCount, kWait);
        for (int n = 0; n < kCount; ++n) {
            // Events 0 and 1 are the connect and the 600, so frame n is at index 2 + n.
            QCOMPARE(delegate.events[2 + n], QStringLiteral("frame 603 %1").arg(n));
        }
        QTRY_VERIFY_WITH_TIMEOUT(codes(server.frames()).count(602) == kCount, kWait);
        int expected = 0;
        for (const WsFrame& frame : server.frames()) {
            if (frame.code() != 602) continue;
            // mid(5) drops the five-character code, leaving the JSON body, whose n values must run
            // 0, 1, 2 and so on.
            QCOMPARE(QJsonDocument::fromJson(frame.bytes.mid(5)).object().value("n").toInt(),
                     expected++);
        }
    }

    // A client that goes while its socket is open takes its thread with it,
    // and a delegate that goes first hears nothing more.
    void teardown() {
        FakeZorqIM server;
        QVERIFY(server.start());
        auto client = makeClient();
        auto delegate = std::make_unique<FakeSocketDelegate>();
        client->setDelegate(delegate.get());
        client->open(server.host(), server.port(), false);
        QTRY_VERIFY_WITH_TIMEOUT(client->handshakeDone(), kWait);
        // The delegate is destroyed while it is still set on the client; the 603 pushed next must
        // not reach it.
        delegate.reset();
        server.push(603, QJsonObject{{QStringLiteral("n"), 1}});
        QSignalSpy received(client.get(), &IMSocketClient::didReceive);
        // The didReceive signal still fires without a delegate, which shows the frame was read.
        QVERIFY(received.wait(kWait));
        QSignalSpy closed(&server, &FakeZorqIM::connectionClosed);
        // Destroying the client with its socket open must close the connection to the server.
        client.reset();
        QVERIFY(closed.wait(kWait));
    }
};

// Runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestIMSocket)
#include "test_im_socket.moc"
