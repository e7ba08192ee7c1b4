#pragma once

// Sending into a chat over HTTP: pictures, videos, files, voice clips,
// stickers, static locations and forwarded messages. The server delivers
// each finished message over the IM connection, to this device as well.

#include "network/api_client.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

// What an upload is: each kind has its own path and its MIME type for names
// the MIME table does not know.
enum class ChatMediaKind { image, video, file, audio };

struct ChatMediaUpload {
    ChatMediaKind kind = ChatMediaKind::file;
    qint64 chatlinkid = 0;
    QString fileName;
    UploadSource file;
    // A voice clip's length; at least 1 is sent.
    std::optional<int> seconds;
    // Burn after reading.
    bool burn = false;
};

QCoro::Task<> uploadChatMedia(ChatMediaUpload upload);

// A sticker (its kind, resource and pixel size) into the chat.
QCoro::Task<> sendEmotion(qint64 chatlinkid, int type, QString emotion, int width, int height);

// A point on the map with its address and the map picture (PNG).
QCoro::Task<> sendStaticLocation(qint64 chatlinkid, double lat, double lng, QString address,
                                 bool burn, QByteArray mapPNG);

// One message of a chat to friends and groups, one copy each.
QCoro::Task<> forwardMessage(qint64 chatlinkid, qint64 mid, QList<qint64> friendUids,
                             QList<qint64> groupIds);

} // namespace kivo::APIService
