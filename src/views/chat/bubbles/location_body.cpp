/*
 * Lays out and paints a location card and maps a click either to joining a live share or to
 * opening a static map link. layoutOf derives everything from the message alone: whether the share
 * is live, the picture height, the elided title and the wrapped address. Because of this, sizeFor
 * and paint agree, and the width is kLocationWidth whatever the context says. mapLink checks the
 * coordinates and builds its query through coordinateText, and actionAt prefers a live session
 * over a map link.
 */
#include "views/chat/bubbles/location_body.h"

#include "views/chat/bubbles/body_paint.h"
#include "views/chat/bubbles/bubble_body_style.h"
#include "views/common/theme.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

namespace kivo {

namespace {

using namespace BubbleBodyStyle;

QFont titleFont() {
    return BodyPaint::font(kLocationTitleSize, QFont::Medium);
}
QFont addressFont() {
    return BodyPaint::font(kLocationAddressSize);
}

// Card geometry and text shared by sizeFor and paint; height includes the padding above and below.
struct Layout {
    bool live = false;
    std::optional<MsgLocationInfo> info;
    int pictureHeight = 0;
    QString title;
    QStringList address;
    int height = 0;
};

Layout layoutOf(const ChatMessage& message) {
    Layout layout;
    // A share session id alone marks the card live, whatever location info the message also
    // carries.
    layout.live = message.shareLocationSessionId().has_value();
    layout.info = message.locationInfo();
    const int inner = kLocationWidth - 2 * kLocationPadding;
    // A cover address gets the cover height; anything else gets the placeholder height, even when
    // other location info exists.
    layout.pictureHeight =
        layout.info && layout.info->coverURL ? kLocationCoverHeight : kLocationPlaceholderHeight;
    // Title priority: the live share label first, then the info's title, then the generic label.
    if (layout.live)
        layout.title = QStringLiteral("实时位置共享");
    else if (layout.info && layout.info->title)
        layout.title = *layout.info->title;
    else
        layout.title = QStringLiteral("位置");
    layout.title = BodyPaint::elided(layout.title, titleFont(), inner);
    // An empty address string counts as none, so it adds neither spacing nor lines.
    if (layout.info && layout.info->address && !layout.info->address->isEmpty())
        layout.address =
            BodyPaint::wrapped(*layout.info->address, addressFont(), inner, kLocationAddressLines);
    // Height is padding, picture, spacing, one title line and padding. An address adds another
    // spacing plus its wrapped lines, for example two lines of the address line height.
    layout.height = kLocationPadding + layout.pictureHeight + kLocationSpacing +
                    BodyPaint::lineHeight(titleFont()) + kLocationPadding;
    if (!layout.address.isEmpty())
        layout.height +=
            kLocationSpacing + int(layout.address.size()) * BodyPaint::lineHeight(addressFont());
    return layout;
}

} // namespace

QString LocationBody::coordinateText(double value) {
    // The shortest 'g' form reads back as the same double. A whole number such as 40 prints as
    // "40" and gets ".0", while text with an exponent, or "nan" and "inf", is left as it is.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') &&
        !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

std::optional<QUrl> LocationBody::mapLink(const std::optional<MsgLocationInfo>& info) {
    if (!info || !info->lat || !info->lng) return std::nullopt;
    const double lat = *info->lat;
    const double lng = *info->lng;
    // A coordinate outside the globe, or NaN, is no place to show.
    if (!std::isfinite(lat) || !std::isfinite(lng) || std::abs(lat) > 90 || std::abs(lng) > 180)
        return std::nullopt;
    QUrl url(QString::fromLatin1(kMapServiceURL));
    // Latitude comes first: lat 40 and lng -74 give the query "ll=40.0,-74.0".
    url.setQuery(QStringLiteral("ll=") + coordinateText(lat) + u',' + coordinateText(lng));
    // A URL that Qt rejects yields no link at all.
    if (!url.isValid()) return std::nullopt;
    return url;
}

QSize LocationBody::sizeFor(const ChatMessage& message, const BodyContext&) const {
    // The context is ignored: the card keeps its fixed width and does not shrink to maxWidth.
    return {kLocationWidth, layoutOf(message).height};
}

void LocationBody::paint(QPainter* painter, const QRect& rect, const ChatMessage& message,
                         const BodyContext& context) const {
    const Layout layout = layoutOf(message);
    BodyPaint::drawWhiteCard(painter, rect);
    const int left = rect.left() + kLocationPadding;
    qreal y = rect.top() + kLocationPadding;
    // The picture area is kLocationCoverWidth wide at the computed height, starting inside the
    // left and top padding.
    const QRectF picture(left, y, kLocationCoverWidth, layout.pictureHeight);
    if (layout.info && layout.info->coverURL) {
        RemotePicture cover;
        if (context.pictures) {
            cover = context.pictures->picture(*layout.info->coverURL,
                                              BodyPaint::deviceBox(picture.size(), painter),
                                              PictureFit::cover, context.rowKey);
        }
        // While the cover has not loaded, or when there is no loader, the area is filled with a
        // faint tint of the primary colour.
        if (cover.state == PictureState::loaded)
            BodyPaint::drawPicture(painter, cover.image, picture, PictureFit::cover, 0);
        else
            painter->fillRect(picture,
                              BodyPaint::withOpacity(Theme::primary(), kLocationCoverWaitOpacity));
    } else {
        painter->fillRect(picture,
                          BodyPaint::withOpacity(Theme::primary(), kLocationPlaceholderOpacity));
        // Symbol square centred on the placeholder; a live share gets a different symbol from a
        // static pin.
        const QRectF symbol(picture.center().x() - kLocationSymbolSize / 2.0,
                            picture.center().y() - kLocationSymbolSize / 2.0, kLocationSymbolSize,
                            kLocationSymbolSize);
        BodyPaint::drawSymbol(painter,
                              layout.live ? QStringLiteral("location.fill.viewfinder")
                                          : QStringLiteral("mappin.and.ellipse"),
                              symbol, Theme::primary());
    }
    // Text starts below the picture area after the spacing, in the same order that layoutOf
    // counted the height.
    y = picture.bottom() + kLocationSpacing;
    BodyPaint::drawLines(painter, QPointF(left, y), {layout.title}, titleFont(), Theme::text());
    y += BodyPaint::lineHeight(titleFont());
    if (!layout.address.isEmpty()) {
        y += kLocationSpacing;
        BodyPaint::drawLines(painter, QPointF(left, y), layout.address, addressFont(),
                             BodyPaint::secondaryText());
    }
}

BodyAction LocationBody::actionAt(const QPoint& point, const QSize& size,
                                  const ChatMessage& message, const BodyContext&) const {
    if (!QRect(QPoint(0, 0), size).contains(point)) return {};
    BodyAction action;
    // A live session wins even when coordinates are present. With neither, the action keeps
    // Kind::None, so a click inside the card does nothing.
    if (const auto session = message.shareLocationSessionId()) {
        action.kind = BodyAction::Kind::JoinLiveLocation;
        action.sessionId = *session;
    } else if (const auto link = mapLink(message.locationInfo())) {
        action.kind = BodyAction::Kind::OpenStaticLocation;
        action.url = *link;
    }
    return action;
}

} // namespace kivo
