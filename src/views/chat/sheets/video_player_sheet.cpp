/*
 * Shows a video in a dialog: a video widget fills the space above a transport bar, and a close
 * button floats over the top right corner. The constructor connects the media player to an audio
 * output, the video widget and the bar. resizeEvent keeps the close button pinned to the corner as
 * the dialog changes size.
 */
#include "views/chat/sheets/video_player_sheet.h"

#include "views/chat/chat_style.h"
#include "views/common/video_transport_bar.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace kivo {

using namespace ChatStyle;

VideoPlayerSheet::VideoPlayerSheet(const QUrl& url, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("视频"));
    setMinimumSize(kVideoMinWidth, kVideoMinHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_video = new QVideoWidget(this);
    layout->addWidget(m_video, 1);

    m_player = new QMediaPlayer(this);
    // The audio output is parented to the player, so it is destroyed along with it.
    m_player->setAudioOutput(new QAudioOutput(m_player));
    m_player->setVideoOutput(m_video);
    m_player->setSource(url);

    m_transport = new VideoTransportBar(this);
    m_transport->setPlayer(m_player);
    layout->addWidget(m_transport);

    // Not added to the layout: it overlaps the video, so resizeEvent positions it by hand.
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    m_close->setAccessibleName(QStringLiteral("关闭"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    m_close->adjustSize();
    m_close->raise();
}

QToolButton* VideoPlayerSheet::playButton() const {
    return m_transport->playButton();
}

void VideoPlayerSheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    m_close->move(width() - m_close->width() - kVideoCloseMargin, kVideoCloseMargin);
    // Raised again so the button stays above the video after every relayout.
    m_close->raise();
}

} // namespace kivo
