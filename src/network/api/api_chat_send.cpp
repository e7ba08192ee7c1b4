/*
 * Sends content into chats over HTTP: media uploads, stickers, static locations with a map
 * picture, and forwarded messages. `routeOf` picks a media upload's path and fallback MIME type
 * from its kind. `api::mimeType` picks the final type from the file name. Media and location go
 * out as multipart forms with the file under one shared field name. Stickers and forwards are
 * plain forms posted through `api::postFormWithFallback`.
 */
#include "network/api/api_chat_send.h"

#include "network/api/api_form.h"
#include "network/api/api_helpers.h"
#include "util/text_util.h"

#include <QLocale>

#include <algorithm>
#include <utility>

namespace kivo::APIService {

namespace {

// The same multipart field carries the file for media uploads and for the map picture.
const QString kUploadFileField = QStringLiteral("uploadFile");
// The burn field is added only when burn is requested; otherwise the key is absent.
const QString kBurnOn = QStringLiteral("1");

struct MediaRoute {
    QString path;
    QString fallbackMime;
};

// The `file` case breaks out to the final return. Any other value also ends up on the file route.
MediaRoute routeOf(ChatMediaKind kind) {
    switch (kind) {
    case ChatMediaKind::image:
        return {QStringLiteral("/chat/img"), QStringLiteral("image/jpeg")};
    case ChatMediaKind::video:
        return {QStringLiteral("/chat/video"), QStringLiteral("video/mp4")};
    case ChatMediaKind::audio:
        return {QStringLiteral("/chat/audio"), QStringLiteral("audio/mp4")};
    case ChatMediaKind::file:
        break;
    }
    return {QStringLiteral("/chat/file"), QStringLiteral("application/octet-stream")};
}

// The shortest decimal text that reads back as the same number.
QString coordinateText(double value) {
    // Gives the shortest round-trip text, so 31.2 is sent as "31.2" and not padded to a fixed
    // number of digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QCoro::Task<> uploadChatMedia(ChatMediaUpload upload) {
    const MediaRoute route = routeOf(upload.kind);
    APIFields fields{{QStringLiteral("chatlinkid"), QString::number(upload.chatlinkid)}};
    if (upload.seconds)
        fields.insert(QStringLiteral("seconds"), QString::number(std::max(1, *upload.seconds)));
    if (upload.burn) fields.insert(QStringLiteral("burn"), kBurnOn);
    // The file name decides the MIME type. When it is not recognised, the route's type applies;
    // for example, a video with an unknown extension goes as video/mp4.
    const QString mime = api::mimeType(upload.fileName, route.fallbackMime);
    // Media uploads use the path without a suffix and discard the answer. The location upload uses
    // the `zorq` suffix.
    auto request = APIClient::shared().postMultipart<AnyJSON>(
        route.path, fields, kUploadFileField, upload.fileName, mime, std::move(upload.file),
        PathSuffix::none);
    co_await std::move(request);
}

QCoro::Task<> sendEmotion(qint64 chatlinkid, int type, QString emotion, int width, int height) {
    const APIParams form{{QStringLiteral("type"), type},
                         {QStringLiteral("emotion"), emotion},
                         {QStringLiteral("chatlinkid"), QString::number(chatlinkid)},
                         {QStringLiteral("width"), width},
                         {QStringLiteral("height"), height}};
    co_await api::postFormWithFallback(QStringLiteral("/chat/emotion"), form);
}

QCoro::Task<> sendStaticLocation(qint64 chatlinkid, double lat, double lng, QString address,
                                 bool burn, QByteArray mapPNG) {
    APIFields fields{{QStringLiteral("chatlinkid"), QString::number(chatlinkid)},
                     {QStringLiteral("lat"), coordinateText(lat)},
                     {QStringLiteral("lng"), coordinateText(lng)},
                     {QStringLiteral("address"), address}};
    if (burn) fields.insert(QStringLiteral("burn"), kBurnOn);
    auto request = APIClient::shared().postMultipart<EmptyData>(
        QStringLiteral("/chat/location"), fields, kUploadFileField, QStringLiteral("map.png"),
        QStringLiteral("image/png"), UploadSource(std::move(mapPNG)), PathSuffix::zorq);
    co_await std::move(request);
}

QCoro::Task<> forwardMessage(qint64 chatlinkid, qint64 mid, QList<qint64> friendUids,
                             QList<qint64> groupIds) {
    // Friend and group ids are each joined into one value, and the single message id goes out as
    // text under "mids".
    const APIParams form{{QStringLiteral("chatlinkid"), QString::number(chatlinkid)},
                         {QStringLiteral("uids"), joinIds(friendUids)},
                         {QStringLiteral("groupids"), joinIds(groupIds)},
                         {QStringLiteral("mids"), QString::number(mid)}};
    co_await api::postFormWithFallback(QStringLiteral("/chat/msgForward"), form);
}

} // namespace kivo::APIService
