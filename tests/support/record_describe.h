#pragma once

#include "models/chat/chat_message.h"
#include "models/chat/chat_session.h"
#include "models/chat/quote_payload.h"

#include <QStringList>

#include <optional>

namespace kivo::test {

// Compact "key=value" descriptions of records, listing only present fields in
// declaration order, so that a failing comparison shows what differs.
namespace detail {
// Key "mid" with 42 adds mid=42; an empty optional adds nothing.
inline void add(QStringList& out, const char* key, const std::optional<qint64>& v) {
    if (v) out << QString::fromLatin1(key) + u'=' + QString::number(*v);
}
inline void add(QStringList& out, const char* key, const std::optional<QString>& v) {
    // A present but empty string adds key="", which stays distinct from an absent field, which
    // adds nothing.
    if (v) out << QString::fromLatin1(key) + QStringLiteral("=\"") + *v + u'"';
}
} // namespace detail

inline QString describe(const std::optional<ChatMessage>& m) {
    if (!m) return QStringLiteral("<none>");
    QStringList out;
    using detail::add;
    add(out, "mid", m->mid);
    add(out, "chatlinkid", m->chatlinkid);
    add(out, "ct", m->ct);
    add(out, "c", m->c);
    add(out, "uid", m->uid);
    add(out, "f", m->f);
    add(out, "touid", m->touid);
    add(out, "g", m->g);
    add(out, "nick", m->nick);
    add(out, "avatar", m->avatar);
    add(out, "t", m->t);
    add(out, "readflag", m->readflag);
    add(out, "sendbysys", m->sendbysys);
    add(out, "at", m->at);
    add(out, "actflag", m->actflag);
    add(out, "actname", m->actname);
    add(out, "actavatar", m->actavatar);
    add(out, "sysmsgkey", m->sysmsgkey);
    add(out, "opernick", m->opernick);
    add(out, "tonicks", m->tonicks);
    add(out, "encryptflag", m->encryptflag);
    add(out, "encryptver", m->encryptver);
    add(out, "frommsgid", m->frommsgid);
    add(out, "operbizdata", m->operbizdata);
    add(out, "readcount", m->readcount);
    // A message with only mid 5 and nick "a" set gives: mid=5 nick="a".
    return out.join(u' ');
}

inline QString describe(const std::optional<ChatSession>& s) {
    if (!s) return QStringLiteral("<none>");
    QStringList out;
    using detail::add;
    add(out, "id", s->id);
    add(out, "name", s->name);
    add(out, "avatar", s->avatar);
    add(out, "chatmode", s->chatmode);
    add(out, "bizid", s->bizid);
    add(out, "bizrole", s->bizrole);
    add(out, "notreadcount", s->notreadcount);
    add(out, "topflag", s->topflag);
    add(out, "msgfreeflag", s->msgfreeflag);
    add(out, "linkflag", s->linkflag);
    add(out, "msgresume", s->msgresume);
    add(out, "sendtime", s->sendtime);
    add(out, "lastmsgid", s->lastmsgid);
    add(out, "lastmsguid", s->lastmsguid);
    add(out, "ct", s->ct);
    add(out, "toreadflag", s->toreadflag);
    add(out, "atreadflag", s->atreadflag);
    add(out, "sysflag", s->sysflag);
    add(out, "fromnick", s->fromnick);
    return out.join(u' ');
}

inline QString describe(const std::optional<QuotePayload>& q) {
    if (!q) return QStringLiteral("<none>");
    QStringList out;
    using detail::add;
    add(out, "mid", q->mid);
    add(out, "uid", q->uid);
    add(out, "nick", q->nick);
    add(out, "content", q->content);
    add(out, "msgType", q->msgType);
    add(out, "ct", q->ct);
    add(out, "text", q->text);
    return out.join(u' ');
}

} // namespace kivo::test
