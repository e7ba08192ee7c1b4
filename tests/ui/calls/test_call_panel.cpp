// The call panel follows the call controller: it shows and hides with the
// controller's presentation, picks the audio card or the video layout, and
// its buttons and close button act on the call, by mouse and by keyboard.

#include "services/calls/call_controller.h"
#include "support/fake_call_media_engine.h"
#include "support/log_capture.h"
#include "support/manual_call_clock.h"
#include "support/test_env.h"
#include "support/unnamed_controls.h"
#include "views/calls/call_button_row.h"
#include "views/calls/call_circle_button.h"
#include "views/calls/call_media_host.h"
#include "views/calls/call_overlay_view.h"
#include "views/calls/call_panel_presenter.h"
#include "views/calls/call_panel_root.h"
#include "views/calls/call_panel_window.h"
#include "views/calls/call_style.h"
#include "views/calls/call_video_view.h"
#include "views/common/avatar_view.h"
#include "views/common/keyboard_focus_ring.h"
#include "views/common/theme.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;
using kivo::test::FakeCallMediaEngine;
using kivo::test::ManualCallClock;

namespace {
// Upper bound in milliseconds for each QTRY wait, since the panel follows the controller on a
// later event-loop turn rather than inside the call that changed it.
constexpr int kWait = 3000;

// Builds the notice an incoming call arrives with: caller uid 1001, the given nick, the call type
// as its integer value, and id "7001". Tests that need several distinct calls overwrite "id" (the
// storm test uses 8000+i and 9000+i). An empty nick is passed on as is and shows as an empty name.
QJsonObject invitation(CallType type, const QString& nick) {
    return {{QStringLiteral("fromuid"), 1001},
            {QStringLiteral("fromnick"), nick},
            {QStringLiteral("type"), static_cast<int>(type)},
            {QStringLiteral("id"), QStringLiteral("7001")}};
}

// The grabbed image keeps the widget's device pixel ratio, so callers scale logical points by
// image.devicePixelRatio() before reading pixels.
QImage render(QWidget* widget) {
    return widget->grab().toImage();
}

// What a screen reader reads for the widget that has the focus.
QString focusedName() {
    // Gives an empty string while nothing has the focus, so QTRY_COMPARE on it keeps retrying
    // until the panel is active.
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->accessibleName() : QString();
}

void press(Qt::Key key) {
    // Goes to whatever widget holds the focus at that moment, so each press depends on where the
    // previous one left the focus.
    QTest::keyClick(QApplication::focusWidget(), key);
}

// Counts the call panel coming on screen and going.
class WindowEvents : public QObject {
public:
    // Keeps references to the caller's counters; both must outlive the filter, as the locals in
    // the storm test do.
    WindowEvents(int& shows, int& hides)
        : m_shows(shows)
        , m_hides(hides) {}

protected:
    // Installed on the application, it sees events for every object; only those of a
    // CallPanelWindow are counted.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (qobject_cast<CallPanelWindow*>(watched)) {
            if (event->type() == QEvent::Show) ++m_shows;
            if (event->type() == QEvent::Hide) ++m_hides;
        }
        // Returning false lets every event through unchanged: the filter only counts.
        return false;
    }

private:
    int& m_shows;
    int& m_hides;
};
} // namespace

// Each test function, and each data row, gets a fresh controller and presenter from init(), so no
// call or panel carries over between cases.
class TestCallPanel : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;
    // Time moves only when a test calls advanceSeconds, which keeps the status text predictable,
    // e.g. "00:00" right after accepting.
    ManualCallClock m_clock;
    std::unique_ptr<CallController> m_call;
    std::unique_ptr<CallPanelPresenter> m_presenter;
    // Every command the controller sends, stored as its integer value, so tests can check which
    // request a button produced.
    QList<int> m_sent;

    // Null until the presenter first shows a panel; shown() checks for that before asking about
    // visibility.
    CallPanelWindow* panel() const { return m_presenter->panel(); }
    CallPanelRoot* root() const { return m_presenter->root(); }

    bool shown() const { return panel() && panel()->isVisible(); }

    // An outgoing call to Bea, or Ann's incoming one, answered or not, with
    // its panel on screen.
    void showCall(CallType type, bool incoming, bool answered) {
        // Incoming calls come from Ann via invitation(); outgoing ones go to uid 2002, Bea, with
        // no avatar. With answered set, accept() runs before the panel appears. A failed QTRY here
        // returns from this helper only, which is why callers check currentTestFailed()
        // afterwards.
        if (incoming)
            m_call->handleIncoming(invitation(type, QStringLiteral("Ann")));
        else
            m_call->startOutgoing(2002, QStringLiteral("Bea"), std::nullopt, type);
        if (answered) m_call->accept();
        QTRY_VERIFY_WITH_TIMEOUT(shown(), kWait);
    }

