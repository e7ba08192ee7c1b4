/*
 * Tests SpeechInputHelper, which runs recognition sessions on a SpeechRecognizer and passes every
 * result to an update callback and the final one to a final callback. It also exposes the
 * listening state, the partial text and an error message. start is a coroutine: it asks for
 * authorisation, checks availability and opens a session, and any failure along the way ends up in
 * errorMessage. After that, the recogniser's recognized and failed signals drive the helper.
 * FakeRecognizer plays the platform side and counts the sessions it starts and stops.
 */
#include "platform/linux/unavailable_speech_recognizer.h"
#include "services/speech/speech_input_helper.h"
#include "support/task_runner.h"

#include <QSignalSpy>
#include <QTest>
#include <thread>

using namespace kivo;

namespace {

// A recogniser the test drives: it answers the permission question as told
// and delivers what the test emits.
class FakeRecognizer : public SpeechRecognizer {
public:
    // The answer requestAuthorization gives; false is the denied-permission case.
    bool authorized = true;
    bool available = true;
    // When set, startSession returns this text as its failure and opens no session.
    std::optional<QString> startFailure;
    int sessionsStarted = 0;
    int sessionsStopped = 0;
    bool running = false;

    QCoro::Task<bool> requestAuthorization() override { co_return authorized; }
    bool isAvailable() const override { return available; }
    std::optional<QString> startSession() override {
        if (startFailure) return startFailure;
        ++sessionsStarted;
        running = true;
        return std::nullopt;
    }
    void stopSession() override {
        // A stop counts only while a session runs, so stopping while idle or stopping twice is not
        // counted.
        if (running) ++sessionsStopped;
        running = false;
    }
};

// Collects the texts the helper passes to its update and final callbacks.
struct Calls {
    QStringList updates;
    QStringList finals;
};

} // namespace

class TestSpeechInputHelper : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeRecognizer> m_ownFake;
    // Non-owning pointer to the fake, kept so tests can set its flags and emit its signals.
    FakeRecognizer* m_fake = nullptr;
    std::unique_ptr<SpeechInputHelper> m_helper;
    Calls m_calls;

    void start() {
        // Tests read the helper's state right after this call, relying on runTask to finish the
        // start coroutine first.
        test::runTask(m_helper->start([this](const QString& t) { m_calls.updates.append(t); },
                                      [this](const QString& t) { m_calls.finals.append(t); }));
    }

