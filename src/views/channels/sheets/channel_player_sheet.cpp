/*
 * Builds the video player dialog for one ChannelVideo: a top bar with title, nick, follow, like
 * and close, a stacked video area, and the comment column, all driven by a ChannelPlayerState that
 * FeedStore makes for the video. renderVideo follows the state's live video and like-busy flag.
 * renderArea picks the stacked page from the playback address and the ChannelPlayerModel's loading
 * and error. Playback starts on the first real show and stops on a real hide or in the destructor,
 * and m_playing keeps each play paired with one stop.
 */
#include "views/channels/sheets/channel_player_sheet.h"

#include "platform/url_opener.h"
#include "services/store/channels/channel_player_state.h"
#include "services/store/feed_store.h"
#include "views/channels/channel_player_model.h"
#include "views/channels/channels_style.h"
#include "views/channels/sheets/channel_comment_column.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/common/video_transport_bar.h"
#include "views/official_account/official_account_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace kivo {

namespace {
namespace P = ChannelsStyle::Player;
namespace W = OfficialAccountWidgets;

// The page is filled black through its palette. All four area pages use it, so switching pages
// never shows the sheet's own background.
QWidget* blackPage(QWidget* parent) {
    auto* page = new QWidget(parent);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::black);
    page->setPalette(palette);
    return page;
}

// Colours are passed as #AARRGGBB names so translucent fills keep their alpha in the style sheet.
QString buttonStyle(const QColor& text, const QColor& fill) {
    return QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: "
                          "%3px; padding: 6px 10px; }")
        .arg(text.name(QColor::HexArgb), fill.name(QColor::HexArgb))
        .arg(P::kButtonRadius);
}
} // namespace

ChannelPlayerSheet::ChannelPlayerSheet(FeedStore& feeds, const ChannelVideo& video, QWidget* parent,
                                       ChannelPlayerModel* model)
    : QDialog(parent)
    , m_state(feeds.makeChannelPlayer(video, this))
    , m_model(model ? model : new ChannelPlayerModel(this)) {
    // A model passed in is reparented to the sheet, so the sheet owns the model whichever way it
    // was made.
    if (model) model->setParent(this);
    setWindowTitle(QStringLiteral("视频号"));
    setMinimumSize(ChannelsStyle::Feed::kPlayerMinW, ChannelsStyle::Feed::kPlayerMinH);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::bg());
    setPalette(palette);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(makeTopBar());
    root->addWidget(W::divider(this));
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(makeVideoArea(), 1);
    auto* rule = W::divider(this);
    // Lifting the height limit to QWIDGETSIZE_MAX and fixing the width at one pixel makes the
    // divider the full-height rule between the video and the comments.
    rule->setFixedHeight(QWIDGETSIZE_MAX);
    rule->setFixedWidth(1);
    body->addWidget(rule);
    m_comments = new ChannelCommentColumn(*m_state, this);
    body->addWidget(m_comments);
    root->addLayout(body, 1);

    connect(m_state, &ChannelPlayerState::liveChanged, this, &ChannelPlayerSheet::renderVideo);
    connect(m_state, &ChannelPlayerState::likeBusyChanged, this, &ChannelPlayerSheet::renderVideo);
    connect(m_model, &ChannelPlayerModel::isLoadingChanged, this, &ChannelPlayerSheet::renderArea);
    connect(m_model, &ChannelPlayerModel::errorMessageChanged, this,
            &ChannelPlayerSheet::renderArea);
    // Both renders fill the sheet before any signal arrives. Comments start loading here, but
    // playback waits for showEvent.
    renderVideo();
    renderArea();
    [[maybe_unused]] auto loading = m_state->loadComments();
}

ChannelPlayerSheet::~ChannelPlayerSheet() {
    // Stopping here covers a sheet that is destroyed while still playing.
    m_model->stop();
}

