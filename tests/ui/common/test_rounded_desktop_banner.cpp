/*
 * Checks the desktop banner, a small top-right window showing a message's title and body: its size
 * and place, plain-text body, cutting with an ellipsis, hide timer, reuse of one window for a
 * burst of messages, and what a click posts. Every banner is built over one DesktopNotify that
 * sits on a fake notification backend. Its activator counts activations in m_activations, which
 * init resets before each test. A present gives the banner a panel, and dismissing it or letting
 * its time run out takes the panel away again.
 */
#include "platform/fake_notification_backend.h"
#include "services/notices/app_notice_center.h"
#include "services/notifications/desktop_notify.h"
#include "views/common/rounded_desktop_banner.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

// Lets std::optional<qint64> be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
// Counts windows coming on screen.
class ShowCounter : public QObject {
public:
    // Holds a reference to the caller's counter, so the filter must not outlive that int.
    explicit ShowCounter(int& shown)
        : m_shown(shown) {}

protected:
    // Counts Show events of top-level windows only, and returns false so every event still reaches
    // its widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            ++m_shown;
        return false;
    }

private:
    int& m_shown;
};
} // namespace

class TestRoundedDesktopBanner : public QObject {
    Q_OBJECT
private:
    FakeNotificationBackend m_backend;
    // Built from m_backend, which is declared above it and therefore constructed first.
    DesktopNotify m_notify{m_backend};
    int m_activations = 0;

private slots:
    void initTestCase() {
        // Installed once for the whole run; each click that reaches the activator adds one.
        m_notify.setActivator([this] { ++m_activations; });
    }
    void init() { m_activations = 0; }

    void showsAtTheTopRightAndHidesAfterItsTime() {
        RoundedDesktopBanner banner(m_notify);
        // Id 42 gives the identifier "sid:42".
        banner.present(QStringLiteral("Alice"), QStringLiteral("see you at <b>8</b>"), 42);
        QWidget* panel = banner.panel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(banner.identifier(), QStringLiteral("sid:42"));
        QCOMPARE(panel->size(), QSize(360, 72));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The top-right corner sits 16 px in from the right and the top of the screen's available
        // area.
        QCOMPARE(panel->geometry().topRight(), QPoint(screen.right() - 16, screen.top() + 16));
        // The panel neither takes focus nor activates when shown, so the keyboard stays where it
        // was.
        QVERIFY(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));

        const auto* title = panel->findChild<QLabel*>(QStringLiteral("bannerTitle"));
        const auto* body = panel->findChild<QLabel*>(QStringLiteral("bannerBody"));
        QVERIFY(title && body);
        QCOMPARE(title->text(), QStringLiteral("Alice"));
        QCOMPARE(body->textFormat(), Qt::PlainText);
        QCOMPARE(body->text(), QStringLiteral("see you at <b>8</b>"));

