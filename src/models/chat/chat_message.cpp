#include "models/chat/chat_message.h"

#include "crypto/p2p_sm_crypto.h"
#include "models/chat/message_readers.h"
#include "models/json/json_readers.h"
#include "models/json/json_text.h"
#include "models/json/record_hash.h"
#include "util/text_util.h"

namespace kivo {

namespace {

// The identity of a local message shows this much of its content.
constexpr qsizetype kTmpIdContentLength = 48;

// Some server paths put the content of a red packet, a transfer or a merged
// record beside the message instead of in "c".
void foldSideObject(const QJsonObject& object, ChatMessage& message) {
    if (message.ct && *message.ct != 1) return;
    struct Side {
        const char* key;
        qint64 code;
    };
    static constexpr Side kSides[] = {
        {"red", 12}, {"transAmountVo", 16}, {"transAmount", 16}, {"innerMsgHistory", 17}};
    for (const Side& side : kSides) {
        const QJsonValue value = field(object, side.key);
        if (!value.isObject()) continue;
        message.c = writeJsonText(value, SlashStyle::Plain);
        message.ct = side.code;
        return;
    }
}

void foldSticker(const QJsonObject& object, ChatMessage& message) {
    if (message.ct != 15) return;
    const QJsonValue value = field(object, "faceEmotion");
    if (value.isObject())
        message.c = writeJsonText(value, SlashStyle::Plain);
    else if (value.isString() && !value.toString().isEmpty())
        message.c = value.toString();
}

bool isEmpty(const std::optional<QString>& text) {
    return !text || text->isEmpty();
}

} // namespace

std::optional<ChatMessage> ChatMessage::from(const QJsonObject& object) {
    using message::stringValue;
    ChatMessage m;
    m.mid = int64(field(object, "mid"));
    m.chatlinkid = int64(field(object, "chatlinkid"));
    m.ct = int64(field(object, "ct"));
    m.uid = pick(object, {"uid", "fromUId"}, int64);
    m.f = int64(field(object, "f"));
    m.touid = int64(field(object, "touid"));
    m.g = int64(field(object, "g"));
    m.readflag = int64(field(object, "readflag"));
    m.sendbysys = int64(field(object, "sendbysys"));
    m.actflag = int64(field(object, "actflag"));
    m.encryptflag = int64(field(object, "encryptflag"));
    m.encryptver = int64(field(object, "encryptver"));
    m.frommsgid = int64(field(object, "frommsgid"));
    m.readcount = int64(field(object, "readcount"));

    m.nick = pick(object, {"nick", "fromnick"}, stringValue);
    m.avatar = pick(object, {"avatar", "fromavatar"}, stringValue);
    m.t = pick(object, {"t", "msgTime"}, stringValue);
    m.at = stringValue(field(object, "at"));
    m.actname = stringValue(field(object, "actname"));
    m.actavatar = stringValue(field(object, "actavatar"));
    m.sysmsgkey = stringValue(field(object, "sysmsgkey"));
    m.opernick = stringValue(field(object, "opernick"));
    m.tonicks = stringValue(field(object, "tonicks"));
    m.operbizdata = stringValue(field(object, "operbizdata"));

    m.c = message::contentString(field(object, "c"));

    foldSideObject(object, m);
    foldSticker(object, m);

    if (isEmpty(m.c)) {
        if (auto attachment = message::attachmentPayload(object)) {
            m.c = std::move(attachment->second);
            if (!m.ct) m.ct = attachment->first;
        }
    }

    // One-to-one texts travel encrypted; group texts are left for the display
    // text to decrypt.
    const bool textKind = !m.ct || *m.ct == 1;
    if (!m.g && textKind && m.c &&
        (m.c->startsWith(QLatin1StringView(P2pSmCrypto::kPrefix)) || m.encryptflag == 1))
        m.c = P2pSmCrypto::decryptForDisplay(m.c, m.encryptflag);

    if (!m.mid && isEmpty(m.t) && isEmpty(m.c)) return {};
    m.derivedCache.value = std::make_shared<const ChatMessageDerived>(ChatMessageDerived::of(m));
    return m;
}

QString ChatMessage::id() const {
    if (mid) return QStringLiteral("mid-") + QString::number(*mid);
    const std::optional<qint64> sender = uid ? uid : f;
    return QStringLiteral("tmp-") + t.value_or(QString()) + u'-' +
           QString::number(sender.value_or(0)) + u'-' +
           graphemePrefix(c.value_or(QString()), kTmpIdContentLength);
}

size_t qHash(const ChatMessage& m, size_t seed) {
    return recordhash::fields(seed, m.mid, m.chatlinkid, m.ct, m.c, m.uid, m.f, m.touid, m.g,
                              m.nick, m.avatar, m.t, m.readflag, m.sendbysys, m.at, m.actflag,
                              m.actname, m.actavatar, m.sysmsgkey, m.opernick, m.tonicks,
                              m.encryptflag, m.encryptver, m.frommsgid, m.operbizdata, m.readcount);
}

} // namespace kivo
