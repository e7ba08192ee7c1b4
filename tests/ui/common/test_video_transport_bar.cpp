// The transport bar under the players, with no playback (the machine may
// have neither a decoder nor a sound device): the player's reports stand in
// for a playing video. The time follows the player and the slider, the
// volume slider drives and follows the audio output, full screen takes the
// bar's area onto the screen and Escape, the button or the desktop's close
// puts it back, and every control is named and reached by Tab.

#include "support/unnamed_controls.h"
#include "views/common/video_transport_bar.h"

#include <QAudioOutput>
#include <QDialog>
#include <QLabel>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace kivo;

namespace {

// A sheet as the players build it: a title row, then the area full screen
// takes, holding a stand-in for the video and the bar.
struct BarSheet {
    QDialog sheet;
    QWidget* area = nullptr;
    VideoTransportBar* bar = nullptr;
    QAudioOutput audio;
    QMediaPlayer player;

    BarSheet() {
        auto* column = new QVBoxLayout(&sheet);
        column->addWidget(new QLabel(QStringLiteral("视频"), &sheet));
        area = new QWidget(&sheet);
        auto* areaColumn = new QVBoxLayout(area);
        areaColumn->addWidget(new QWidget(area), 1);
        bar = new VideoTransportBar(area);
        areaColumn->addWidget(bar);
        column->addWidget(area, 1);
        player.setAudioOutput(&audio);
        bar->setPlayer(&player);
        bar->setFullScreenArea(area);
        sheet.resize(640, 400);
    }

    bool showActive() {
        sheet.show();
        sheet.activateWindow();
        return QTest::qWaitForWindowActive(&sheet);
    }
};

} // namespace

class TestVideoTransportBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timeText_data() {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing yet") << qint64(0) << qint64(0) << "0:00 / 0:00";
        QTest::newRow("seconds") << qint64(5000) << qint64(65000) << "0:05 / 1:05";
        QTest::newRow("part seconds drop") << qint64(59999) << qint64(600999) << "0:59 / 10:00";
        QTest::newRow("just under an hour") << qint64(0) << qint64(3599999) << "0:00 / 59:59";
        QTest::newRow("an hour and more")
            << qint64(61000) << qint64(3723000) << "0:01:01 / 1:02:03";
        QTest::newRow("elapsed past a wrong total")
            << qint64(3600000) << qint64(0) << "1:00:00 / 0:00:00";
        QTest::newRow("negative") << qint64(-5) << qint64(-1) << "0:00 / 0:00";
        QTest::newRow("huge") << qint64(0) << std::numeric_limits<qint64>::max()
                              << "0:00:00 / 2562047788015:12:55";
    }

    void timeText() {
        QFETCH(qint64, elapsed);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(VideoTransportBar::timeText(elapsed, total), text);
    }

    // The label shows the player's position and duration, where a dragged
    // slider would seek to, and nothing once the player is gone.
    void timeFollowsThePlayerAndTheSlider() {
        BarSheet s;
        QCOMPARE(s.bar->timeLabel()->text(), QStringLiteral("0:00 / 0:00"));
        Q_EMIT s.player.durationChanged(125000);
        Q_EMIT s.player.positionChanged(62000);
        QCOMPARE(s.bar->timeLabel()->text(), QStringLiteral("1:02 / 2:05"));
        QCOMPARE(s.bar->positionSlider()->maximum(), 125000);

        QSlider* slider = s.bar->positionSlider();
        slider->setSliderDown(true);
        Q_EMIT s.player.positionChanged(63000); // the drag wins over playback
        slider->setSliderPosition(90000);
        QCOMPARE(s.bar->timeLabel()->text(), QStringLiteral("1:30 / 2:05"));
        slider->setSliderDown(false);

        // A duration past the slider's range pins it instead of wrapping.
        Q_EMIT s.player.durationChanged(qint64(1) << 40);
        QCOMPARE(slider->maximum(), std::numeric_limits<int>::max());

        s.bar->setPlayer(nullptr);
        QCOMPARE(s.bar->timeLabel()->text(), QStringLiteral("0:00 / 0:00"));
    }

    // The keys move the position by seconds, not by milliseconds.
    void keysSeekBySeconds() {
        BarSheet s;
        QVERIFY(s.showActive());
        Q_EMIT s.player.durationChanged(600000);
        QSlider* slider = s.bar->positionSlider();
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(slider->value(), 5000);
        QTest::keyClick(slider, Qt::Key_PageUp);
        QCOMPARE(slider->value(), 35000);
        QCOMPARE(s.bar->timeLabel()->text(), QStringLiteral("0:35 / 10:00"));
    }

    // The slider sets the output's level, by mouse or keys, and shows a
    // level set elsewhere; without an output it cannot be moved.
    void volumeDrivesAndFollowsTheOutput() {
        BarSheet s;
        QSlider* volume = s.bar->volumeSlider();
        QVERIFY(volume->isEnabled());
        QCOMPARE(volume->value(), 100);
        QCOMPARE(volume->accessibleName(), QStringLiteral("音量"));

        volume->setValue(50);
        QCOMPARE(s.audio.volume(), 0.5f);
        QVERIFY(s.showActive());
        volume->setFocus();
        QTest::keyClick(volume, Qt::Key_Left);
        QCOMPARE(volume->value(), 45);
        QCOMPARE(s.audio.volume(), 0.45f);
        QTest::keyClick(volume, Qt::Key_Home);
        QCOMPARE(s.audio.volume(), 0.0f);

        s.audio.setVolume(0.333f);
        QCOMPARE(volume->value(), 33);
        QCOMPARE(s.audio.volume(), 0.333f); // shown, not written back rounded

        s.bar->setPlayer(nullptr);
        QVERIFY(!volume->isEnabled());
        volume->setValue(10);
        QCOMPARE(s.audio.volume(), 0.333f);
    }

    // Full screen takes the area out of the sheet onto the whole screen
    // and each way out puts it back where it was; the sheet stays open.
    void leavesFullScreen_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("the button") << "button";
        QTest::newRow("the desktop closing the window") << "close";
    }

    void leavesFullScreen() {
        QFETCH(QString, way);
        BarSheet s;
        QVERIFY(s.showActive());
        const QSize inlineSize = s.area->size();
        QToolButton* button = s.bar->fullScreenButton();
        QVERIFY(button->isVisible());
        QCOMPARE(button->accessibleName(), QStringLiteral("全屏"));
        QSignalSpy changed(s.bar, &VideoTransportBar::fullScreenChanged);

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(s.bar->isFullScreen());
        QVERIFY(s.area->isWindow());
        QVERIFY(s.area->isFullScreen());
        QVERIFY(s.area->isVisible());
        QCOMPARE(s.area->parentWidget(), &s.sheet);
        QCOMPARE(button->accessibleName(), QStringLiteral("退出全屏"));
        QCOMPARE(button->toolTip(), QStringLiteral("退出全屏"));
        QCOMPARE(changed.count(), 1);

        if (way == QLatin1String("escape"))
            QTest::keyClick(s.bar->playButton(), Qt::Key_Escape);
        else if (way == QLatin1String("button"))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QVERIFY(!s.area->close());
        QTRY_VERIFY(!s.bar->isFullScreen());
        QVERIFY(!s.area->isWindow());
        QVERIFY(s.area->isVisible());
        QTRY_COMPARE(s.area->size(), inlineSize);
        QVERIFY(s.sheet.isVisible());
        QCOMPARE(button->accessibleName(), QStringLiteral("全屏"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().toBool(), false);
    }

    // Inline, Escape is the sheet's: it closes it as before.
    void escapeInlineClosesTheSheet() {
        BarSheet s;
        QVERIFY(s.showActive());
        QTest::keyClick(s.bar->playButton(), Qt::Key_Escape);
        QVERIFY(!s.sheet.isVisible());
        QVERIFY(!s.bar->isFullScreen());
    }

    // Space on the focused button enters full screen, where the focus
    // stays on it so the same key leaves again.
    void fullScreenByKeyboard() {
        BarSheet s;
        QVERIFY(s.showActive());
        QToolButton* button = s.bar->fullScreenButton();
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_VERIFY(s.bar->isFullScreen());
        QTRY_COMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Space);
        QTRY_VERIFY(!s.bar->isFullScreen());
        QVERIFY(!s.area->isWindow());
    }

    void withoutAnAreaThereIsNoFullScreen() {
        VideoTransportBar bar;
        bar.show();
        QVERIFY(!bar.fullScreenButton()->isVisible());
        bar.setFullScreen(true);
        QVERIFY(!bar.isFullScreen());
    }

    // Every control has a name and Tab goes through them in order.
    void controlsAreNamedAndTabbedThrough() {
        BarSheet s;
        QVERIFY(s.showActive());
        QVERIFY(kivo::test::unnamedControls(&s.sheet).isEmpty());
        for (const QSlider* slider : s.sheet.findChildren<QSlider*>())
            QVERIFY(!slider->accessibleName().isEmpty());
        const QList<QWidget*> order{s.bar->playButton(), s.bar->positionSlider(),
                                    s.bar->volumeSlider(), s.bar->fullScreenButton()};
        order.first()->setFocus();
        QCOMPARE(QApplication::focusWidget(), order.first());
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order.at(i));
        }
        QCOMPARE(s.bar->playButton()->accessibleName(), QStringLiteral("播放"));
        QCOMPARE(s.bar->positionSlider()->accessibleName(), QStringLiteral("播放进度"));
    }
};

QTEST_MAIN(TestVideoTransportBar)
#include "test_video_transport_bar.moc"
