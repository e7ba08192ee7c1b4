/*
 * Maps JSON member names to MessageKey values and fills a MessageFields record. It can read an
 * already parsed QJsonObject or read straight from a JsonScanner without building one. Names are
 * grouped by length once, so a lookup compares a name only against candidates of equal length.
 * kNames must list the names in the order of the Key enum, because a key's integer value indexes
 * this table.
 */
#include "models/chat/message_fields.h"

#include "models/json/json_scanner.h"

#include <QLatin1StringView>

#include <cstring>
#include <string_view>
#include <vector>

namespace kivo {

namespace {

constexpr std::array<std::string_view, kMessageKeyCount> kNames = {
    "mid",        "chatlinkid", "ct",          "uid",         "fromUId",      "f",
    "touid",      "g",          "readflag",    "sendbysys",   "actflag",      "encryptflag",
    "encryptver", "frommsgid",  "readcount",   "nick",        "fromnick",     "avatar",
    "fromavatar", "t",          "msgTime",     "at",          "actname",      "actavatar",
    "sysmsgkey",  "opernick",   "tonicks",     "operbizdata", "c",            "red",
    "transAmountVo", "transAmount", "innerMsgHistory", "faceEmotion", "ic",   "fc",
    "vc",         "ac",         "cardc",       "call",        "bc",           "lc",
    "location",
};

// The length of "innerMsgHistory", the longest name; the length table has one bucket for each
// length up to this.
constexpr size_t kLongestName = 15;

// The keys of each name length.
const std::array<std::vector<MessageKey>, kLongestName + 1>& keysByLength() {
    // Built once on first use; e.g. bucket 2 holds ct, at, ic, fc, vc, ac, bc and lc.
    static const auto table = [] {
        std::array<std::vector<MessageKey>, kLongestName + 1> byLength;
        for (int i = 0; i < kMessageKeyCount; ++i)
            byLength[kNames[size_t(i)].size()].push_back(MessageKey(i));
        return byLength;
    }();
    return table;
}

template <class Equal>
std::optional<MessageKey> lookUp(qsizetype length, Equal equal) {
    // A length of 0 or above 15 cannot match any name, and checking it here also keeps the bucket
    // index in range.
    if (length <= 0 || size_t(length) > kLongestName) return {};
    for (const MessageKey key : keysByLength()[size_t(length)])
        if (equal(kNames[size_t(key)])) return key;
    return {};
}

} // namespace

std::optional<MessageKey> MessageFields::keyOf(QStringView name) {
    return lookUp(name.size(), [name](std::string_view candidate) {
        return QLatin1StringView(candidate.data(), qsizetype(candidate.size())) == name;
    });
}

std::optional<MessageKey> MessageFields::keyOf(QByteArrayView utf8Name) {
    return lookUp(utf8Name.size(), [utf8Name](std::string_view candidate) {
        // Reading candidate.size() bytes is enough because the bucket already holds only names of
        // the same length as utf8Name.
        return std::memcmp(candidate.data(), utf8Name.data(), candidate.size()) == 0;
    });
}

// The one shared empty value handed out for keys that were not set; it is static so the reference
// stays valid.
const MemberValue& MessageFields::absent() {
    static const MemberValue none;
    return none;
}

// A negative slot means the key is unset; otherwise it is an index into m_members. The first value
// for a key is kept and a later one returns false. qint8 slots cover all 43 keys.
bool MessageFields::set(MessageKey key, MemberValue value) {
    qint8& slot = m_slot[size_t(key)];
    if (slot >= 0) return false;
    slot = qint8(m_members.size());
    m_members.append(std::move(value));
    return true;
}

// Unknown names are skipped; a QJsonObject cannot hold the same key twice, so set never fails
// here.
MessageFields MessageFields::of(const QJsonObject& object) {
    MessageFields fields;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        if (const auto key = keyOf(it.key())) fields.set(*key, MemberValue(it.value()));
    return fields;
}

// Unlike `of`, a known key that appears twice makes the whole scan give nothing. Unknown members
// are skipped without being decoded, and "{}" gives empty fields.
std::optional<MessageFields> MessageFields::scan(JsonScanner& scanner) {
    if (!scanner.take('{')) return {};
    MessageFields fields;
    if (scanner.take('}')) return fields;
    do {
        const std::optional<QByteArrayView> name = scanner.key();
        if (!name) return {};
        if (const auto key = keyOf(*name)) {
            auto value = scanner.value();
            if (!value || !fields.set(*key, std::move(*value))) return {};
        } else if (!scanner.skipValue()) {
            return {};
        }
    } while (scanner.take(','));
    if (!scanner.take('}')) return {};
    return fields;
}

} // namespace kivo
