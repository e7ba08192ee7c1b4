// Two call controllers, caller and callee, each on its own IM connection to
// the local test server, whose call relay carries the frames between them.

#include "services/calls/call_attention.h"
#include "services/calls/call_controller.h"
#include "support/api_fixture.h"
#include "support/call_pair_fixture.h"
#include "support/fake_call_media_engine.h"
#include "support/json_literals.h"
#include "support/log_capture.h"
#include "support/manual_call_clock.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using namespace std::chrono_literals;
using fakezorq::FakeZorqIM;
using fakezorq::Reply;
using fakezorq::WsFrame;
using kivo::test::FakeCallMediaEngine;
using kivo::test::jsonObject;
using kivo::test::kCalleeUid;
using kivo::test::kCallerUid;
using kivo::test::ManualCallClock;

namespace {
// The shared timeout for every qWaitFor and QTRY wait in these tests.
constexpr int kWait = test::CallSide::kWait;

// Counts each call so tests can check that an invitation raised the window and beeped exactly
// once.
class FakeCallAttention : public CallAttention {
public:
    int fronts = 0;
    int beeps = 0;
    void bringToFront() override { ++fronts; }
    void alertBeep() override { ++beeps; }
};

// One side of a call: its connection, controller, fake engine and clock.
struct Side : test::CallSide {
    ManualCallClock clock;
    FakeCallAttention attention;
    // The controller owns the fake engine; this pointer is kept only to inspect it. A test that
    // installs a new engine must repoint it.
    FakeCallMediaEngine* engine = nullptr;

    // The controller is built on the socket the base CallSide holds for this token, with the fake
    // engine, the manual clock and the fake attention.
    Side(FakeZorqIM& server, const QString& token)
        : CallSide(token) {
        auto fake = std::make_unique<FakeCallMediaEngine>();
        engine = fake.get();
        CallControllerEnvironment environment;
        environment.clock = &clock;
        environment.attention = &attention;
        start(server, std::make_unique<CallController>(socket.get(), std::move(fake), environment));
    }
    // The controller reads the clock and the attention.
    ~Side() { stop(); }
};

// The JSON bodies of the frames one socket sent with a code.
QList<QByteArray> sentBodies(const FakeZorqIM& server, int connection, int code) {
    // Drops the first five bytes of each matching frame, leaving the JSON text that the tests
    // compare against literal bodies.
    QList<QByteArray> bodies;
    for (const WsFrame& frame : server.frames(connection))
        if (frame.code() == code) bodies << frame.bytes.mid(5);
    return bodies;
}

// Only codes 800 and above are kept, the range these call tests use, so other traffic on the
// connection does not change the expected lists.
QList<int> sentCodes(const FakeZorqIM& server, int connection) {
    QList<int> codes;
    for (const WsFrame& frame : server.frames(connection))
        if (frame.code() >= 800) codes << frame.code();
    return codes;
}
} // namespace

class TestCallController : public QObject {
    Q_OBJECT

    std::unique_ptr<test::APIFixture> m_api;
    // Holds the caller and callee sides, started in init and stopped in cleanup, so every test
    // begins with fresh controllers, clocks and engines.
    test::CallPair<Side> m_calls;

    CallController& caller() { return *m_calls.caller->controller; }
    CallController& callee() { return *m_calls.callee->controller; }

    // The caller rings the callee and both show the call.
    bool ring(CallType type = CallType::audio) {
        // Returns false on timeout instead of failing, so callers wrap the call in QVERIFY and the
        // failure points at their line.
        caller().startOutgoing(kCalleeUid, QStringLiteral("Bea"), QStringLiteral("/b.png"), type);
        return QTest::qWaitFor([&] { return callee().isPresented(); }, kWait);
    }

    // Rings, accepts and waits until both sides report connected media.
    bool connectCall() {
        // Proceeds in three phases: ring; wait for code 816 to reach the caller and both web views
        // to exist; accept. It then waits until the caller has applied one answer, each side has
        // two remote candidates, and both report connected.
        if (!ring()) return false;
        // Both warm-ups are done, so that the offer finds the ICE list.
        if (!QTest::qWaitFor(
                [&] {
                    return m_calls.relay->codesTo(m_calls.caller->connection).contains(816) &&
                           m_calls.caller->engine->hasWebView() &&
                           m_calls.callee->engine->hasWebView();
                },
                kWait))
            return false;
        callee().accept();
        return QTest::qWaitFor(
            [&] {
                return m_calls.caller->engine->count(QStringLiteral("applyRemoteAnswer")) == 1 &&
                       m_calls.callee->engine->count(QStringLiteral("addRemoteIce")) == 2 &&
                       m_calls.caller->engine->count(QStringLiteral("addRemoteIce")) == 2 &&
                       m_calls.caller->controller->connected() &&
                       m_calls.callee->controller->connected();
            },
            kWait);
    }

private Q_SLOTS:
    void initTestCase() {
        // Created once for all tests; init resets it before each one.
        m_api = std::make_unique<test::APIFixture>();
        QVERIFY(m_api->start());
    }