private Q_SLOTS:
    void initTestCase() { Theme::apply(*qApp); }

    void init() {
        m_sent.clear();
        CallControllerEnvironment environment;
        environment.clock = &m_clock;
        // The coroutine yields an empty array at once, so the controller gets no ICE servers and
        // needs no network.
        environment.iceServerSource = []() -> QCoro::Task<QJsonArray> { co_return QJsonArray(); };
        auto engine = std::make_unique<FakeCallMediaEngine>();
        engine->negotiate = false;
        m_call = std::make_unique<CallController>(nullptr, std::move(engine), environment);
        // Records only the command; the payload is ignored.
        m_call->bind([this](IMCommand command, const std::optional<QJsonObject>&) {
            m_sent << static_cast<int>(command);
        });
        m_presenter = std::make_unique<CallPanelPresenter>();
        m_presenter->attach(m_call.get());
    }

    void cleanup() {
        // The presenter is dropped before the controller it is attached to, the reverse of
        // creation; the last test covers the controller going first on its own.
        m_presenter.reset();
        m_call.reset();
    }

    void outgoingAudioCallShowsTheCardAndHidesOnHangUp() {
        // Captures log output for the whole test, so the shown and hidden lines can be looked up
        // afterwards.
        test::LogCapture log;
        m_call->startOutgoing(2002, QStringLiteral("Bea"), QStringLiteral("/b.png"),
                              CallType::audio);
        // The panel follows on a later turn, never inside the request.
        QVERIFY(!panel());
        QTRY_VERIFY_WITH_TIMEOUT(shown(), kWait);
        QVERIFY(log.contains(QStringLiteral("[call] panel shown")));
        QVERIFY(panel()->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(panel()->windowTitle(), QStringLiteral("通话"));
        QCOMPARE(panel()->size(), CallStyle::kPanelSize);
        QCOMPARE(panel()->minimumSize(), CallStyle::kPanelMinimumSize);

        CallOverlayView* card = root()->audioCard();
        QVERIFY(card && !root()->videoView());
        QCOMPARE(card->width(), CallStyle::kCardWidth);
        QCOMPARE(card->nameLabel()->text(), QStringLiteral("Bea"));
        QCOMPARE(card->nameLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(card->statusLabel()->text(), QStringLiteral("正在语音呼叫…"));
        QCOMPARE(card->avatar()->avatarSize(), CallStyle::kCardAvatarSize);
        QVERIFY(card->avatar()->url().toString().endsWith(QStringLiteral("/b.png")));
        QVERIFY(card->buttons()->hangUpButton()->isVisible());
        QVERIFY(!card->buttons()->acceptButton()->isVisible());
        // The page's host stays in the window, tiny and faint.
        QCOMPARE(card->mediaHost()->size(), CallStyle::kHiddenMediaHostSize);
        QVERIFY(card->mediaHost()->testAttribute(Qt::WA_TransparentForMouseEvents));

        // The card is drawn: its gradient, not the panel's black, inside its
        // left padding.
        const QImage image = render(panel());
        QVERIFY(!image.isNull());
        // Ten points in from the card's left edge at half its height, mapped into panel
        // coordinates and scaled for high-DPI images; a green channel above 20 tells the gradient
        // from the panel's black, and a failure prints the colour found.
        const QPoint inside = card->mapTo(panel(), QPoint(10, card->height() / 2));
        const QColor pixel = image.pixelColor(inside * image.devicePixelRatio());
        QVERIFY2(pixel.green() > 20, qPrintable(pixel.name()));

        QTest::mouseClick(card->buttons()->hangUpButton(), Qt::LeftButton);
        // The controller stops presenting at once, inside the click, while the window hides only
        // later, hence the QTRY on the next line.
        QVERIFY(!m_call->isPresented());
        QTRY_VERIFY_WITH_TIMEOUT(!shown(), kWait);
        // Hiding keeps the window object alive; a later call reuses it.
        QVERIFY(panel());
        QVERIFY(log.contains(QStringLiteral("[call] panel hidden")));
    }

    // A screen reader names every control in each state of the panel, and
    // reads the buttons on show by what they do.
    void everyControlHasAName_data() {
        QTest::addColumn<CallType>("type");
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<bool>("answered");
        // Expected accessible names of the visible round buttons, in the order findChildren
        // returns them: reject before accept while ringing, otherwise hang-up alone.
        QTest::addColumn<QStringList>("buttons");
        const QStringList hangUp{QStringLiteral("挂断")};
        const QStringList ringing{QStringLiteral("拒绝"), QStringLiteral("接听")};
        QTest::newRow("outgoing voice") << CallType::audio << false << false << hangUp;
        QTest::newRow("outgoing video") << CallType::video << false << false << hangUp;
        QTest::newRow("incoming voice") << CallType::audio << true << false << ringing;
        QTest::newRow("incoming video") << CallType::video << true << false << ringing;
        QTest::newRow("voice in progress") << CallType::audio << true << true << hangUp;
        QTest::newRow("video in progress") << CallType::video << true << true << hangUp;
    }

    void everyControlHasAName() {
        QFETCH(CallType, type);
        QFETCH(bool, incoming);
        QFETCH(bool, answered);
        QFETCH(QStringList, buttons);
        showCall(type, incoming, answered);
        // showCall's QTRY returns from the helper only; without this check the test would go on
        // with no panel.
        if (QTest::currentTestFailed()) return;
        // An empty list means no control in the panel lacks an accessible name.
        QCOMPARE(test::unnamedControls(panel()), QStringList());
        QStringList read;
        for (CallCircleButton* button : panel()->findChildren<CallCircleButton*>()) {
            if (!button->isVisible()) continue;
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
            QVERIFY(access);
            read << access->text(QAccessible::Name);
        }
        QCOMPARE(read, buttons);
    }

    // The panel comes up with the focus on the button Return should press;
    // Tab goes round the buttons on show, outlined, and nothing else.
    void theKeyboardReachesEveryButton_data() {
        QTest::addColumn<CallType>("type");
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("first");
        // Names reached by successive Tab presses from the first focused button. While ringing,
        // three presses go reject, accept, reject, wrapping round the two buttons; with hang-up
        // alone, two presses stay on hang-up, showing the focus never leaves for another widget.
        QTest::addColumn<QStringList>("tabs");
        const QString hangUp = QStringLiteral("挂断");
        const QStringList ringing{QStringLiteral("拒绝"), QStringLiteral("接听"),
                                  QStringLiteral("拒绝")};
        const QString accept = QStringLiteral("接听");
        QTest::newRow("outgoing voice")
            << CallType::audio << false << false << hangUp << QStringList{hangUp, hangUp};
        QTest::newRow("outgoing video")
            << CallType::video << false << false << hangUp << QStringList{hangUp, hangUp};
        QTest::newRow("incoming voice") << CallType::audio << true << false << accept << ringing;
        QTest::newRow("incoming video") << CallType::video << true << false << accept << ringing;
        QTest::newRow("voice in progress")
            << CallType::audio << true << true << hangUp << QStringList{hangUp, hangUp};
        QTest::newRow("video in progress")
            << CallType::video << true << true << hangUp << QStringList{hangUp, hangUp};
    }

    void theKeyboardReachesEveryButton() {
        QFETCH(CallType, type);
        QFETCH(bool, incoming);
        QFETCH(bool, answered);
        QFETCH(QString, first);
        QFETCH(QStringList, tabs);
        showCall(type, incoming, answered);
        if (QTest::currentTestFailed()) return;
        // The focus widget is only set once the panel is the active window, so waiting for
        // activation comes before reading it.
        QVERIFY(QTest::qWaitForWindowActive(panel()));
        QTRY_COMPARE(focusedName(), first);
        QStringList reached;
        for (int i = 0; i < tabs.size(); ++i) {
            press(Qt::Key_Tab);
            reached << focusedName();
            // The focus outline must be drawn after every Tab, and a failure names the button that
            // lacked it.
            QVERIFY2(KeyboardFocusRing::isShownOn(QApplication::focusWidget()),
                     qPrintable(focusedName()));
        }
        QCOMPARE(reached, tabs);
        QVERIFY(panel()->isAncestorOf(QApplication::focusWidget()));
    }

    // Accept and hang up, or reject, with the keyboard alone.
    void theKeyboardAnswersAndEndsACall_data() {
        QTest::addColumn<CallType>("type");
        QTest::addColumn<Qt::Key>("key");
        // Return, Enter and Space each both accept the call and then hang it up, on the same
        // button position.
        QTest::newRow("voice, Return") << CallType::audio << Qt::Key_Return;
        QTest::newRow("voice, Space") << CallType::audio << Qt::Key_Space;
        QTest::newRow("video, Enter") << CallType::video << Qt::Key_Enter;
        QTest::newRow("video, Space") << CallType::video << Qt::Key_Space;
    }

    void theKeyboardAnswersAndEndsACall() {
        QFETCH(CallType, type);
        QFETCH(Qt::Key, key);
        m_call->handleIncoming(invitation(type, QStringLiteral("Ann")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(), kWait);
        QVERIFY(QTest::qWaitForWindowActive(panel()));
        QTRY_COMPARE(focusedName(), QStringLiteral("接听"));
        press(key);
        // Accepting happens inside the key press itself: no waiting is needed before checking.
        QVERIFY(m_call->answered());
        // The accept button went; the focus is on hang-up, not lost.
        QCOMPARE(focusedName(), QStringLiteral("挂断"));
        QVERIFY(m_call->isPresented());
        press(key);
        QVERIFY(!m_call->isPresented());
        // Hanging up an answered call sends the end request.
        QVERIFY(m_sent.contains(static_cast<int>(IMCommand::call13EndReq)));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(), kWait);
    }

    void theKeyboardRejectsACall_data() {
        QTest::addColumn<CallType>("type");
        QTest::newRow("voice") << CallType::audio;
        QTest::newRow("video") << CallType::video;
    }

    void theKeyboardRejectsACall() {
        QFETCH(CallType, type);
        m_call->handleIncoming(invitation(type, QStringLiteral("Ann")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(), kWait);
        QVERIFY(QTest::qWaitForWindowActive(panel()));
        QTRY_COMPARE(focusedName(), QStringLiteral("接听"));
        // Backtab from accept lands on reject, the button to its left in the ringing row.
        press(Qt::Key_Backtab);
        QCOMPARE(focusedName(), QStringLiteral("拒绝"));
        press(Qt::Key_Return);
        QVERIFY(!m_call->isPresented());
        QVERIFY(!m_call->answered());
        // Rejecting unanswered sends the reply request, not the end request.
        QVERIFY(m_sent.contains(static_cast<int>(IMCommand::call03ReplyReq)));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(), kWait);
    }

    void closeButtonCancelsAndKeepsThePanel() {
        m_call->startOutgoing(2002, QStringLiteral("Bea"), std::nullopt, CallType::video);
        QTRY_VERIFY_WITH_TIMEOUT(shown(), kWait);
        QPointer<CallPanelWindow> window = panel();
        // close() returns false: the close is refused, yet it cancels the outgoing call, and the
        // window hides later through the presenter.
        QVERIFY(!window->close());
        QVERIFY(!m_call->isPresented());
        QVERIFY(m_sent.contains(static_cast<int>(IMCommand::call02_1CancelReq)));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(), kWait);
        // The QPointer still being set shows the refused close did not delete the window.
        QVERIFY(window);
    }

    void incomingVideoCallShowsTheOverlayUntilAccepted() {
        m_call->handleIncoming(invitation(CallType::video, QStringLiteral("Ann")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(), kWait);
        CallVideoView* video = root()->videoView();
        QVERIFY(video && !root()->audioCard());
        QVERIFY(video->incomingOverlay()->isVisible());
        QCOMPARE(video->overlayAvatar()->avatarSize(), CallStyle::kOverlayAvatarSize);
        QCOMPARE(video->overlayName()->text(), QStringLiteral("Ann"));
        QCOMPARE(video->overlayStatus()->text(), QStringLiteral("邀请你视频通话"));
        QVERIFY(video->buttons()->rejectButton()->isVisible());
        QVERIFY(video->buttons()->acceptButton()->isVisible());
        QVERIFY(!video->buttons()->hangUpButton()->isVisible());
        QVERIFY(!video->barName()->isVisible() && !video->barStatus()->isVisible());
        // The media host fills the whole video view, and the bottom bar sits flush with its bottom
        // edge.
        QCOMPARE(video->mediaHost()->geometry(), video->rect());
        QCOMPARE(video->bottomBar()->geometry().bottom(), video->rect().bottom());

        // The dimmed overlay darkens the black page less than it darkens
        // nothing: what matters is that the layout renders at all.
        QVERIFY(!render(panel()).isNull());

        QTest::mouseClick(video->buttons()->acceptButton(), Qt::LeftButton);
        QVERIFY(m_call->answered());
        QVERIFY(!video->incomingOverlay()->isVisible());
        QVERIFY(video->barName()->isVisible());
        QCOMPARE(video->barName()->text(), QStringLiteral("Ann"));
        // After accepting, the bar's status is whatever the controller reports, not a fixed
        // string.
        QCOMPARE(video->barStatus()->text(), m_call->statusText());
        QVERIFY(video->buttons()->hangUpButton()->isVisible());
        QVERIFY(!video->buttons()->acceptButton()->isVisible());
        QVERIFY(!render(panel()).isNull());
    }

    void ringingVideoCallerSeesTheStatusAlone() {
        m_call->startOutgoing(2002, QStringLiteral("Bea"), std::nullopt, CallType::video);
        QTRY_VERIFY_WITH_TIMEOUT(shown(), kWait);
        CallVideoView* video = root()->videoView();
        QVERIFY(video);
        // An outgoing video call before the answer shows no overlay and no name in the bar, only
        // the ringing status.
        QVERIFY(!video->incomingOverlay()->isVisible());
        QVERIFY(!video->barName()->isVisible());
        QVERIFY(video->barStatus()->isVisible());
        QCOMPARE(video->barStatus()->text(), QStringLiteral("正在视频呼叫…"));
        QVERIFY(video->buttons()->hangUpButton()->isVisible());
    }

    void rejectEndsTheIncomingCall() {
        m_call->handleIncoming(invitation(CallType::audio, QStringLiteral("Ann")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(), kWait);
        CallOverlayView* card = root()->audioCard();
        QVERIFY(card->buttons()->rejectButton()->isVisible());
        QTest::mouseClick(card->buttons()->rejectButton(), Qt::LeftButton);
        QVERIFY(!m_call->isPresented());
        QTRY_VERIFY_WITH_TIMEOUT(!shown(), kWait);
    }

    void secondCallReusesThePanelWithAFreshRoot() {
        m_call->startOutgoing(2002, QStringLiteral("Bea"), std::nullopt, CallType::audio);
        QTRY_VERIFY_WITH_TIMEOUT(shown(), kWait);
        QPointer<CallPanelWindow> first = panel();
        QPointer<CallPanelRoot> firstRoot = root();
        m_call->hangupOrCancel();
        QTRY_VERIFY_WITH_TIMEOUT(!shown(), kWait);

        m_call->handleIncoming(invitation(CallType::audio, QString()));
        QTRY_VERIFY_WITH_TIMEOUT(shown(), kWait);
        // Same window object for the second call, while the first call's root is gone (its
        // QPointer is null): a new root per call.
        QCOMPARE(panel(), first.data());
        QVERIFY(!firstRoot);
        // A peer whose nick is empty shows an empty name.
        QCOMPARE(root()->audioCard()->nameLabel()->text(), QString());
        QVERIFY(root()->audioCard()->buttons()->acceptButton()->isVisible());
    }

    void statusFollowsTheController() {
        m_call->handleIncoming(invitation(CallType::audio, QStringLiteral("Ann")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(), kWait);
        m_call->accept();
        CallOverlayView* card = root()->audioCard();
        // Reads "00:00" because the manual clock has not moved since accept(); after two seconds
        // the label is compared to the controller's text rather than a fixed value.
        QCOMPARE(card->statusLabel()->text(), QStringLiteral("00:00"));
        m_clock.advanceSeconds(2);
        QCOMPARE(card->statusLabel()->text(), m_call->statusText());
        QVERIFY(card->buttons()->hangUpButton()->isVisible());
    }

    // Calls that begin and end within one turn never reach the screen; of a
    // storm, only the call still on at the end of the turn is shown, once.
    void aNoticeStormShowsAndHidesThePanelOnceAtMost() {
        int shows = 0;
        int hides = 0;
        WindowEvents events(shows, hides);
        qApp->installEventFilter(&events);
        // 300 calls, each cancelled in the same turn it arrived, so none is still on when the
        // event loop next runs.
        for (int i = 0; i < 300; ++i) {
            QJsonObject call = invitation(CallType::audio, QStringLiteral("Ann"));
            call.insert(QStringLiteral("id"), QString::number(8000 + i));
            m_call->handleIncoming(call);
            m_call->handleCancelOrEnd(QStringLiteral("对方已取消"), call);
        }
        // Two passes let queued work, and anything it queues in turn, run before counting Show
        // events.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(shows, 0);
        QVERIFY(!shown());

        for (int i = 0; i < 300; ++i) {
            QJsonObject call = invitation(CallType::audio, QStringLiteral("Ann %1").arg(i));
            call.insert(QStringLiteral("id"), QString::number(9000 + i));
            m_call->handleIncoming(call);
            // Only the last call, i = 299, is left ringing, so the panel must show once with "Ann
            // 299" and never hide.
            if (i < 299) m_call->handleCancelOrEnd(QStringLiteral("对方已取消"), call);
        }
        QTRY_VERIFY_WITH_TIMEOUT(shown(), kWait);
        QCoreApplication::processEvents();
        QCOMPARE(shows, 1);
        QCOMPARE(hides, 0);
        QCOMPARE(root()->audioCard()->nameLabel()->text(), QStringLiteral("Ann 299"));

        // One call ends and the next begins within a turn: the panel stays
        // and shows the new call.
        QPointer<CallPanelRoot> before = root();
        // The hang-up and the new call fall in one turn: the old root is replaced (its QPointer
        // goes null) without a Hide event.
        m_call->hangupOrCancel();
        m_call->handleIncoming(invitation(CallType::audio, QStringLiteral("Cy")));
        QTRY_VERIFY_WITH_TIMEOUT(!before, kWait);
        QCOMPARE(root()->audioCard()->nameLabel()->text(), QStringLiteral("Cy"));
        QVERIFY(shown());
        qApp->removeEventFilter(&events);
        QCOMPARE(hides, 0);
    }

    void nothingHappensWithoutAController() {
        m_call->startOutgoing(2002, QStringLiteral("Bea"), std::nullopt, CallType::audio);
        // The controller is deleted before the turn on which the panel would have appeared, so no
        // panel is ever made.
        m_call.reset();
        QCoreApplication::processEvents();
        QVERIFY(!panel());
    }
};

// QTEST_MAIN makes the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestCallPanel)
#include "test_call_panel.moc"
