#pragma once

#include "models/chat/collected_message.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace kivo::APIService {

// Tells the server that a burn-after-reading message has been seen.
QCoro::Task<> burnViewAck(qint64 chatlinkid, qint64 mid);

// Sends messages to one chat as a single chat record. `bizid` is the target
// friend's user id or group id; `chatMode` 1 one-to-one, 2 group.
QCoro::Task<> mergeForward(qint64 targetChatlinkid, qint64 bizid, int chatMode,
                           QList<qint64> msgIds);

// Adds a favourites payload, passed on as it is.
QCoro::Task<> collectAddMsg(QString contentJSON);
// Adds a sticker (its resource path) to the user's own stickers.
QCoro::Task<> collectAddEmotion(QString url, qint64 width, qint64 height);
// The whole favourites list, in one request.
QCoro::Task<QList<CollectedMessage>> collectMsgList();
QCoro::Task<> collectDeleteMsg(qint64 id);

// Starts live location sharing in a chat: the sharing session's id.
QCoro::Task<qint64> shareLocationStart(qint64 chatlinkid, double lat, double lng);
QCoro::Task<> shareLocationJoin(qint64 sessionId, double lat, double lng);

} // namespace kivo::APIService