    void init() {
        m_api->reset();
        // Every test's ICE list has one STUN entry, which is why iceServers().size() is 1 wherever
        // a list was fetched.
        m_api->server.setReply(test::APIFixture::route(QStringLiteral("/im/turnserver")),
                               Reply::success(test::jsonValue(
                                   R"({"iceServers":[{"urls":"stun:stun.example.org:3478"}]})")));
        // The caller's own avatar path, which the callee later shows in its peer info.
        m_calls.start(QStringLiteral("/a.png"));
    }

    void cleanup() { m_calls.stop(); }

    void invitationRingbackAcceptAndMediaRelayed() {
        test::LogCapture log;
        QSignalSpy presentation(&caller(), &CallController::presentationRequested);
        // A video call with no avatar: status and presentation change immediately, before the
        // server answers.
        caller().startOutgoing(kCalleeUid, QStringLiteral("Bea"), std::nullopt, CallType::video);
        QCOMPARE(caller().statusText(), QStringLiteral("正在视频呼叫…"));
        QVERIFY(caller().isPresented());
        QCOMPARE(presentation.count(), 1);
        QCOMPARE(caller().role(), CallRole::caller);
        QCOMPARE(caller().peer()->uid, kCalleeUid);
        QVERIFY(log.contains(QStringLiteral("[call] → 800 touid=2002 type=2")));

        // The callee rings.
        QTRY_VERIFY_WITH_TIMEOUT(callee().isPresented(), kWait);
        // The 800 body carries touid as a string, and type 2 for video.
        QTRY_COMPARE_WITH_TIMEOUT(sentBodies(*m_calls.im, m_calls.caller->connection, 800),
                                  QList<QByteArray>{R"({"touid":"2002","type":2})"}, kWait);
        QCOMPARE(callee().role(), CallRole::callee);
        QCOMPARE(callee().callType(), CallType::video);
        QCOMPARE(callee().statusText(), QStringLiteral("邀请你视频通话"));
        // The call id comes from the relay; the log keeps both the parsed id and the raw value.
        QCOMPARE(callee().callId(), std::optional<QString>(QStringLiteral("7001")));
        QCOMPARE(callee().peer(),
                 std::optional<CallPeerInfo>(
                     CallPeerInfo{kCallerUid, QStringLiteral("Ann"), QStringLiteral("/a.png")}));
        QCOMPARE(m_calls.callee->attention.fronts, 1);
        QCOMPARE(m_calls.callee->attention.beeps, 1);
        QVERIFY(log.contains(QStringLiteral(R"([call] incoming id=7001 rawId="7001")")));

        // The caller hears the ringback and learns the id.
        QTRY_COMPARE_WITH_TIMEOUT(caller().statusText(), QStringLiteral("对方响铃中…"), kWait);
        QCOMPARE(caller().callId(), std::optional<QString>(QStringLiteral("7001")));

        // Both warmed up their media with the server's ICE list.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_calls.callee->engine->hasWebView() && m_calls.caller->engine->hasWebView(), kWait);
        // The one entry matches the turnserver reply set in init.
        QCOMPARE(caller().iceServers().size(), 1);
        QVERIFY(log.contains(QStringLiteral("[call] turn servers=1")));
        QVERIFY(m_calls.caller->engine->video);

        // Accepting marks the callee answered at once and starts its talk timer at 00:00. It sends
        // 802 with result 1 and an empty reason.
        callee().accept();
        QVERIFY(callee().answered());
        QCOMPARE(callee().statusText(), QStringLiteral("00:00"));
        QTRY_COMPARE_WITH_TIMEOUT(sentBodies(*m_calls.im, m_calls.callee->connection, 802),
                                  QList<QByteArray>{R"({"id":"7001","reason":"","result":1})"},
                                  kWait);

        // Offer, answer and candidates travel both ways.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_calls.caller->engine->count(QStringLiteral("applyRemoteAnswer")), 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_calls.callee->engine->remoteCandidates.size(), 2, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(m_calls.caller->engine->remoteCandidates.size(), 2, kWait);
        QCOMPARE(
            m_calls.callee->engine->remoteOffers.first().value(QStringLiteral("sdp")).toString(),
            FakeCallMediaEngine::secretSdp(QStringLiteral("offer")));
        QCOMPARE(
            m_calls.caller->engine->remoteAnswers.first().value(QStringLiteral("sdp")).toString(),
            FakeCallMediaEngine::secretSdp(QStringLiteral("answer")));
        QCOMPARE(m_calls.callee->engine->remoteCandidates.first(),
                 FakeCallMediaEngine::candidate(1));
        // Each side sends its opening code, one description (804 offer or 806 answer), and three
        // ICE frames. Only two candidates arrive on the other side: the caller's last 808 carries
        // only the id.
        QCOMPARE(sentCodes(*m_calls.im, m_calls.caller->connection),
                 (QList<int>{800, 804, 808, 808, 808}));
        QCOMPARE(sentCodes(*m_calls.im, m_calls.callee->connection),
                 (QList<int>{802, 806, 810, 810, 810}));
        QTRY_COMPARE_WITH_TIMEOUT(sentBodies(*m_calls.im, m_calls.caller->connection, 808).last(),
                                  QByteArray(R"({"id":"7001"})"), kWait);
        QVERIFY(caller().answered() && caller().connected());
        QVERIFY(callee().answered() && callee().connected());
        QCOMPARE(caller().statusText(), QStringLiteral("00:00"));
        QVERIFY(log.contains(QStringLiteral("[call] → 804 offer id=7001 sdpType=offer")));
        QVERIFY(log.contains(QStringLiteral("[call] → 806 answer id=7001")));
        QVERIFY(log.contains(QStringLiteral("[call] ← 805 [id, sdp]")));

        // Nothing of a description or a candidate reached the log.
        const QString all = log.lines().join(u'\n');
        QVERIFY2(!all.contains(QStringLiteral("s3cretPwd")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("198.51.100")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("192.0.2")), qPrintable(all));
    }

