/*
 * Builds the command and the JSON body of each outgoing IM request, with every id written as a
 * decimal string through decimal(). ChatTextRequest::body chooses between plain and encrypted
 * text, and between a quote, a burn mark and a mention list.
 */
#include "network/im/im_requests.h"

#include "util/text_util.h"

namespace kivo {

namespace {

const QString kChatLinkId = QStringLiteral("chatlinkid");
// The fixed "operbizdata" value of a burn-after-reading message; it takes the place of any quote
// payload.
const QString kBurnMark = QStringLiteral(R"({"burn":1})");

QString decimal(qint64 value) {
    return QString::number(value);
}

} // namespace

QJsonObject SessionOperRequest::body() const {
    return QJsonObject{{kChatLinkId, decimal(chatlinkid)},
                       {QStringLiteral("oper"), decimal(qint64(oper))}};
}

QJsonObject ChatItemInfoRequest::body() const {
    return QJsonObject{{kChatLinkId, decimal(chatlinkid)}};
}

IMCommand HistoryRequest::command() const {
    return group ? IMCommand::groupMsgReq : IMCommand::friendMsgReq;
}

QJsonObject HistoryRequest::body() const {
    QJsonObject out{{kChatLinkId, decimal(chatlinkid)}};
    if (startmid) out.insert(QStringLiteral("startmid"), decimal(*startmid));
    return out;
}

IMCommand ChatTextRequest::command() const {
    return group ? IMCommand::groupChatReq : IMCommand::friendChatReq;
}

QJsonObject ChatTextRequest::body() const {
    QJsonObject out{{QStringLiteral("c"), text}, {kChatLinkId, decimal(chatlinkid)}};
    // A cipher is ignored for group chats, where the plain text stays in "c"; in one-to-one chats
    // the cipher overwrites it.
    if (!group && cipher) {
        out.insert(QStringLiteral("c"), cipher->cipher);
        out.insert(QStringLiteral("encryptflag"), cipher->encryptflag);
        out.insert(QStringLiteral("encryptver"), cipher->encryptver);
    }
    if (quote) {
        if (burn) {
            // A burning reply always carries "frommsgid", 0 when no quoted id was given, and here
            // it is a JSON number, while chatlinkid is a string.
            out.insert(QStringLiteral("frommsgid"), quotedMid.value_or(0));
            out.insert(QStringLiteral("operbizdata"), kBurnMark);
        } else {
            out.insert(QStringLiteral("operbizdata"), *quote);
            if (quotedMid) out.insert(QStringLiteral("frommsgid"), *quotedMid);
        }
    } else if (burn) {
        out.insert(QStringLiteral("operbizdata"), kBurnMark);
    }
    // Mentions are sent only in group chats and only when there is at least one uid.
    if (group && !atUids.isEmpty()) out.insert(QStringLiteral("at"), joinIds(atUids));
    return out;
}

} // namespace kivo