QWidget* ChannelPlayerSheet::makeTopBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(P::kTopPad, P::kTopPad, P::kTopPad, P::kTopPad);
    row->setSpacing(P::kTopSpacing);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_title = makePlainLabel(QString(), P::kTitleSize, FontSizeUnit::pixel, QFont::DemiBold,
                             Theme::text(), bar);
    // An Ignored horizontal policy lets a long title shrink into the space left instead of
    // widening the bar and the dialog.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_nick = makePlainLabel(QString(), P::kNickSize, FontSizeUnit::pixel, QFont::Normal,
                            Theme::textSecondary(), bar);
    names->addWidget(m_title);
    names->addWidget(m_nick);
    // The name column takes the stretch, which pushes the follow, like and close buttons to the
    // right edge.
    row->addLayout(names, 1);

    m_follow = new QPushButton(bar);
    m_follow->setAutoDefault(false);
    m_follow->setCursor(Qt::PointingHandCursor);
    m_follow->setFont(pixelFont(m_follow->font(), P::kButtonText, QFont::DemiBold));
    // The click goes straight to the state. The button changes only when liveChanged re-runs
    // renderVideo.
    connect(m_follow, &QPushButton::clicked, m_state, &ChannelPlayerState::follow);
    row->addWidget(m_follow);

    m_like = new QPushButton(bar);
    m_like->setAutoDefault(false);
    m_like->setCursor(Qt::PointingHandCursor);
    m_like->setFlat(true);
    m_like->setIconSize(QSize(P::kLikeSymbol, P::kLikeSymbol));
    m_like->setFont(pixelFont(m_like->font(), P::kLikeText, QFont::Medium));
    connect(m_like, &QPushButton::clicked, m_state, &ChannelPlayerState::like);
    row->addWidget(m_like);

    m_close = new QPushButton(QStringLiteral("关闭"), bar);
    m_close->setAutoDefault(false);
    m_close->setAccessibleName(QStringLiteral("关闭"));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(m_close);
    return bar;
}

QWidget* ChannelPlayerSheet::makeVideoArea() {
    m_area = new QStackedWidget(this);
    // The area gets its own title for when the transport bar shows it full screen.
    m_area->setWindowTitle(QStringLiteral("视频号"));

    auto* videoPage = blackPage(m_area);
    auto* videoColumn = new QVBoxLayout(videoPage);
    videoColumn->setContentsMargins(0, 0, 0, 0);
    videoColumn->setSpacing(0);
    m_videoWidget = new QVideoWidget(videoPage);
    m_videoWidget->setAspectRatioMode(Qt::KeepAspectRatio);
    videoColumn->addWidget(m_videoWidget, 1);
    m_transport = new VideoTransportBar(videoPage);
    m_transport->setAutoFillBackground(true);
    videoColumn->addWidget(m_transport);
    // The model's player draws into the video widget, and the transport bar controls that same
    // player.
    m_model->player()->setVideoOutput(m_videoWidget);
    m_transport->setPlayer(m_model->player());
    // Full screen takes the whole video area, so its loading and error
    // states show there too.
    m_transport->setFullScreenArea(m_area);
    // Pages are added as video, missing address, loading, error. area() casts the current index to
    // Area, and renderArea sets it from Area, so this order must match that enum.
    m_area->addWidget(videoPage);

    auto* missing = blackPage(m_area);
    auto* missingColumn = new QVBoxLayout(missing);
    missingColumn->setSpacing(10);
    missingColumn->addStretch(1);
    auto* symbol = new QLabel(missing);
    symbol->setPixmap(
        SymbolIcon::pixmap(QStringLiteral("exclamationmark.triangle"), P::kMissingSymbol,
                           ChannelsStyle::whiteAt(P::kMissingOpacity), devicePixelRatioF()));
    missingColumn->addWidget(symbol, 0, Qt::AlignHCenter);
    missingColumn->addWidget(makePlainLabel(QStringLiteral("无法播放：缺少视频地址"),
                                            P::kMissingText, FontSizeUnit::pixel, QFont::Normal,
                                            ChannelsStyle::whiteAt(P::kMissingOpacity), missing),
                             0, Qt::AlignHCenter);
    missingColumn->addStretch(1);
    m_area->addWidget(missing);

    auto* loading = blackPage(m_area);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new BusySpinner(P::kSpinner, Qt::white, loading), 0, Qt::AlignCenter);
    m_area->addWidget(loading);

    auto* error = blackPage(m_area);
    auto* errorColumn = new QVBoxLayout(error);
    errorColumn->addStretch(1);
    auto* panel = new QWidget(error);
    // WA_StyledBackground makes this plain QWidget paint the style sheet's translucent fill and
    // rounded corners.
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                             .arg(ChannelsStyle::blackAt(P::kErrorOpacity).name(QColor::HexArgb))
                             .arg(P::kErrorRadius));
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(P::kErrorPad, P::kErrorPad, P::kErrorPad, P::kErrorPad);
    panelColumn->setSpacing(8);
    m_errorText = makePlainLabel(QString(), P::kMissingText, FontSizeUnit::pixel, QFont::Normal,
                                 Qt::white, panel);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignHCenter);
    m_errorText->setContentsMargins(24, 0, 24, 0);
    panelColumn->addWidget(m_errorText);
    m_browser = W::prominentButton(QStringLiteral("在浏览器打开"), panel);
    // The address is read at click time, not captured when the button is built.
    connect(m_browser, &QPushButton::clicked, this, [this] {
        // Only http and https addresses leave for the browser.
        if (const auto url = m_state->playbackURL()) openExternalUrl(*url);
    });
    panelColumn->addWidget(m_browser, 0, Qt::AlignHCenter);
    errorColumn->addWidget(panel, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_area->addWidget(error);
    return m_area;
}