    void hangUpFromEitherSide_data() {
        QTest::addColumn<bool>("callerHangsUp");
        QTest::newRow("caller") << true;
        QTest::newRow("callee") << false;
    }
    void hangUpFromEitherSide() {
        QFETCH(bool, callerHangsUp);
        QVERIFY(connectCall());
        // The log capture starts after connecting, so it checks only the end of the call.
        Side& hanger = callerHangsUp ? *m_calls.caller : *m_calls.callee;
        Side& other = callerHangsUp ? *m_calls.callee : *m_calls.caller;
        test::LogCapture log;
        hanger.controller->hangupOrCancel();
        QVERIFY(!hanger.controller->isPresented());
        QCOMPARE(hanger.controller->statusText(), QStringLiteral("通话结束"));
        // The side hanging up sends 812 with the call id. The other side ends with a status of its
        // own, different from the hanger's.
        QTRY_COMPARE_WITH_TIMEOUT(sentBodies(*m_calls.im, hanger.connection, 812),
                                  QList<QByteArray>{R"({"id":"7001"})"}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!other.controller->isPresented(), kWait);
        QCOMPARE(other.controller->statusText(), QStringLiteral("通话已结束"));
        QVERIFY(log.contains(
            QStringLiteral(R"([call] end reason=通话已结束 hanguptype=0 body={"id":"7001"})")));
        // Both sides return fully to idle: no id, no peer, duration 00:00, the engine closed last,
        // and no timer left on the manual clock.
        for (Side* side : {&hanger, &other}) {
            QVERIFY(!side->controller->answered() && !side->controller->connected());
            QVERIFY(!side->controller->callId() && !side->controller->peer());
            QCOMPARE(side->controller->durationText(), QStringLiteral("00:00"));
            QCOMPARE(side->engine->calls.last(), QStringLiteral("close"));
            QCOMPARE(side->clock.runningTimers(), 0);
        }
    }

    // Rejecting sends 802 with result 2 and a reason. The caller's status then shows exactly that
    // reason.
    void rejectEndsBothSides() {
        QVERIFY(ring());
        callee().reject();
        QCOMPARE(callee().statusText(), QStringLiteral("已拒绝"));
        QVERIFY(!callee().isPresented());
        QTRY_COMPARE_WITH_TIMEOUT(sentBodies(*m_calls.im, m_calls.callee->connection, 802),
                                  QList<QByteArray>{R"({"id":"7001","reason":"拒绝","result":2})"},
                                  kWait);
        // The refusal's own reason is what the caller sees.
        QTRY_VERIFY_WITH_TIMEOUT(!caller().isPresented(), kWait);
        QCOMPARE(caller().statusText(), QStringLiteral("拒绝"));
    }

    // Cancelling depends on whether the caller knows the id. Without a ringback it sends 814 {};
    // once the ringback gave id 7001 it sends 812 with the id. The callee's status differs between
    // the two.
    void cancelBeforeAnswer_data() {
        QTest::addColumn<bool>("ringback");
        QTest::addColumn<int>("sentCode");
        QTest::addColumn<QByteArray>("sentBody");
        QTest::addColumn<QString>("calleeStatus");
        QTest::newRow("before any id: 814")
            << false << 814 << QByteArray("{}") << QStringLiteral("对方已取消");
        QTest::newRow("id known from the ringback: 812")
            << true << 812 << QByteArray(R"({"id":"7001"})") << QStringLiteral("通话已结束");
    }
    void cancelBeforeAnswer() {
        QFETCH(bool, ringback);
        QFETCH(int, sentCode);
        QFETCH(QByteArray, sentBody);
        QFETCH(QString, calleeStatus);
        m_calls.relay->setRingback(ringback);
        QVERIFY(ring());
        // Only the ringback row waits for the id, so that hangupOrCancel takes the 812 path.
        if (ringback) QTRY_VERIFY_WITH_TIMEOUT(caller().callId().has_value(), kWait);
        caller().hangupOrCancel();
        QCOMPARE(caller().statusText(), QStringLiteral("通话结束"));
        QTRY_COMPARE_WITH_TIMEOUT(sentBodies(*m_calls.im, m_calls.caller->connection, sentCode),
                                  QList<QByteArray>{sentBody}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!callee().isPresented(), kWait);
        QCOMPARE(callee().statusText(), calleeStatus);
    }

