/*
 * Builds ChatSession rows from either a JSON object or a SessionFields record through one shared
 * template reader, writes part of a row back as a cache dictionary, and supplies the row's title,
 * preview and hash. Both `from` overloads go through `read`, which gives `fields.first` several
 * alternative keys for many fields. `readResume` decrypts the last-message text before it is
 * stored, so `msgresume` holds display text. Preview formatting is handed to
 * ChatMsgResumeFormat::display, with the group flag taken from chatmode.
 */
#include "models/chat/chat_session.h"

#include "crypto/p2p_sm_crypto.h"
#include "models/chat/chat_msg_resume_format.h"
#include "models/chat/session_fields.h"
#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

namespace {

using Key = SessionKeys::Key;

// The last message's text arrives encrypted for one-to-one chats.
template <class Members> std::optional<QString> readResume(const Members& fields) {
    std::optional<QString> raw = stringMember(fields[Key::msgresume]);
    const qint64 encryptflag = int64Member(fields[Key::encryptflag]).value_or(0);
    // Decrypts when the flag is 1, or when the text carries the cipher prefix even though the flag
    // is 0 or missing; a missing or empty text is returned untouched.
    if (raw && !raw->isEmpty() &&
        (encryptflag == 1 || raw->startsWith(QLatin1StringView(P2pSmCrypto::kPrefix))))
        return P2pSmCrypto::decryptForDisplay(raw, encryptflag);
    return raw;
}

// An empty optional writes no key at all, so the cached dictionary never holds nulls and reading
// it back yields nullopt again.
void put(QJsonObject& dict, const char* key, const std::optional<QString>& value) {
    if (value) dict.insert(QLatin1StringView(key), *value);
}

void put(QJsonObject& dict, const char* key, std::optional<qint64> value) {
    if (value) dict.insert(QLatin1StringView(key), *value);
}

template <class Members> std::optional<ChatSession> read(const Members& fields) {
    // A row with none of the three id keys is dropped, so `from` returns nothing for it.
    const auto id = fields.first({Key::id, Key::chatlinkid, Key::sessionId}, int64Member);
    if (!id) return {};
    ChatSession s;
    s.id = *id;
    s.name = stringMember(fields[Key::name]);
    s.avatar = stringMember(fields[Key::avatar]);
    s.chatmode = int64Member(fields[Key::chatmode]);
    s.bizid = fields.first({Key::bizid, Key::toUId, Key::touid}, int64Member);
    s.bizrole = int64Member(fields[Key::bizrole]);
    s.notreadcount = fields.first({Key::notreadcount, Key::notReadCount}, int64Member);
    s.topflag = int64Member(fields[Key::topflag]);
    s.msgfreeflag = fields.first({Key::msgfreeflag, Key::freeflag, Key::msgFreeFlag}, int64Member);
    s.linkflag = int64Member(fields[Key::linkflag]);
    s.msgresume = readResume(fields);
    s.sendtime = fields.first({Key::sendtime, Key::msgTime, Key::t}, stringMember);
    s.lastmsgid = int64Member(fields[Key::lastmsgid]);
    s.lastmsguid = int64Member(fields[Key::lastmsguid]);
    s.ct = fields.first({Key::ct, Key::msgtype}, int64Member);
    s.toreadflag = int64Member(fields[Key::toreadflag]);
    s.atreadflag = int64Member(fields[Key::atreadflag]);
    s.sysflag = int64Member(fields[Key::sysflag]);
    s.fromnick = stringMember(fields[Key::fromnick]);
    return s;
}

} // namespace

std::optional<ChatSession> ChatSession::from(const QJsonObject& object) {
    return read(ObjectMembers<SessionKeys>(object));
}

std::optional<ChatSession> ChatSession::from(const SessionFields& fields) {
    return read(fields);
}

// The id goes under "chatlinkid", one of the keys `read` accepts. Only twelve fields are written,
// so bizrole, linkflag, lastmsguid, toreadflag, atreadflag, sysflag and fromnick come back empty
// after a cache round trip. msgresume is stored decrypted and encryptflag is not written, so a
// reread leaves it as is unless it starts with the cipher prefix.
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
    // A present but empty name also falls back to the generic group or private label.
    if (name && !name->isEmpty()) return *name;
    return isGroup() ? QStringLiteral("群聊") : QStringLiteral("私聊");
}

QString ChatSession::previewText() const {
    return ChatMsgResumeFormat::display(msgresume, ct, sysflag, fromnick, isGroup());
}

// All nineteen fields are hashed, matching the defaulted operator== so equal rows hash alike.
size_t qHash(const ChatSession& s, size_t seed) {
    return recordhash::fields(seed, s.id, s.name, s.avatar, s.chatmode, s.bizid, s.bizrole,
                              s.notreadcount, s.topflag, s.msgfreeflag, s.linkflag, s.msgresume,
                              s.sendtime, s.lastmsgid, s.lastmsguid, s.ct, s.toreadflag,
                              s.atreadflag, s.sysflag, s.fromnick);
}

} // namespace kivo
