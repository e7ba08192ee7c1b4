// The moments video sheet against the local server's clip: its player lives
// from opening to closing, minimising and restoring the window in between
// neither releases nor restarts it, and its bar takes the video onto the
// whole screen and back without touching the player.

#include "fakezorq/demo_feeds.h"
#include "support/store_fixture.h"
#include "support/unnamed_controls.h"
#include "views/common/video_transport_bar.h"
#include "views/moments/moment_video_player_sheet.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace kivo;
using namespace kivo::test;

class TestMomentVideoPlayer : public QObject {
    Q_OBJECT
    StoreFixture f;

    QUrl clip() const {
        return QUrl(f.http.baseUrl().toString() +
                    QLatin1StringView(fakezorq::DemoFeeds::kClipPath));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(f.start());
        f.reset();
    }

    void minimisingKeepsThePlayer() {
        MomentVideoPlayerSheet sheet(clip());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QPointer<QMediaPlayer> player(sheet.player());
        QVERIFY(player);
        QSignalSpy sources(player.data(), &QMediaPlayer::sourceChanged);

        sheet.showMinimized();
        QVERIFY(sheet.isMinimized());
        QCOMPARE(sheet.player(), player.data());
        sheet.showNormal();
        QCOMPARE(sheet.player(), player.data());
        QCOMPARE(sheet.transportBar()->player(), player.data());
        QCOMPARE(sources.count(), 0);

        // Closing releases it; opening again starts a new one.
        QTest::mouseClick(sheet.closeButton(), Qt::LeftButton);
        QVERIFY(!player);
        QVERIFY(!sheet.player());
        sheet.show();
        QVERIFY(sheet.player());
        QCOMPARE(sheet.player()->source(), clip());
    }

    void fullScreenKeepsThePlayer() {
        MomentVideoPlayerSheet sheet(clip());
        sheet.show();
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        QVERIFY(unnamedControls(&sheet).isEmpty());
        QPointer<QMediaPlayer> player(sheet.player());
        VideoTransportBar* bar = sheet.transportBar();

        QTest::mouseClick(bar->fullScreenButton(), Qt::LeftButton);
        QTRY_VERIFY(sheet.stage()->isFullScreen());
        QVERIFY(sheet.stage()->isWindow());
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.player(), player.data());

        QTest::keyClick(bar->fullScreenButton(), Qt::Key_Escape);
        QTRY_VERIFY(!bar->isFullScreen());
        QVERIFY(!sheet.stage()->isWindow());
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.player(), player.data());

        // Closed while full screen, the video comes back into the sheet and
        // the player goes.
        QTest::mouseClick(bar->fullScreenButton(), Qt::LeftButton);
        QTRY_VERIFY(bar->isFullScreen());
        sheet.reject();
        QVERIFY(!bar->isFullScreen());
        QVERIFY(!sheet.stage()->isWindow());
        QVERIFY(!sheet.stage()->isVisible());
        QVERIFY(!player);
    }
};

QTEST_MAIN(TestMomentVideoPlayer)
#include "test_moment_video_player.moc"
