/*
 * Plays one moment's video in a dialog: a header with a title and a Close button, a divider, and a
 * black stage that holds the video widget above the transport bar. The media player and its audio
 * output are created on each non-spontaneous show. They are torn down by release on each
 * non-spontaneous hide and in the destructor, so every opening starts the URL from the beginning,
 * while minimising and restoring leaves playback alone. The transport bar is pointed at the player
 * while it exists and at null after. It can take the stage onto the whole screen.
 */
#include "views/moments/moment_video_player_sheet.h"

#include "views/common/video_transport_bar.h"
#include "views/moments/moments_style.h"

#include <QAudioOutput>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace kivo {

namespace S = MomentsStyle;

MomentVideoPlayerSheet::MomentVideoPlayerSheet(const QUrl& url, QWidget* parent)
    : QDialog(parent)
    , m_url(url) {
    setWindowTitle(QStringLiteral("视频"));
    setMinimumSize(S::kPlayerMinWidth, S::kPlayerMinHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(S::kPlayerHeaderPadding, S::kPlayerHeaderPadding,
                               S::kPlayerHeaderPadding, S::kPlayerHeaderPadding);
    auto* title = new QLabel(QStringLiteral("视频"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(S::kPlayerTitleSize);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    // Without auto-default, Return inside the sheet does not press Close and end the video.
    m_close->setAutoDefault(false);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_close);
    column->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    // The video with its bar: what full screen takes onto the whole screen.
    m_stage = new QWidget(this);
    // A title for the stage when the transport bar shows it as a window of its own.
    m_stage->setWindowTitle(QStringLiteral("视频"));
    m_stage->setAutoFillBackground(true);
    QPalette stagePalette = m_stage->palette();
    stagePalette.setColor(QPalette::Window, Qt::black);
    m_stage->setPalette(stagePalette);
    auto* stageColumn = new QVBoxLayout(m_stage);
    stageColumn->setContentsMargins(0, 0, 0, 0);
    stageColumn->setSpacing(0);
    m_video = new QVideoWidget(m_stage);
    m_video->setAccessibleName(QStringLiteral("视频"));
    stageColumn->addWidget(m_video, 1);
    m_transport = new VideoTransportBar(m_stage);
    m_transport->setAutoFillBackground(true);
    m_transport->setFullScreenArea(m_stage);
    stageColumn->addWidget(m_transport);
    column->addWidget(m_stage, 1);

    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

// Release checks for a null player, so this is a no-op when the sheet was already hidden.
MomentVideoPlayerSheet::~MomentVideoPlayerSheet() {
    release();
}

void MomentVideoPlayerSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring the minimised window shows the sheet again: the video goes
    // on where it was.
    if (event->spontaneous() || m_player) return;
    // The player and audio output are parented to the sheet. Release deletes them and nulls both
    // pointers, so the next show builds fresh ones.
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video);
    m_transport->setPlayer(m_player);
    m_player->setSource(m_url);
    m_player->play();
}

void MomentVideoPlayerSheet::hideEvent(QHideEvent* event) {
    // Minimising the window is no closing: the player stays.
    if (!event->spontaneous()) {
        // Leave full screen before releasing, so the stage is not left on the whole screen without
        // a player.
        m_transport->setFullScreen(false);
        release();
    }
    QDialog::hideEvent(event);
}

// Teardown order: pause and stop first, so the sound ends at once. Then detach the transport bar
// and the video output, so nothing keeps a pointer to the deleted player. The audio output is
// deleted after the player that used it.
void MomentVideoPlayerSheet::release() {
    if (!m_player) return;
    m_player->pause();
    m_player->stop();
    m_transport->setPlayer(nullptr);
    m_player->setVideoOutput(static_cast<QObject*>(nullptr));
    delete m_player;
    m_player = nullptr;
    delete m_audio;
    m_audio = nullptr;
}

} // namespace kivo