    // The unanswered wait is 60 seconds on the manual clock. At 59 the call is still shown and no
    // 814 has been sent; at 60 it ends. It sends 814 {} even though the id is known, unlike a user
    // cancel, which sends 812.
    void noAnswerCancelsAfterSixtySeconds() {
        QVERIFY(ring());
        QTRY_VERIFY_WITH_TIMEOUT(caller().callId().has_value(), kWait);
        m_calls.caller->clock.advanceSeconds(59);
        QVERIFY(caller().isPresented());
        QVERIFY(sentBodies(*m_calls.im, m_calls.caller->connection, 814).isEmpty());
        m_calls.caller->clock.advanceSeconds(1);
        QVERIFY(!caller().isPresented());
        QCOMPARE(caller().statusText(), QStringLiteral("无人接听"));
        // 814 with an empty body, although the ringback gave the id.
        QTRY_COMPARE_WITH_TIMEOUT(sentBodies(*m_calls.im, m_calls.caller->connection, 814),
                                  QList<QByteArray>{"{}"}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!callee().isPresented(), kWait);
        QCOMPARE(callee().statusText(), QStringLiteral("对方已取消"));
        QCOMPARE(m_calls.caller->clock.runningTimers(), 0);
    }

    // Once answered, the wait timer no longer applies: even at 120 seconds the call is still shown
    // and no 814 is sent.
    void answeredCallIsNotCancelledByTheWaitTimer() {
        QVERIFY(connectCall());
        m_calls.caller->clock.advanceSeconds(120);
        QVERIFY(caller().isPresented());
        QVERIFY(sentBodies(*m_calls.im, m_calls.caller->connection, 814).isEmpty());
    }

    // With no id yet, a media failure logs its reason and ends the call. The 812 it sends carries
    // only hanguptype 5.
    void mediaFailureBeforeAnyId() {
        m_calls.relay->setRingback(false);
        QVERIFY(ring());
        QVERIFY(!caller().callId());
        test::LogCapture log;
        m_calls.caller->engine->emitEvent(
            CallMediaEvent::failed(QStringLiteral("WebRTC 页面超时")));
        QVERIFY(log.contains(QStringLiteral("[call] webrtc failed WebRTC 页面超时")));
        QCOMPARE(caller().statusText(), QStringLiteral("媒体建立失败"));
        QVERIFY(!caller().isPresented());
        QTRY_COMPARE_WITH_TIMEOUT(sentBodies(*m_calls.im, m_calls.caller->connection, 812),
                                  QList<QByteArray>{R"({"hanguptype":5})"}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!callee().isPresented(), kWait);
        QCOMPARE(callee().statusText(), QStringLiteral("通话已结束"));
    }

    // After accepting, a media failure leaves the call up. The talk timer keeps counting to 00:05,
    // and no 812 is sent.
    void mediaFailureAfterAnswerKeepsTheCall() {
        QVERIFY(ring());
        callee().accept();
        m_calls.callee->engine->emitEvent(CallMediaEvent::failed(QStringLiteral("ICE failed")));
        QVERIFY(callee().isPresented());
        m_calls.callee->clock.advanceSeconds(5);
        QCOMPARE(callee().statusText(), QStringLiteral("00:05"));
        QVERIFY(sentBodies(*m_calls.im, m_calls.callee->connection, 812).isEmpty());
    }

    // One second shows 00:01. Adding 3724 gives 3725 seconds, which is 62 minutes and 5 seconds:
    // minutes are not folded into hours, so it reads 62:05. The duration signal fires once per
    // second, 3725 times in all. formatDuration(6007) gives 100:07.
    void talkTimeText() {
        QVERIFY(connectCall());
        QSignalSpy durations(&caller(), &CallController::durationTextChanged);
        m_calls.caller->clock.advanceSeconds(1);
        QCOMPARE(caller().durationText(), QStringLiteral("00:01"));
        QCOMPARE(caller().statusText(), QStringLiteral("00:01"));
        m_calls.caller->clock.advanceSeconds(3724);
        QCOMPARE(caller().durationText(), QStringLiteral("62:05"));
        QCOMPARE(caller().statusText(), QStringLiteral("62:05"));
        QCOMPARE(durations.count(), 3725);
        QCOMPARE(CallController::formatDuration(100 * 60 + 7), QStringLiteral("100:07"));
    }