QWidget* ChannelPlayerSheet::videoArea() const {
    return m_area;
}

ChannelPlayerSheet::Area ChannelPlayerSheet::area() const {
    return Area(m_area->currentIndex());
}

void ChannelPlayerSheet::renderVideo() {
    // One copy of the live video feeds every field below, so they all come from the same snapshot.
    const ChannelVideo live = m_state->live();
    m_title->setText(m_state->titleText());
    const QString nick = live.nick.value_or(QString());
    m_nick->setText(nick);
    m_nick->setVisible(!nick.isEmpty());

    m_follow->setVisible(m_state->showsFollow());
    const QString follow = live.followed ? QStringLiteral("已关注") : QStringLiteral("关注");
    m_follow->setText(follow);
    m_follow->setAccessibleName(follow);
    // A followed author shows a grey, near-transparent pill. An unfollowed one shows white text on
    // the primary colour.
    m_follow->setStyleSheet(live.followed
                                ? buttonStyle(Theme::textSecondary(), ChannelsStyle::blackAt(0.06))
                                : buttonStyle(Qt::white, Theme::primary()));

    const QColor likeColour = live.liked ? ChannelsStyle::kLikeRed : Theme::text();
    m_like->setIcon(QIcon(
        SymbolIcon::pixmap(live.liked ? QStringLiteral("heart.fill") : QStringLiteral("heart"),
                           P::kLikeSymbol, likeColour, devicePixelRatioF())));
    // Negative counts are clamped, so -1 is shown as "0".
    m_like->setText(QString::number(std::max<qint64>(0, live.likeCount)));
    // Unlike buttonStyle, this colour name is #RRGGBB, so any alpha in the like colour is dropped.
    m_like->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 6px "
                                         "10px; }")
                              .arg(likeColour.name()));
    const QString likeHelp = live.liked ? QStringLiteral("取消点赞") : QStringLiteral("点赞");
    m_like->setToolTip(likeHelp);
    m_like->setAccessibleName(likeHelp);
    // The button is disabled while a like request runs, so clicks cannot reach like() until
    // likeBusyChanged re-enables it.
    m_like->setEnabled(!m_state->likeBusy());
}

void ChannelPlayerSheet::renderArea() {
    // A missing address wins, then an error, then loading, and otherwise the video page shows. For
    // example, an error reported while still loading shows the error page.
    Area shown = Area::video;
    if (!m_state->playbackURL())
        shown = Area::missingAddress;
    else if (!m_model->errorMessage().isEmpty())
        shown = Area::error;
    else if (m_model->isLoading())
        shown = Area::loading;
    // The text is set on every render, so the error page always carries the model's latest
    // message.
    m_errorText->setText(m_model->errorMessage());
    m_area->setCurrentIndex(int(shown));
}

void ChannelPlayerSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Restoring the minimised window is no new showing: the video goes on.
    if (event->spontaneous() || m_playing) return;
    // The address is taken when the video comes on screen.
    if (const auto url = m_state->playbackURL()) {
        m_playing = true;
        m_model->play(*url);
    }
    // Rendering after play reflects the model's state as play left it, or the missing-address page
    // when there is no address.
    renderArea();
}

void ChannelPlayerSheet::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Minimising sends a spontaneous hide. It is ignored so the video keeps playing, mirroring
    // showEvent.
    if (event->spontaneous()) return;
    // Full screen is left on every real hide, even when nothing is playing.
    m_transport->setFullScreen(false);
    if (!m_playing) return;
    // Clearing the flag pairs this stop with the earlier play, and lets the next real show start
    // the video again.
    m_playing = false;
    m_model->stop();
}

} // namespace kivo
