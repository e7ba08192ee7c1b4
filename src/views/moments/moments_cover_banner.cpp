/*
 * Draws the moments feed's top banner and chooses its caption and avatar. The two free functions
 * take the name and avatar URL from the focus, the first moment and the signed-in user. The banner
 * widget holds the cover URL, an avatar view and a white name label, laid out at its bottom left.
 * Painting asks the picture loader for the cover under a fixed row key. When the loader later
 * reports that key among arrived pictures, the banner repaints and draws the image where the
 * gradient was.
 */
#include "views/moments/moments_cover_banner.h"

#include "config/app_config.h"
#include "services/avatars/remote_picture_loader.h"
#include "views/common/avatar_view.h"
#include "views/moments/moments_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace kivo {

namespace {

namespace S = MomentsStyle;

// The row key the banner's cover is asked for under.
constexpr qint64 kBannerPictureKey = -160;

} // namespace

QString momentsBannerName(const MomentsFocus& focus, const MomentItem* first,
                          const std::optional<User>& user) {
    // No focus uid means the whole feed, which ignores the focus's nick and avatar.
    if (!focus.uid) return user ? user->displayName() : QStringLiteral("我的生活录");
    if (focus.nick) return *focus.nick;
    if (first && first->nick) return *first->nick;
    return QStringLiteral("生活录");
}

std::optional<QUrl> momentsBannerAvatarURL(const MomentsFocus& focus, const MomentItem* first,
                                           const std::optional<User>& user) {
    if (!focus.uid) {
        if (!user) return std::nullopt;
        return AppConfig::resolveResourceURL(user->avatar);
    }
    // The first moment's avatar is tried only when the focus avatar does not resolve.
    if (auto url = AppConfig::resolveResourceURL(focus.avatar)) return url;
    if (!first) return std::nullopt;
    return AppConfig::resolveResourceURL(first->avatar);
}

MomentsCoverBanner::MomentsCoverBanner(RemotePictureLoader& pictures, QWidget* parent)
    : QWidget(parent)
    , m_pictures(pictures) {
    setObjectName(QStringLiteral("momentsCoverBanner"));
    setFixedHeight(S::kBannerHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(S::kBannerPadding, S::kBannerPadding, S::kBannerPadding,
                            S::kBannerPadding);
    row->setSpacing(S::kBannerSpacing);
    row->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_avatar =
        new AvatarView(QUrl(), S::kBannerAvatarSize, S::kBannerAvatarCorner, QString(), this);
    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    QFont font = m_name->font();
    font.setPixelSize(S::kBannerNameSize);
    font.setWeight(QFont::DemiBold);
    m_name->setFont(font);
    m_name->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    row->addWidget(m_name, 1, Qt::AlignVCenter);
    connect(&m_pictures, &RemotePictureLoader::picturesArrived, this,
            [this](const QSet<qint64>& keys) {
                // Other rows' pictures arriving do not repaint the banner.
                if (keys.contains(kBannerPictureKey)) update();
            });
}

void MomentsCoverBanner::setCover(const std::optional<QUrl>& url) {
    // Setting the same URL again skips the repaint.
    if (m_cover == url) return;
    m_cover = url;
    update();
}

void MomentsCoverBanner::setAvatar(const std::optional<QUrl>& url) {
    m_avatar->setUrl(url.value_or(QUrl()));
}

void MomentsCoverBanner::setName(const QString& name) {
    m_name->setText(name);
    m_name->setAccessibleName(name);
}

QString MomentsCoverBanner::name() const {
    return m_name->text();
}

bool MomentsCoverBanner::showsCoverPicture() const {
    if (!m_cover) return false;
    // The same device-pixel size and fit as paintEvent, but through peek, with no row key.
    const RemotePicture picture =
        m_pictures.peek(*m_cover, size() * devicePixelRatioF(), PictureFit::cover);
    return picture.state == PictureState::loaded && !picture.image.isNull();
}

QSize MomentsCoverBanner::sizeHint() const {
    // Only the height is binding; it is fixed in the constructor. The width of 400 is just a
    // preference for layouts.
    return QSize(400, S::kBannerHeight);
}

void MomentsCoverBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect frame = rect();
    RemotePicture picture;
    // Failed is the starting state, so a missing cover or an empty frame falls through to the
    // gradient.
    picture.state = PictureState::failed;
    if (m_cover && !frame.isEmpty())
        picture = m_pictures.picture(*m_cover, frame.size() * devicePixelRatioF(),
                                     PictureFit::cover, kBannerPictureKey);
    if (picture.state == PictureState::loaded && !picture.image.isNull()) {
        painter.drawImage(frame, picture.image);
    } else {
        QLinearGradient gradient(frame.topLeft(), frame.bottomRight());
        gradient.setColorAt(0, S::bannerGradientTop());
        gradient.setColorAt(1, S::bannerGradientBottom());
        painter.fillRect(frame, gradient);
    }
    // The shade runs from clear at the vertical middle to kBannerShadeOpacity black at the bottom,
    // under the white name. It is drawn over the picture and the gradient alike.
    QLinearGradient shade(QPointF(0, frame.center().y()), QPointF(0, frame.bottom()));
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, float(S::kBannerShadeOpacity)));
    painter.fillRect(frame, shade);
}

} // namespace kivo