    void secondCallWhileShownIsDropped() {
        QVERIFY(ring());
        test::LogCapture log;
        // A second outgoing call while one is shown is dropped: the peer stays the callee, and no
        // 800 is logged.
        caller().startOutgoing(3003, QStringLiteral("Cy"), std::nullopt, CallType::audio);
        QCOMPARE(caller().peer()->uid, kCalleeUid);
        QVERIFY(!log.anyStartsWith(QStringLiteral("[call] → 800")));
        // An invitation during a call leaves the call as it is.
        m_calls.im->pushTo(m_calls.callee->connection, 801,
                           jsonObject(R"({"fromuid":3003,"id":"9999","type":2})"));
        // A candidate-less 809 behind it marks when the invitation was handled.
        m_calls.im->pushTo(m_calls.callee->connection, 809, QJsonObject());
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("[call] ← 809 ice")), kWait);
        QCOMPARE(callee().callId(), std::optional<QString>(QStringLiteral("7001")));
        QCOMPARE(callee().peer()->uid, kCallerUid);
        QCOMPARE(m_calls.callee->attention.beeps, 1);
    }

    void acceptWithoutIdKeepsRinging() {
        // An invitation with no id is still shown. Accepting is refused with a log line; the
        // callee stays unanswered and keeps the invitation status for audio type 1.
        m_calls.im->pushTo(m_calls.callee->connection, 801,
                           jsonObject(R"({"fromuid":5,"type":1})"));
        QTRY_VERIFY_WITH_TIMEOUT(callee().isPresented(), kWait);
        test::LogCapture log;
        callee().accept();
        QVERIFY(log.contains(QStringLiteral("[call] accept aborted: empty callId")));
        QVERIFY(!callee().answered());
        QCOMPARE(callee().statusText(), QStringLiteral("邀请你语音通话"));
        // Refusing without an id sends nothing and still ends the call.
        callee().reject();
        QCOMPARE(callee().statusText(), QStringLiteral("已拒绝"));
        // A callee that hangs up without an id sends 812 {}, not 814.
        m_calls.im->pushTo(m_calls.callee->connection, 801,
                           jsonObject(R"({"fromuid":5,"type":1})"));
        QTRY_VERIFY_WITH_TIMEOUT(callee().isPresented(), kWait);
        callee().hangupOrCancel();
        QTRY_COMPARE_WITH_TIMEOUT(sentCodes(*m_calls.im, m_calls.callee->connection),
                                  QList<int>{812}, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(sentBodies(*m_calls.im, m_calls.callee->connection, 812),
                                  QList<QByteArray>{"{}"}, kWait);
    }

    // A fromuid of "0" and an empty 801 are both logged as received, and neither is shown. The
    // logged body lists keys in QJsonObject's sorted order, so "from" comes before "fromuid".
    void invitationWithoutCallerIsLogged() {
        test::LogCapture log;
        m_calls.im->pushTo(m_calls.callee->connection, 801,
                           jsonObject(R"({"fromuid":"0","from":55})"));
        m_calls.im->pushTo(m_calls.callee->connection, 801);
        QTRY_VERIFY_WITH_TIMEOUT(log.linesStartingWith(QStringLiteral("[call] ← 801")).size() == 2,
                                 kWait);
        QVERIFY(log.contains(QStringLiteral(
            R"([call] ignore incoming: missing fromuid body={"from":55,"fromuid":"0"})")));
        QVERIFY(!callee().isPresented());
    }

    // While no call is shown, every notice but an invitation is ignored.
    void noticesWhileIdleAreIgnored_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("803 accept") << 803 << QByteArray(R"({"id":"5","result":1})");
        QTest::newRow("805 offer")
            << 805 << QByteArray(R"({"id":"5","sdp":{"type":"offer","sdp":"v"}})");
        QTest::newRow("807 answer") << 807 << QByteArray(R"({"sdp":{"type":"answer","sdp":"v"}})");
        QTest::newRow("809 ice") << 809 << QByteArray(R"({"candidate":{"candidate":"c"}})");
        QTest::newRow("811 ice") << 811 << QByteArray(R"({"candidate":{"candidate":"c"}})");
        QTest::newRow("813 end") << 813 << QByteArray("{}");
        QTest::newRow("815 cancel") << 815 << QByteArray("{}");
        QTest::newRow("816 accepted") << 816 << QByteArray(R"({"id":"5","status":2})");
        QTest::newRow("888 accepted") << 888 << QByteArray(R"({"id":"5","status":3})");
    }
    // An ignored notice leaves everything untouched: no presentation or status signal, no id, no
    // engine call, no running timer, no frame sent.
    void noticesWhileIdleAreIgnored() {
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        test::LogCapture log;
        QSignalSpy presentation(&caller(), &CallController::presentationRequested);
        QSignalSpy status(&caller(), &CallController::statusTextChanged);
        m_calls.im->pushTo(m_calls.caller->connection, code, jsonObject(body));
        const QString ignored = QStringLiteral("[call] ignore %1: no call shown").arg(code);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(ignored), kWait);
        QCOMPARE(presentation.count(), 0);
        QCOMPARE(status.count(), 0);
        QVERIFY(!caller().callId() && !caller().answered());
        QVERIFY(m_calls.caller->engine->calls.isEmpty());
        QCOMPARE(m_calls.caller->clock.runningTimers(), 0);
        QVERIFY(sentCodes(*m_calls.im, m_calls.caller->connection).isEmpty());
    }

    void noticeOfAnotherCallIsIgnored_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("813 end") << 813 << QByteArray(R"({"id":"9999"})");
        // This id is a JSON number, yet it is still compared with the current id and logged as
        // 9999.
        QTest::newRow("803 refusal") << 803 << QByteArray(R"({"id":9999,"result":2})");
        QTest::newRow("816 status") << 816 << QByteArray(R"({"id":"9999","status":1})");
        QTest::newRow("807 answer")
            << 807 << QByteArray(R"({"id":"9999","sdp":{"type":"answer","sdp":"v"}})");
    }
    void noticeOfAnotherCallIsIgnored() {
        QFETCH(int, code);
        QFETCH(QByteArray, body);
        QVERIFY(ring());
        // Waiting for the ringback status ensures the current id is 7001 before the foreign notice
        // arrives.
        QTRY_COMPARE_WITH_TIMEOUT(caller().statusText(), QStringLiteral("对方响铃中…"), kWait);
        test::LogCapture log;
        QSignalSpy status(&caller(), &CallController::statusTextChanged);
        m_calls.im->pushTo(m_calls.caller->connection, code, jsonObject(body));
        const QString ignored =
            QStringLiteral("[call] ignore %1: id=9999 is not the current call id=7001").arg(code);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(ignored), kWait);
        QVERIFY(caller().isPresented());
        QVERIFY(!caller().answered());
        QCOMPARE(status.count(), 0);
        QCOMPARE(caller().callId(), std::optional<QString>(QStringLiteral("7001")));
    }

    // Where ids are missing, notices act as they always did.
    void noticesWithoutIdsStillCount() {
        QVERIFY(ring());
        QTRY_VERIFY_WITH_TIMEOUT(caller().callId().has_value(), kWait);
        // This 813 has no id at all, so it still ends the current call.
        m_calls.im->pushTo(m_calls.caller->connection, 813, jsonObject(R"({"hanguptype":2})"));
        QTRY_VERIFY_WITH_TIMEOUT(!caller().isPresented(), kWait);
        QCOMPARE(caller().statusText(), QStringLiteral("通话已结束"));
    }

    void callerWithoutIdAdoptsTheFirstOne() {
        m_calls.relay->setRingback(false);
        QVERIFY(ring());
        // With no ringback the caller has no id. It adopts the first one given, with spaces
        // trimmed to "8123", becomes answered, and starts its media as caller once.
        m_calls.im->pushTo(m_calls.caller->connection, 888,
                           jsonObject(R"({"id":" 8123 ","status":2})"));
        QTRY_VERIFY_WITH_TIMEOUT(caller().answered(), kWait);
        QCOMPARE(caller().callId(), std::optional<QString>(QStringLiteral("8123")));
        QTRY_COMPARE_WITH_TIMEOUT(m_calls.caller->engine->count(QStringLiteral("startAsCaller")), 1,
                                  kWait);
    }

    // 816 with status 2 and then 803 each start the caller's media; the
    // second offer only logs.
    void secondOfferOfACallIsSkipped() {
        m_calls.relay->setRingback(false);
        QVERIFY(ring());
        QTRY_VERIFY_WITH_TIMEOUT(m_calls.caller->engine->hasWebView(), kWait);
        m_calls.relay->setHolding(true);
        test::LogCapture log;
        // Both the 816 with status 2 and the 803 start the caller's media, so startAsCaller runs
        // twice. The second offer is skipped with a log line, and only one 804 is sent.
        m_calls.im->pushTo(m_calls.caller->connection, 816,
                           jsonObject(R"({"id":"7001","status":2})"));
        m_calls.im->pushTo(m_calls.caller->connection, 803,
                           jsonObject(R"({"id":"7001","result":true})"));
        QTRY_COMPARE_WITH_TIMEOUT(m_calls.caller->engine->count(QStringLiteral("startAsCaller")), 2,
                                  kWait);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("[call] skip duplicate offer")),
                                 kWait);
        QVERIFY(log.contains(QStringLiteral("[call] 816 status=2 treat as accepted")));
        QTRY_COMPARE_WITH_TIMEOUT(sentBodies(*m_calls.im, m_calls.caller->connection, 804).size(),
                                  1, kWait);
    }

    void answerBeforeAnyAcceptanceForcesTheCallUp() {
        QVERIFY(ring());
        QTRY_VERIFY_WITH_TIMEOUT(caller().callId().has_value(), kWait);
        test::LogCapture log;
        // This answer arrives before any 803, and its sdp is a JSON string rather than an object.
        // The caller is forced into the answered state and applies the answer once.
        m_calls.im->pushTo(m_calls.caller->connection, 807,
                           QJsonObject{{QStringLiteral("sdp"),
                                        QStringLiteral("{\"type\":\"answer\",\"sdp\":\"v=0\"}")}});
        QTRY_VERIFY_WITH_TIMEOUT(caller().answered(), kWait);
        QVERIFY(log.contains(QStringLiteral("[call] 807 without 803 — force accepted")));
        QCOMPARE(m_calls.caller->engine->count(QStringLiteral("applyRemoteAnswer")), 1);
        // Being answered stops the 60-second wait, so the call survives it.
        m_calls.caller->clock.advanceSeconds(60);
        QVERIFY(caller().isPresented());

        // A broken offer leaves the call up with a status saying so.
        m_calls.im->pushTo(m_calls.callee->connection, 805,
                           jsonObject(R"({"id":"7001","sdp":{"sdp":"v"}})"));
        QTRY_COMPARE_WITH_TIMEOUT(callee().statusText(), QStringLiteral("对方通话数据异常"), kWait);
        QVERIFY(log.contains(QStringLiteral("[call] invalid offer sdp object keys=[sdp]")));
        QVERIFY(callee().isPresented());
    }

    // The application installs its engine after the store made the
    // controller; never in the middle of a call.
    void engineIsReplacedOnlyWhileIdle() {
        auto replacement = std::make_unique<FakeCallMediaEngine>();
        FakeCallMediaEngine* installed = replacement.get();
        // While idle, the new engine takes effect at once. The controller owned the first fake, so
        // the side's pointer must move to the new one.
        caller().setMediaEngine(std::move(replacement));
        QCOMPARE(&caller().engine(), installed);
        m_calls.caller->engine = installed; // the first one is gone
        QVERIFY(connectCall());
        QCOMPARE(installed->count(QStringLiteral("startAsCaller")), 1);

        auto late = std::make_unique<FakeCallMediaEngine>();
        // During a connected call, installing another engine is ignored, and the controller keeps
        // the one in use.
        caller().setMediaEngine(std::move(late));
        QCOMPARE(&caller().engine(), installed);
    }

    // Media work of a call that ended while the ICE list loaded gives up.
    void lateMediaTaskOfAnEndedCallGivesUp_data() {
        QTest::addColumn<bool>("asCaller");
        QTest::newRow("caller's warm-up") << true;
        QTest::newRow("callee's warm-up") << false;
    }
    void lateMediaTaskOfAnEndedCallGivesUp() {
        QFETCH(bool, asCaller);
        const QString route = test::APIFixture::route(QStringLiteral("/im/turnserver"));
        // The first two turnserver requests are delayed by 300 ms, long enough for the hangup to
        // land while the list is still loading.
        m_api->server.delayNth(route, 1, 300);
        m_api->server.delayNth(route, 2, 300);
        Side& side = asCaller ? *m_calls.caller : *m_calls.callee;
        if (asCaller) {
            caller().startOutgoing(kCalleeUid, QStringLiteral("Bea"), std::nullopt,
                                   CallType::video);
        } else {
            m_calls.im->pushTo(m_calls.callee->connection, 801,
                               jsonObject(R"({"fromuid":5,"id":"x1"})"));
            QTRY_VERIFY_WITH_TIMEOUT(callee().isPresented(), kWait);
        }
        side.controller->hangupOrCancel();
        // Once the list has arrived, the media work it was holding up must not have built a web
        // view for the ended call.
        QTRY_VERIFY_WITH_TIMEOUT(!side.controller->iceServers().isEmpty(), kWait);
        QVERIFY2(!side.engine->calls.contains(QStringLiteral("ensureWebView")),
                 qPrintable(side.engine->calls.join(u' ')));
        QVERIFY(!side.engine->hasWebView());
    }

    // Each side asks for the ICE servers once for a call, however many
    // steps of it need them, and later calls reuse the list while it is
    // fresh.
    void iceServersAreAskedOncePerCallAndReusedWhileFresh() {
        const QString route = test::APIFixture::route(QStringLiteral("/im/turnserver"));
        QVERIFY(connectCall());
        // One request per side for the first call. The second call reuses both lists, so the count
        // stays at 2. Only after both clocks pass kIceServersFreshFor does the third call ask
        // again, making 4.
        QCOMPARE(m_api->server.callCount(route), 2); // one per side
        caller().hangupOrCancel();
        QTRY_VERIFY_WITH_TIMEOUT(!callee().isPresented(), kWait);

        QVERIFY(connectCall());
        QCOMPARE(m_api->server.callCount(route), 2);
        QCOMPARE(caller().iceServers().size(), 1);
        caller().hangupOrCancel();
        QTRY_VERIFY_WITH_TIMEOUT(!callee().isPresented(), kWait);

        m_calls.caller->clock.advance(CallController::kIceServersFreshFor);
        m_calls.callee->clock.advance(CallController::kIceServersFreshFor);
        QVERIFY(connectCall());
        QCOMPARE(m_api->server.callCount(route), 4);
    }

    // A storm of invitations, each cancelled at once, asks the server for
    // the list once.
    void aStormOfCallsAsksForTheListOnce() {
        const QString route = test::APIFixture::route(QStringLiteral("/im/turnserver"));
        // Delaying the first request keeps it in flight through all 200 invitations and cancels,
        // so they all wait on one request.
        m_api->server.delayNth(route, 1, 200);
        for (int i = 0; i < 200; ++i) {
            const QByteArray id = QByteArray::number(9000 + i);
            m_calls.im->pushTo(m_calls.callee->connection, 801,
                               jsonObject(R"({"fromuid":5,"id":")" + id + R"("})"));
            m_calls.im->pushTo(m_calls.callee->connection, 815,
                               jsonObject(R"({"id":")" + id + R"("})"));
        }
        m_calls.im->pushTo(m_calls.callee->connection, 801,
                           jsonObject(R"({"fromuid":5,"id":"9999"})"));
        QTRY_VERIFY_WITH_TIMEOUT(callee().isPresented() &&
                                     callee().callId() == std::optional<QString>("9999") &&
                                     m_calls.callee->engine->hasWebView(),
                                 kWait);
        QCOMPARE(m_api->server.callCount(route), 1);
        QCOMPARE(callee().iceServers().size(), 1);
        QCOMPARE(m_calls.callee->engine->iceServers.size(), 1);
    }

    // Calls cancelled in the same turn as they came (a storm of them, with
    // the list of ICE servers still fresh) never make a page; the call that
    // stays gets its one.
    void callsCancelledAsTheyComeMakeNoPage() {
        // A first connected call leaves the callee's list fresh, so later invitations need no
        // request and only page creation is tested.
        QVERIFY(connectCall());
        caller().hangupOrCancel();
        QTRY_VERIFY_WITH_TIMEOUT(!callee().isPresented() && !m_calls.callee->engine->hasWebView(),
                                 kWait);
        FakeCallMediaEngine& engine = *m_calls.callee->engine;
        const int pagesBefore = engine.count(QStringLiteral("ensureWebView"));
        for (int i = 0; i < 50; ++i) {
            const QByteArray id = QByteArray::number(8000 + i);
            // Calling handleNotice directly handles each invitation and its cancel in one turn of
            // the event loop, before any deferred media work runs. None of the 50 may build a
            // page.
            callee().handleNotice(IMCommand::call02Ntf,
                                  jsonObject(R"({"fromuid":5,"id":")" + id + R"("})"));
            callee().handleNotice(IMCommand::call02_2CancelNtf,
                                  jsonObject(R"({"id":")" + id + R"("})"));
        }
        QVERIFY(!callee().isPresented());
        callee().handleNotice(IMCommand::call02Ntf, jsonObject(R"({"fromuid":5,"id":"8999"})"));
        // The invitation that stays gets exactly one new ensureWebView.
        QTRY_VERIFY_WITH_TIMEOUT(engine.hasWebView(), kWait);
        QCOMPARE(engine.count(QStringLiteral("ensureWebView")), pagesBefore + 1);
        QCOMPARE(callee().callId(), std::optional<QString>(QStringLiteral("8999")));
    }

    // A failed request leaves the list empty; it is asked again for a later
    // call, but not before a short while.
    void anEmptyListIsAskedAgainSooner() {
        const QString route = test::APIFixture::route(QStringLiteral("/im/turnserver"));
        // The caller's first turnserver request fails with 500, leaving its list empty. The
        // callee's own request succeeds and returns one server.
        m_api->server.failNth(route, 1, 500);
        QVERIFY(ring());
        QTRY_VERIFY_WITH_TIMEOUT(m_calls.caller->engine->hasWebView(), kWait);
        // The callee asks for its own list when the call reaches it.
        QTRY_COMPARE_WITH_TIMEOUT(callee().iceServers().size(), 1, kWait);
        // Recorded after the callee's request, so the later counts reflect only the caller's
        // requests.
        const int asked = m_api->server.callCount(route);
        QVERIFY(caller().iceServers().isEmpty());
        caller().hangupOrCancel();
        QTRY_VERIFY_WITH_TIMEOUT(!callee().isPresented(), kWait);

        // An empty list is still reused for a while: this call makes no new request.
        caller().startOutgoing(kCalleeUid, QStringLiteral("Bea"), std::nullopt, CallType::audio);
        QTRY_VERIFY_WITH_TIMEOUT(m_calls.caller->engine->hasWebView(), kWait);
        QCOMPARE(m_api->server.callCount(route), asked);
        caller().hangupOrCancel();

        // After kEmptyIceServersFreshFor, the next call asks again, and the list fills with one
        // server.
        m_calls.caller->clock.advance(CallController::kEmptyIceServersFreshFor);
        caller().startOutgoing(kCalleeUid, QStringLiteral("Bea"), std::nullopt, CallType::audio);
        QTRY_COMPARE_WITH_TIMEOUT(m_api->server.callCount(route), asked + 1, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(caller().iceServers().size(), 1, kWait);
    }
};

QTEST_GUILESS_MAIN(TestCallController)
#include "test_call_controller.moc"