        // The delay is 4200 ms; the poll waits up to 6000 ms. Afterwards panel() is null and the
        // QPointer shows that the widget was deleted, not merely hidden.
        QCOMPARE(banner.hideDelayMs(), 4200);
        QPointer<QWidget> watched(panel);
        QTRY_VERIFY_WITH_TIMEOUT(!banner.panel(), 6000);
        QTRY_VERIFY(!watched);
    }

    void placementWithoutAScreen() {
        // For an 800x600 area: x = 800 - 16 - 360 = 424 and y = 16, which puts the right edge at
        // 783, 16 px inside the last column, 799.
        QCOMPARE(RoundedDesktopBanner::panelGeometry(QRect(0, 0, 800, 600)),
                 QRect(424, 16, 360, 72));
    }

    void longTextIsCutAtTheEnd() {
        RoundedDesktopBanner banner(m_notify);
        // A body of 200 copies of one character must come back shorter and end with U+2026, the
        // ellipsis.
        const QString longBody = QString(200, u'长');
        banner.present(QStringLiteral("t"), longBody, 1);
        const auto* body = banner.panel()->findChild<QLabel*>(QStringLiteral("bannerBody"));
        QVERIFY(body->text().endsWith(QChar(0x2026)));
        QVERIFY(body->text().size() < longBody.size());
    }

    // A message within the banner's time takes its place in the same window,
    // with the newest texts and chat, and the countdown starts again.
    void aNewMessageReplacesWhatTheBannerShows() {
        RoundedDesktopBanner banner(m_notify);
        banner.present(QStringLiteral("first"), QStringLiteral("1"), 1);
        QPointer<QWidget> first(banner.panel());
        QVERIFY(first && first->isVisible());
        // No id: the identifier becomes "sid:" with nothing after it, while the same panel object
        // gets the new texts and accessible name.
        banner.present(QStringLiteral("second"), QStringLiteral("2"), std::nullopt);
        QCOMPARE(banner.panel(), first.data());
        QVERIFY(first->isVisible());
        QCOMPARE(first->findChild<QLabel*>(QStringLiteral("bannerTitle"))->text(),
                 QStringLiteral("second"));
        QCOMPARE(first->findChild<QLabel*>(QStringLiteral("bannerBody"))->text(),
                 QStringLiteral("2"));
        QCOMPARE(first->accessibleName(), QStringLiteral("second"));
        QCOMPARE(banner.identifier(), QStringLiteral("sid:"));
        // Exactly one visible top-level window, so the old one was reused rather than a second one
        // opened.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.cbegin(), windows.cend(),
                               [](QWidget* w) { return w->isVisible(); }),
                 1);
    }

    void aBurstUsesOneWindowAndItsTimeRestarts() {
        RoundedDesktopBanner banner(m_notify);
        int shown = 0;
        ShowCounter counter(shown);
        qApp->installEventFilter(&counter);
        // 2000 presents with 100000-character bodies. A single Show event means the window came on
        // screen once and was reused. The shown body is cut to under 600 characters, while its
        // accessible name keeps all 100000.
        for (int i = 0; i < 2000; ++i)
            banner.present(QStringLiteral("n%1").arg(i), QString(100000, u'x'), i);
        qApp->removeEventFilter(&counter);
        QCOMPARE(shown, 1);
        QCOMPARE(banner.identifier(), QStringLiteral("sid:1999"));
        QCOMPARE(banner.panel()->findChild<QLabel*>(QStringLiteral("bannerTitle"))->text(),
                 QStringLiteral("n1999"));
        const auto* body = banner.panel()->findChild<QLabel*>(QStringLiteral("bannerBody"));
        QVERIFY(body->text().endsWith(QChar(0x2026)));
        QVERIFY(body->text().size() < 600);
        QCOMPARE(body->accessibleName().size(), 100000);

        // A message later in its time starts the countdown again.
        QTRY_VERIFY(banner.remainingMs() < banner.hideDelayMs() - 300);
        QPointer<QWidget> panel(banner.panel());
        const int before = banner.remainingMs();
        banner.present(QStringLiteral("late"), QStringLiteral("b"), 5);
        // Measured against what was left, not the clock: a busy machine may
        // take a while over the call itself.
        QVERIFY(banner.remainingMs() > before);
        QCOMPARE(banner.panel(), panel.data());
    }

    // Once the banner has gone, the next message opens it again.
    void aMessageAfterTheBannerWentOpensItAgain() {
        RoundedDesktopBanner banner(m_notify);
        banner.present(QStringLiteral("a"), QStringLiteral("1"), 1);
        // dismiss drops the panel at once, without waiting for the timer.
        banner.dismiss();
        QVERIFY(!banner.panel());
        banner.present(QStringLiteral("b"), QStringLiteral("2"), 2);
        QVERIFY(banner.panel() && banner.panel()->isVisible());
        QCOMPARE(banner.identifier(), QStringLiteral("sid:2"));
    }

    // Id 99 posts one notice; a missing id or zero posts none. In each case the click still counts
    // one activation and closes the panel.
    void clickOpensTheChatAndHides_data() {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<int>("posts");
        QTest::newRow("with id") << std::optional<qint64>(99) << 1;
        QTest::newRow("without id") << std::optional<qint64>() << 0;
        QTest::newRow("zero") << std::optional<qint64>(0) << 0;
    }
    void clickOpensTheChatAndHides() {
        QFETCH(std::optional<qint64>, id);
        QFETCH(int, posts);
        RoundedDesktopBanner banner(m_notify);
        banner.present(QStringLiteral("t"), QStringLiteral("b"), id);
        QSignalSpy spy(&AppNoticeCenter::shared(), &AppNoticeCenter::posted);
        // (100, 30) lies inside the 360x72 panel.
        QTest::mouseClick(banner.panel(), Qt::LeftButton, {}, QPoint(100, 30));
        QCOMPARE(spy.size(), posts);
        if (posts) {
            QCOMPARE(spy[0][0].toString(), QStringLiteral("kivo.openSessionFromNotify"));
            // The posted map carries the chat id under "chatlinkid".
            QCOMPARE(spy[0][1].toMap().value(QStringLiteral("chatlinkid")).toLongLong(), *id);
        }
        QCOMPARE(m_activations, 1);
        QVERIFY(!banner.panel());
    }
};

QTEST_MAIN(TestRoundedDesktopBanner)
#include "test_rounded_desktop_banner.moc"
