/*
 * Reads chat messages either from a parsed JSON object or from fields scanned straight from the
 * text, through one template over both member views, so the two paths give the same message. The
 * reader collects the wire fields, then moves side objects, stickers and attachments into `c`,
 * decrypts one-to-one texts, and finally attaches the derived row fields. The row identity and the
 * memberwise hash are built here too.
 */
#include "models/chat/chat_message.h"

#include "crypto/p2p_sm_crypto.h"
#include "json/json_readers.h"
#include "json/json_text.h"
#include "json/payload_readers.h"
#include "json/record_hash.h"
#include "util/text_util.h"

namespace kivo {

namespace {

// The identity of a local message shows this much of its content.
constexpr qsizetype kTmpIdContentLength = 48;

using Key = MessageKey;

// Some server paths put the content of a red packet, a transfer or a merged
// record beside the message instead of in "c".
template <class Members> void foldSideObject(const Members& fields, ChatMessage& message) {
    // Only an untyped or text message is rewritten; a message with any other type keeps its own
    // content.
    if (message.ct && *message.ct != rawValue(MessageContentType::text)) return;
    struct Side {
        Key key;
        MessageContentType kind;
    };
    // The slots are checked in order and the first object found wins, so a message carrying both
    // transAmountVo and transAmount takes transAmountVo.
    static constexpr Side kSides[] = {{Key::red, MessageContentType::redPacket},
                                      {Key::transAmountVo, MessageContentType::transfer},
                                      {Key::transAmount, MessageContentType::transfer},
                                      {Key::innerMsgHistory, MessageContentType::mergeForward}};
    for (const Side& side : kSides) {
        const auto& value = fields[side.key];
        if (!value.isObject()) continue;
        // The side object replaces `c` even when `c` already held text, and its kind replaces
        // `ct`.
        message.c = writeJsonText(value.json(), SlashStyle::Plain);
        message.ct = rawValue(side.kind);
        return;
    }
}

template <class Members> void foldSticker(const Members& fields, ChatMessage& message) {
    // An absent ct never equals emotion, so only a message typed as a sticker goes on.
    if (message.ct != rawValue(MessageContentType::emotion)) return;
    const auto& value = fields[Key::faceEmotion];
    // A non-empty text also overrides `c`; an empty text or any other value leaves `c` as it was.
    if (value.isObject())
        message.c = writeJsonText(value.json(), SlashStyle::Plain);
    else if (value.isString() && !value.text().isEmpty())
        message.c = value.text();
}

// The typed attachment object some server paths send beside the message:
// its content-type code and JSON text.
template <class Members>
std::optional<std::pair<qint64, QString>> attachmentPayload(const Members& fields) {
    using Kind = MessageContentType;
    struct Slot {
        Key key;
        std::optional<Kind> kind; // nothing: a call record, video or voice
    };
    // The first object slot wins; both lc and location give a location, and lc is preferred.
    static constexpr Slot kSlots[] = {{Key::ic, Kind::image},      {Key::fc, Kind::file},
                                      {Key::vc, Kind::video},      {Key::ac, Kind::voice},
                                      {Key::cardc, Kind::card},    {Key::call, std::nullopt},
                                      {Key::red, Kind::redPacket}, {Key::bc, Kind::link},
                                      {Key::lc, Kind::location},   {Key::location, Kind::location}};
    for (const Slot& slot : kSlots) {
        const auto& value = fields[slot.key];
        if (!value.isObject()) continue;
        // A slot without a kind is a call record, which starts out as a voice call.
        Kind kind = Kind::voiceCall;
        if (slot.kind) {
            kind = *slot.kind;
        } else if (int64(value.toObject().value(QLatin1StringView("type"))) == 2) {
            // A call record says in its own "type" whether it was a video call.
            kind = Kind::videoCall;
        }
        // The caller decides whether this code replaces ct; the JSON text always becomes `c`.
        return std::pair{rawValue(kind), writeJsonText(value.json(), SlashStyle::Plain)};
    }
    return {};
}

// Absent and empty count alike, so an empty content still lets an attachment fill it and still
// counts toward dropping the message.
bool isEmpty(const std::optional<QString>& text) {
    return !text || text->isEmpty();
}

template <class Members> std::optional<ChatMessage> read(const Members& fields) {
    ChatMessage m;
    m.mid = int64Member(fields[Key::mid]);
    m.chatlinkid = int64Member(fields[Key::chatlinkid]);
    m.ct = int64Member(fields[Key::ct]);
    // first() takes the first key whose reading gives a value: uid, else fromUId.
    m.uid = fields.first({Key::uid, Key::fromUId}, int64Member);
    m.f = int64Member(fields[Key::f]);
    m.touid = int64Member(fields[Key::touid]);
    m.g = int64Member(fields[Key::g]);
    m.readflag = int64Member(fields[Key::readflag]);
    m.sendbysys = int64Member(fields[Key::sendbysys]);
    m.actflag = int64Member(fields[Key::actflag]);
    m.encryptflag = int64Member(fields[Key::encryptflag]);
    m.encryptver = int64Member(fields[Key::encryptver]);
    m.frommsgid = int64Member(fields[Key::frommsgid]);
    m.readcount = int64Member(fields[Key::readcount]);

    // Each of these pairs falls back to the second key when the first is absent or unreadable.
    m.nick = fields.first({Key::nick, Key::fromnick}, stringMember);
    m.avatar = fields.first({Key::avatar, Key::fromavatar}, stringMember);
    m.t = fields.first({Key::t, Key::msgTime}, stringMember);
    m.at = stringMember(fields[Key::at]);
    m.actname = stringMember(fields[Key::actname]);
    m.actavatar = stringMember(fields[Key::actavatar]);
    m.sysmsgkey = stringMember(fields[Key::sysmsgkey]);
    m.opernick = stringMember(fields[Key::opernick]);
    m.tonicks = stringMember(fields[Key::tonicks]);
    m.operbizdata = stringMember(fields[Key::operbizdata]);

    // Text stays as it is and an object becomes compact JSON text; an array leaves `c` absent.
    m.c = payload::contentMember(fields[Key::c]);

    // Side objects are folded first; because they change ct away from emotion, foldSticker then
    // does nothing for them.
    foldSideObject(fields, m);
    foldSticker(fields, m);

    // For example, an untyped message with no `c` and an ic object gets that object's JSON text as
    // `c` and ct set to image. A message that is already typed keeps its ct.
    if (isEmpty(m.c)) {
        if (auto attachment = attachmentPayload(fields)) {
            m.c = std::move(attachment->second);
            if (!m.ct) m.ct = attachment->first;
        }
    }

    // One-to-one texts travel encrypted; group texts are left for the display
    // text to decrypt.
    const bool textKind = !m.ct || *m.ct == rawValue(MessageContentType::text);
    // Runs after the folds, so a message whose ct they set to another kind is not treated as text.
    if (!m.g && textKind && m.c &&
        (m.c->startsWith(QLatin1StringView(P2pSmCrypto::kPrefix)) || m.encryptflag == 1))
        m.c = P2pSmCrypto::decryptForDisplay(m.c, m.encryptflag);

    // A message is dropped only when mid, time and content are all missing; any one of them keeps
    // it, such as a local row that has only t.
    if (!m.mid && isEmpty(m.t) && isEmpty(m.c)) return {};
    // Computed last, from the final c, ct, sendbysys and sysmsgkey, so holdsFor is true right
    // after construction.
    m.derivedCache.value = ChatMessageDerived::shared(m);
    return m;
}

} // namespace

std::optional<ChatMessage> ChatMessage::from(const QJsonObject& object) {
    // The view looks each member up by its wire name only when read asks for it.
    return read(ObjectMembers<MessageKeys>(object));
}

std::optional<ChatMessage> ChatMessage::from(const MessageFields& fields) {
    return read(fields);
}

QString ChatMessage::id() const {
    if (mid) return QStringLiteral("mid-") + QString::number(*mid);
    // uid wins over f as the sender, and 0 is used when neither is set. For example, t "12:00",
    // uid 7 and c "hi" give "tmp-12:00-7-hi".
    const std::optional<qint64> sender = uid ? uid : f;
    return QStringLiteral("tmp-") + t.value_or(QString()) + u'-' +
           QString::number(sender.value_or(0)) + u'-' +
           graphemePrefix(c.value_or(QString()), kTmpIdContentLength);
}

// Every value field is hashed in declaration order. derivedCache is left out, matching its
// equality, which is always true.
size_t qHash(const ChatMessage& m, size_t seed) {
    return recordhash::fields(seed, m.mid, m.chatlinkid, m.ct, m.c, m.uid, m.f, m.touid, m.g,
                              m.nick, m.avatar, m.t, m.readflag, m.sendbysys, m.at, m.actflag,
                              m.actname, m.actavatar, m.sysmsgkey, m.opernick, m.tonicks,
                              m.encryptflag, m.encryptver, m.frommsgid, m.operbizdata, m.readcount);
}

} // namespace kivo
