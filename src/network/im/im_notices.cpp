/*
 * Reads IM notice bodies into records. OperNotice::from takes the operation code, the message id,
 * the chat id and the actor's nick, and UserSysNotice::from takes a code and a short text form of
 * "bizdata". Each member is read on its own, so one that is missing or unreadable leaves only
 * itself empty.
 */
#include "network/im/im_notices.h"

#include "json/json_readers.h"

#include <QJsonArray>
#include <QJsonValue>

namespace kivo {

namespace {

// Any JSON kind becomes text, e.g. a number 3 gives "3" and an object with two members gives "2
// entries"; null or a missing member gives an empty string.
QString bizTextOf(const QJsonObject& body) {
    const QJsonValue value = field(body, "bizdata");
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', 17);
    else if (value.isBool())
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (value.isObject() || value.isArray())
        text = QStringLiteral("%1 entries")
                   .arg(value.isObject() ? value.toObject().size() : value.toArray().size());
    return text.left(200).toLower();
}

} // namespace

OperNotice OperNotice::from(const QJsonObject& body) {
    OperNotice notice;
    notice.oper = wholeNumber(field(body, "oper"));
    if (notice.oper) {
        notice.mid = wholeNumber(field(body, "operbizdata"));
        // "bizdata" is the fallback only when "operbizdata" yields no whole number.
        if (!notice.mid) notice.mid = wholeNumber(field(body, "bizdata"));
    }
    notice.chatlinkid = wholeNumber(field(body, "chatlinkid"));
    const QJsonValue nick = field(body, "opernick");
    if (nick.isString()) notice.opernick = nick.toString();
    return notice;
}

UserSysNotice UserSysNotice::from(const QJsonObject& body) {
    UserSysNotice notice;
    notice.code = wholeNumber(field(body, "code"));
    notice.bizText = bizTextOf(body);
    return notice;
}

} // namespace kivo
