#include "models/chat/chat_session.h"

#include "crypto/p2p_sm_crypto.h"
#include "models/chat/chat_msg_resume_format.h"
#include "models/json/json_readers.h"
#include "models/json/record_hash.h"

namespace kivo {

namespace {

// The last message's text arrives encrypted for one-to-one chats.
std::optional<QString> readResume(const QJsonObject& object) {
    std::optional<QString> raw = kivo::string(field(object, "msgresume"));
    const qint64 encryptflag = int64(field(object, "encryptflag")).value_or(0);
    if (raw && !raw->isEmpty() &&
        (encryptflag == 1 || raw->startsWith(QLatin1StringView(P2pSmCrypto::kPrefix))))
        return P2pSmCrypto::decryptForDisplay(raw, encryptflag);
    return raw;
}

void put(QJsonObject& dict, const char* key, const std::optional<QString>& value) {
    if (value) dict.insert(QLatin1StringView(key), *value);
}

void put(QJsonObject& dict, const char* key, std::optional<qint64> value) {
    if (value) dict.insert(QLatin1StringView(key), *value);
}

} // namespace

std::optional<ChatSession> ChatSession::from(const QJsonObject& object) {
    const auto id = pick(object, {"id", "chatlinkid", "sessionId"}, int64);
    if (!id) return {};
    ChatSession s;
    s.id = *id;
    s.name = kivo::string(field(object, "name"));
    s.avatar = kivo::string(field(object, "avatar"));
    s.chatmode = int64(field(object, "chatmode"));
    s.bizid = pick(object, {"bizid", "toUId", "touid"}, int64);
    s.bizrole = int64(field(object, "bizrole"));
    s.notreadcount = pick(object, {"notreadcount", "notReadCount"}, int64);
    s.topflag = int64(field(object, "topflag"));
    s.msgfreeflag = pick(object, {"msgfreeflag", "freeflag", "msgFreeFlag"}, int64);
    s.linkflag = int64(field(object, "linkflag"));
    s.msgresume = readResume(object);
    s.sendtime = pick(object, {"sendtime", "msgTime", "t"}, kivo::string);
    s.lastmsgid = int64(field(object, "lastmsgid"));
    s.lastmsguid = int64(field(object, "lastmsguid"));
    s.ct = pick(object, {"ct", "msgtype"}, int64);
    s.toreadflag = int64(field(object, "toreadflag"));
    s.atreadflag = int64(field(object, "atreadflag"));
    s.sysflag = int64(field(object, "sysflag"));
    s.fromnick = kivo::string(field(object, "fromnick"));
    return s;
}

QJsonObject ChatSession::cacheDict() const {
    QJsonObject dict;
    dict.insert(QLatin1StringView("chatlinkid"), id);
    put(dict, "name", name);
    put(dict, "avatar", avatar);
    put(dict, "msgresume", msgresume);
    put(dict, "sendtime", sendtime);
    put(dict, "chatmode", chatmode);
    put(dict, "notreadcount", notreadcount);
    put(dict, "topflag", topflag);
    put(dict, "msgfreeflag", msgfreeflag);
    put(dict, "ct", ct);
    put(dict, "bizid", bizid);
    put(dict, "lastmsgid", lastmsgid);
    return dict;
}

QString ChatSession::displayName() const {
    if (name && !name->isEmpty()) return *name;
    return isGroup() ? QStringLiteral("群聊") : QStringLiteral("私聊");
}

QString ChatSession::previewText() const {
    return ChatMsgResumeFormat::display(msgresume, ct, sysflag, fromnick, isGroup());
}

size_t qHash(const ChatSession& s, size_t seed) {
    return recordhash::fields(seed, s.id, s.name, s.avatar, s.chatmode, s.bizid, s.bizrole,
                              s.notreadcount, s.topflag, s.msgfreeflag, s.linkflag, s.msgresume,
                              s.sendtime, s.lastmsgid, s.lastmsguid, s.ct, s.toreadflag,
                              s.atreadflag, s.sysflag, s.fromnick);
}

} // namespace kivo