private Q_SLOTS:
    void init() {
        // The helper is destroyed first because it holds a reference to the old fake, which the
        // next line replaces.
        m_helper.reset();
        m_ownFake = std::make_unique<FakeRecognizer>();
        m_fake = m_ownFake.get();
        m_helper = std::make_unique<SpeechInputHelper>(*m_ownFake);
        m_calls = {};
    }

    void partialResultsThenAFinalOne() {
        start();
        QVERIFY(m_helper->isListening());
        QCOMPARE(m_helper->partialText(), QString());
        Q_EMIT m_fake->recognized(QStringLiteral("你好"), false);
        Q_EMIT m_fake->recognized(QStringLiteral("你好世界"), false);
        QCOMPARE(m_helper->partialText(), QStringLiteral("你好世界"));
        QVERIFY(m_helper->isListening());
        // A final result goes to both callbacks, ends listening, stays as partialText and stops
        // the session once.
        Q_EMIT m_fake->recognized(QStringLiteral("你好，世界。"), true);
        QCOMPARE(m_calls.updates, (QStringList{QStringLiteral("你好"), QStringLiteral("你好世界"),
                                               QStringLiteral("你好，世界。")}));
        QCOMPARE(m_calls.finals, QStringList{QStringLiteral("你好，世界。")});
        QVERIFY(!m_helper->isListening());
        QCOMPARE(m_helper->partialText(), QStringLiteral("你好，世界。"));
        QCOMPARE(m_fake->sessionsStopped, 1);
    }

    void resultsFromAnotherThreadArriveOnTheHelpersThread() {
        start();
        std::thread platformThread(
            [fake = m_fake] { Q_EMIT fake->recognized(QStringLiteral("远"), false); });
        platformThread.join();
        QVERIFY(m_calls.updates.isEmpty()); // not handled on the platform's thread
        QTRY_COMPARE(m_helper->partialText(), QStringLiteral("远"));
        QCOMPARE(m_calls.updates, QStringList{QStringLiteral("远")});
    }

    void aRecognitionErrorShowsItsTextAndEndsListening() {
        start();
        Q_EMIT m_fake->failed(QStringLiteral("kLSRErrorDomain"), 301, QStringLiteral("识别出错"));
        // The error's own text becomes the message, and the session is stopped.
        QCOMPARE(m_helper->errorMessage(), std::optional(QStringLiteral("识别出错")));
        QVERIFY(!m_helper->isListening());
        QVERIFY(!m_fake->running);
    }

    void theCancellationErrorEndsListeningSilently() {
        start();
        // This domain and code end listening without setting any error message.
        Q_EMIT m_fake->failed(QStringLiteral("kAFAssistantErrorDomain"), 216,
                              QStringLiteral("cancelled"));
        QCOMPARE(m_helper->errorMessage(), std::nullopt);
        QVERIFY(!m_helper->isListening());
    }

    void aResultAndAnErrorAfterStopAreStillShown() {
        start();
        m_helper->stop();
        // Results and errors arriving after stop are still applied: the partial text, the update
        // callback and the error message all change.
        Q_EMIT m_fake->recognized(QStringLiteral("迟到"), false);
        Q_EMIT m_fake->failed(QStringLiteral("x"), 1, QStringLiteral("迟到的错误"));
        QCOMPARE(m_helper->partialText(), QStringLiteral("迟到"));
        QCOMPARE(m_calls.updates, QStringList{QStringLiteral("迟到")});
        QCOMPARE(m_helper->errorMessage(), std::optional(QStringLiteral("迟到的错误")));
    }

    void deniedPermissionStartsNothing() {
        m_fake->authorized = false;
        start();
        QCOMPARE(m_helper->errorMessage(), std::optional(QStringLiteral("未授权语音识别")));
        QVERIFY(!m_helper->isListening());
        // Denied permission stops start before any session is opened.
        QCOMPARE(m_fake->sessionsStarted, 0);
    }

    void anUnavailableRecognizerStartsNothing() {
        m_fake->available = false;
        start();
        QCOMPARE(m_helper->errorMessage(), std::optional(QStringLiteral("语音识别不可用")));
        QCOMPARE(m_fake->sessionsStarted, 0);
    }

    void aFailedAudioStartShowsItsTextAndDoesNotListen() {
        m_fake->startFailure = QStringLiteral("没有输入设备");
        start();
        QCOMPARE(m_helper->errorMessage(), std::optional(QStringLiteral("没有输入设备")));
        QVERIFY(!m_helper->isListening());
    }

    void aSecondStartEndsTheFirstSession() {
        start();
        // A second start stops the running session before opening another, so two are started, one
        // is stopped and listening stays on.
        start();
        QCOMPARE(m_fake->sessionsStarted, 2);
        QCOMPARE(m_fake->sessionsStopped, 1);
        QVERIFY(m_helper->isListening());
    }

    void stoppingWhileIdleOnlyClearsListening() {
        QSignalSpy partial(m_helper.get(), &SpeechInputHelper::partialTextChanged);
        QSignalSpy error(m_helper.get(), &SpeechInputHelper::errorMessageChanged);
        // Stopping while idle emits neither signal, because neither value changes.
        m_helper->stop();
        QVERIFY(!m_helper->isListening());
        QCOMPARE(partial.size(), 0);
        QCOMPARE(error.size(), 0);
    }

    void startClearsAnEarlierErrorEvenWhenItFailsAgain() {
        m_fake->authorized = false;
        start();
        QSignalSpy error(m_helper.get(), &SpeechInputHelper::errorMessageChanged);
        start();
        // start first clears the old error, emitting once, and the repeated failure sets it again,
        // emitting a second time.
        QCOMPARE(error.size(), 2); // cleared, then set again
        QCOMPARE(m_helper->errorMessage(), std::optional(QStringLiteral("未授权语音识别")));
    }

    void theDesktopStandInReportsSpeechUnavailable() {
        UnavailableSpeechRecognizer desktop;
        SpeechInputHelper helper(desktop);
        // Empty callbacks are fine here because start fails before any result arrives.
        test::runTask(helper.start({}, {}));
        QCOMPARE(helper.errorMessage(), std::optional(QStringLiteral("语音识别不可用")));
        QVERIFY(!helper.isListening());

        // A fake whose isAvailable is false must give the same message as the platform recogniser
        // without speech support.
        FakeRecognizer none;
        none.available = false;
        SpeechInputHelper without(none);
        test::runTask(without.start({}, {}));
        QCOMPARE(without.errorMessage(), std::optional(QStringLiteral("语音识别不可用")));
    }
};

QTEST_GUILESS_MAIN(TestSpeechInputHelper)
#include "test_speech_input_helper.moc"
