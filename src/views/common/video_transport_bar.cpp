/*
 * Controls a QMediaPlayer from a row of widgets: play/pause, a seek slider in milliseconds, an
 * elapsed/total clock, a volume slider bound to the player's QAudioOutput, and an optional
 * full-screen button. setPlayer swaps the set of player connections kept in m_connections, and
 * setAudioOutput swaps the single volume connection, so a replaced player or output no longer
 * drives the bar. The player's signals update the slider, clock and icons; the user's actions on
 * them go back to the player. Full screen lifts the area widget into its own window and watches it
 * with an event filter, which m_switching silences during the switch itself.
 */
#include "views/common/video_transport_bar.h"

#include "views/common/common_style.h"

#include <QAudioOutput>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QScopedValueRollback>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace kivo {

namespace {

namespace S = CommonStyle;

// The sliders count in int: a duration past its range (a hostile file's
// header) pins the slider at its end instead of wrapping.
int sliderMs(qint64 ms) {
    // A negative time shows as 0; 3,000,000,000 ms pins at INT_MAX.
    return int(std::clamp<qint64>(ms, 0, INT_MAX));
}

QString clockText(qint64 ms, bool withHours) {
    // Negative times read as zero; milliseconds are cut to whole seconds.
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    // With hours, 3,725,000 ms gives 3725 s, minutes 62 % 60 = "02" and seconds "05", so
    // "1:02:05". Without hours, 125,000 ms gives "2:05", and minutes are not capped at 59.
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(withHours ? (seconds / 60) % 60 : seconds / 60,
                                               withHours ? 2 : 1, 10, QLatin1Char('0'))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (!withHours) return minutesAndSeconds;
    return QString::number(seconds / 3600) + QLatin1Char(':') + minutesAndSeconds;
}

float gainOfPercent(int percent) {
    // The volume slider's 0–100 maps to a gain of 0 to 1.
    return float(percent) / 100.0f;
}

int percentOfGain(float gain) {
    // Rounds back to a percentage: a gain of 0.333 reads as 33.
    return qRound(100.0f * gain);
}

QToolButton* barButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // Flat buttons that Tab can still reach.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

VideoTransportBar::VideoTransportBar(QWidget* parent)
    : QWidget(parent) {
    auto* controls = new QHBoxLayout(this);
    controls->setContentsMargins(S::kTransportPadH, S::kTransportPadV, S::kTransportPadH,
                                 S::kTransportPadV);
    m_play = barButton(this);
    controls->addWidget(m_play);
    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setAccessibleName(QStringLiteral("播放进度"));
    m_position->setFocusPolicy(Qt::StrongFocus);
    // The steps are in milliseconds, like the slider's range.
    m_position->setSingleStep(S::kTransportSeekStepMs);
    m_position->setPageStep(S::kTransportSeekPageMs);
    controls->addWidget(m_position, 1);
    m_time = new QLabel(this);
    m_time->setTextFormat(Qt::PlainText);
    QFont timeFont = m_time->font();
    timeFont.setPixelSize(S::kTransportTimeTextSize);
    m_time->setFont(timeFont);
    controls->addWidget(m_time);
    controls->addWidget(makeVolume());
    m_fullScreenButton = barButton(this);
    // Stays hidden until an area is set.
    m_fullScreenButton->hide();
    controls->addWidget(m_fullScreenButton);

    connect(m_play, &QToolButton::clicked, this, [this] {
        // The signal goes out even when there is no player to toggle.
        Q_EMIT playToggled();
        if (!m_player) return;
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    // Every way of moving the slider seeks: dragging, a click on the track,
    // the arrow and page keys, the wheel.
    connect(m_position, &QSlider::actionTriggered, this, [this] {
        // When this signal fires, sliderPosition already holds where the action moves to, while
        // value has not changed yet.
        if (m_player) m_player->setPosition(m_position->sliderPosition());
    });
    connect(m_position, &QSlider::valueChanged, this, &VideoTransportBar::updateTime);
    // During a drag sliderMoved refreshes the clock, since the player's position updates are held
    // off the slider then.
    connect(m_position, &QSlider::sliderMoved, this, &VideoTransportBar::updateTime);
    // The area changes window on a later turn: the click or key that asks
    // for it is still being delivered to the window being replaced.
    connect(m_fullScreenButton, &QToolButton::clicked, this, [this] {
        QMetaObject::invokeMethod(
            this, [this, on = !m_fullScreen] { setFullScreen(on); }, Qt::QueuedConnection);
    });
    // With no player the bar shows play, "0:00 / 0:00", a disabled volume slider and no
    // full-screen button.
    updatePlayButton();
    updateTime();
    updateVolume();
    updateFullScreenButton();
}

QWidget* VideoTransportBar::makeVolume() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    m_volumeSymbol = new QLabel(box);
    row->addWidget(m_volumeSymbol);
    m_volume = new QSlider(Qt::Horizontal, box);
    m_volume->setAccessibleName(QStringLiteral("音量"));
    m_volume->setToolTip(QStringLiteral("音量"));
    m_volume->setFocusPolicy(Qt::StrongFocus);
    m_volume->setRange(0, 100);
    m_volume->setSingleStep(S::kTransportVolumeStep);
    m_volume->setPageStep(S::kTransportVolumePage);
    m_volume->setFixedWidth(S::kTransportVolumeWidth);
    row->addWidget(m_volume);
    connect(m_volume, &QSlider::valueChanged, this, [this](int percent) {
        // The user's change goes to the output, and updateVolume then reads the level back.
        if (m_audio) m_audio->setVolume(gainOfPercent(percent));
        updateVolume();
    });
    return box;
}

void VideoTransportBar::setPlayer(QMediaPlayer* player) {
    // The old player's connections go first, so it no longer moves the bar.
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_player = player;
    // Duration and position are read now, since the player may have reported them before it was
    // bound.
    m_duration = player ? player->duration() : 0;
    m_position->setRange(0, sliderMs(m_duration));
    m_position->setValue(player ? sliderMs(player->position()) : 0);
    if (player) {
        m_connections << connect(player, &QMediaPlayer::playbackStateChanged, this,
                                 &VideoTransportBar::updatePlayButton);
        m_connections << connect(player, &QMediaPlayer::durationChanged, this,
                                 [this](qint64 duration) {
                                     m_duration = duration;
                                     m_position->setRange(0, sliderMs(duration));
                                     updateTime();
                                 });
        m_connections << connect(player, &QMediaPlayer::positionChanged, this,
                                 [this](qint64 position) {
                                     // While the user holds the slider, playback does not pull it
                                     // away.
                                     if (!m_position->isSliderDown())
                                         m_position->setValue(sliderMs(position));
                                 });
        m_connections << connect(player, &QMediaPlayer::audioOutputChanged, this,
                                 [this] { setAudioOutput(m_player->audioOutput()); });
        // A destroyed player unbinds itself from the bar.
        m_connections << connect(player, &QObject::destroyed, this, [this] { setPlayer(nullptr); });
    }
    setAudioOutput(player ? player->audioOutput() : nullptr);
    updatePlayButton();
    updateTime();
}

void VideoTransportBar::setAudioOutput(QAudioOutput* output) {
    disconnect(m_audioConnection);
    m_audio = output;
    if (output) {
        m_audioConnection =
            connect(output, &QAudioOutput::volumeChanged, this, &VideoTransportBar::updateVolume);
    }
    updateVolume();
}

void VideoTransportBar::updatePlayButton() {
    // With no player the button offers play.
    const bool playing = m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
    m_play->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    const QString name = playing ? QStringLiteral("暂停") : QStringLiteral("播放");
    m_play->setToolTip(name);
    m_play->setAccessibleName(name);
}

void VideoTransportBar::updateTime() {
    // While the slider is dragged the time shown is where it would seek to.
    m_time->setText(timeText(m_position->sliderPosition(), m_duration));
}

void VideoTransportBar::updateVolume() {
    // There is no volume to set without an output.
    m_volume->setEnabled(m_audio != nullptr);
    if (m_audio) {
        // The output's own level, shown without being written back.
        const QSignalBlocker quiet(m_volume);
        // Blocking signals keeps this read from being written back to the output.
        m_volume->setValue(percentOfGain(m_audio->volume()));
    }
    // The muted symbol shows only for an output at 0; with no output the normal symbol stays.
    const bool silent = m_audio && m_volume->value() == 0;
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    m_volumeSymbol->setPixmap(
        style()
            ->standardIcon(silent ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume)
            .pixmap(side, side));
}

QString VideoTransportBar::timeText(qint64 elapsedMs, qint64 totalMs) {
    // Both halves use the larger value's format: 59:00 elapsed of a 1:10:00 total reads "0:59:00 /
    // 1:10:00".
    const bool withHours = std::max(elapsedMs, totalMs) >= 3600 * 1000;
    return clockText(elapsedMs, withHours) + QStringLiteral(" / ") + clockText(totalMs, withHours);
}

void VideoTransportBar::setFullScreenArea(QWidget* area) {
    if (m_area == area) return;
    // The old area is returned to its sheet before it stops being watched.
    setFullScreen(false);
    if (m_area) m_area->removeEventFilter(this);
    m_area = area;
    if (area) area->installEventFilter(this);
    updateFullScreenButton();
}

void VideoTransportBar::setFullScreen(bool on) {
    // Repeated or stale queued requests for the current state do nothing.
    if (!m_area || on == m_fullScreen) return;
    m_fullScreen = on;
    {
        // The window-state and close events that the switch itself causes pass the filter
        // untouched; the rollback resets the flag when the block ends.
        const QScopedValueRollback switching(m_switching, true);
        if (on) {
            // Full screen on the screen the video is on now.
            const QPoint at = m_area->mapToGlobal(QPoint(0, 0));
            // The child's own flags are kept so that leaving full screen can restore them.
            m_areaFlags = m_area->windowFlags();
            m_area->setWindowFlags(m_areaFlags | Qt::Window);
            m_area->move(at);
            m_area->showFullScreen();
            m_area->activateWindow();
        } else {
            m_area->setWindowFlags(m_areaFlags);
            // Changing the flags hides the widget, so it has to be shown again.
            m_area->showNormal();
            // A sheet closing from full screen is not brought forward again.
            if (m_area->window()->isVisible()) m_area->window()->activateWindow();
        }
    }
    updateFullScreenButton();
    // Keeps keyboard users on the button after the switch.
    if (m_fullScreenButton->isVisibleTo(m_area)) m_fullScreenButton->setFocus(Qt::OtherFocusReason);
    Q_EMIT fullScreenChanged(on);
}

void VideoTransportBar::updateFullScreenButton() {
    m_fullScreenButton->setVisible(m_area != nullptr);
    m_fullScreenButton->setIcon(style()->standardIcon(m_fullScreen ? QStyle::SP_TitleBarNormalButton
                                                                   : QStyle::SP_TitleBarMaxButton));
    const QString name = m_fullScreen ? QStringLiteral("退出全屏") : QStringLiteral("全屏");
    m_fullScreenButton->setToolTip(name);
    m_fullScreenButton->setAccessibleName(name);
}

bool VideoTransportBar::eventFilter(QObject* watched, QEvent* event) {
    // Acts only on the area, only while it is full screen and not in the middle of a switch.
    if (watched != m_area || !m_fullScreen || m_switching)
        return QWidget::eventFilter(watched, event);
    const auto leaveLater = [this] {
        // Queued for the same reason as entering: the event is still being delivered to the window
        // being replaced.
        QMetaObject::invokeMethod(
            this, [this] { setFullScreen(false); }, Qt::QueuedConnection);
    };
    switch (event->type()) {
    case QEvent::KeyPress:
        // Other keys pass on to the area.
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) break;
        leaveLater();
        return true;
    case QEvent::Close:
        // Closing the full-screen window brings the video back to its sheet;
        // the area itself is never closed.
        event->ignore();
        leaveLater();
        return true;
    case QEvent::WindowStateChange:
        // Leaving full screen any other way ends the mode; minimising does not.
        if (!(m_area->windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized))) leaveLater();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kivo
