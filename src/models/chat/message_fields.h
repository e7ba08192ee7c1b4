#pragma once

#include "models/json/member_value.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QStringView>
#include <QVarLengthArray>

#include <array>
#include <optional>

namespace kivo {

class JsonScanner;

// Every member of a message object that the message record reads.
enum class MessageKey : quint8 {
    mid, chatlinkid, ct, uid, fromUId, f, touid, g, readflag, sendbysys, actflag,
    encryptflag, encryptver, frommsgid, readcount, nick, fromnick, avatar, fromavatar,
    t, msgTime, at, actname, actavatar, sysmsgkey, opernick, tonicks, operbizdata, c,
    // Contents some server paths put beside the message.
    red, transAmountVo, transAmount, innerMsgHistory, faceEmotion,
    ic, fc, vc, ac, cardc, call, bc, lc, location,
};
inline constexpr int kMessageKeyCount = int(MessageKey::location) + 1;

// The members of one message object that the record reads, by key; the
// others are left out. Read from a parsed object in one pass over its
// members, or straight from the text by a JsonScanner.
class MessageFields {
public:
    MessageFields() { m_slot.fill(-1); }

    static MessageFields of(const QJsonObject& object);
    // Reads one object at the scanner's position; nothing when the scanner
    // cannot read it (see JsonScanner) or it names a key twice.
    static std::optional<MessageFields> scan(JsonScanner& scanner);

    static std::optional<MessageKey> keyOf(QStringView name);
    static std::optional<MessageKey> keyOf(QByteArrayView utf8Name);

    const MemberValue& operator[](MessageKey key) const {
        const qint8 slot = m_slot[size_t(key)];
        return slot < 0 ? absent() : m_members[slot];
    }
    // False when the key is set already.
    bool set(MessageKey key, MemberValue value);

private:
    static const MemberValue& absent();

    std::array<qint8, kMessageKeyCount> m_slot;
    QVarLengthArray<MemberValue, 16> m_members;
};

} // namespace kivo
