// How a message reads as one line, and what the user may do with it.
#include "models/chat/chat_message.h"

#include "crypto/p2p_sm_crypto.h"
#include "models/chat/chat_time_format.h"
#include "json/payload_readers.h"
#include "util/text_util.h"

namespace kivo {

namespace {

const QString kMsgBack = QStringLiteral("msgback");
const QString kPatPat = QStringLiteral("patPat");
const QString kPatVerb = QStringLiteral("拍了拍");
const QString kBurnDestroyed = QStringLiteral("「阅后即焚消息已销毁」");
// A call record sent as a bare number is at least this long.
constexpr qsizetype kBareCallNumberLength = 10;

bool contains(const std::optional<QString>& text, const QString& part) {
    return text && text->contains(part);
}

// A name as the pat shows it: trimmed, the user's own as "你", none as "对方".
QString patLabel(const std::optional<QString>& name, const std::optional<QString>& currentNick) {
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("对方");
    if (currentNick && !currentNick->isEmpty() && trimmed == *currentNick)
        return QStringLiteral("你");
    return trimmed;
}

QString fileLabel(const std::optional<QJsonObject>& object) {
    const QString label = QStringLiteral("[文件]");
    if (object) {
        const QJsonValue name = object->value(QLatin1StringView("filename"));
        if (name.isString()) return label + u' ' + name.toString();
    }
    return label;
}

} // namespace

bool ChatMessage::isSystem() const {
    return sendbysys == 1 || sysmsgkey == kMsgBack || sysmsgkey == kPatPat;
}

bool ChatMessage::isPatPat() const {
    return sysmsgkey == kPatPat || (sendbysys == 1 && contains(c, kPatVerb));
}

bool ChatMessage::canWithdraw() const {
    if (!mid || isSystem()) return false;
    const auto k = kind();
    return k != MessageContentType::videoCall && k != MessageContentType::voiceCall;
}

bool ChatMessage::canForward() const {
    if (!mid || isSystem()) return false;
    const auto k = kind();
    if (!k) return true;
    switch (*k) {
    case MessageContentType::voice:
    case MessageContentType::videoCall:
    case MessageContentType::voiceCall:
    case MessageContentType::redPacket:
    case MessageContentType::transfer:
        return false;
    default:
        return true;
    }
}

bool ChatMessage::canDelete() const {
    return mid && !isSystem();
}

QString ChatMessage::displayText(const std::optional<QString>& currentNick) const {
    if (sysmsgkey == kMsgBack) {
        const QString name = opernick ? *opernick : nick ? *nick : QStringLiteral("对方");
        return name + QStringLiteral("撤回了一条消息");
    }
    if (isPatPat()) return patPatDisplayText(currentNick);

    const auto k = kind();
    if (k == MessageContentType::videoCall) return QStringLiteral("[视频通话]");
    if (k == MessageContentType::voiceCall) return QStringLiteral("[语音通话]");

    ChatMessageDerived scratch;
    const ChatMessageDerived& d = derived(scratch);
    if (d.contentText) return *d.contentText;
    // A time tip reads the clock, so it is never kept.
    if (auto tip = ChatTimeFormat::formatTipTimeContent(c)) return *tip;
    // Group texts are not decrypted when parsed, so a prefixed text may still
    // arrive here; the decryption cache keeps it cheap.
    const auto plain = P2pSmCrypto::decryptForDisplay(c, encryptflag);
    return plain ? *plain : QString::fromUtf8(P2pSmCrypto::kUndecryptable);
}

std::optional<QString> ChatMessageDerived::stableTextOf(const ChatMessage& m,
                                                        const ChatMessageDerived& d) {
    const auto& c = m.c;
    if (ChatTimeFormat::isTipTimeContent(c)) return {};
    if (!c || c->isEmpty()) return QString();

    const auto k = m.kind();
    const bool textLike = !k || k == MessageContentType::text;
    if (textLike && isAllNumeric(*c) && graphemeCount(*c) >= kBareCallNumberLength)
        return m.isSystem() ? QString() : QStringLiteral("[通话]");

    if (k) {
        switch (*k) {
        case MessageContentType::file:
            return fileLabel(d.content);
        case MessageContentType::voice:
            if (d.voiceSeconds)
                return QStringLiteral("[语音] ") + QString::number(*d.voiceSeconds) + u'"';
            break;
        case MessageContentType::transfer:
            if (d.transferInfo)
                return QStringLiteral("[转账] ¥") + formatYuan(d.transferInfo->amount);
            break;
        default:
            break;
        }
        if (auto label = contentTypeLabel(*k)) return *label;
    }

    if (c->startsWith(QLatin1StringView(P2pSmCrypto::kPrefix))) return {};
    return *c;
}

QString ChatMessage::patPatDisplayText(const std::optional<QString>& currentNick) const {
    const bool worded = c && !c->isEmpty() && !c->contains(QLatin1StringView("%%%")) &&
                        !c->contains(QLatin1StringView("###"));
    if (worded) {
        if (!currentNick || currentNick->isEmpty()) return *c;
        QString text = *c;
        text.replace(u'"' + *currentNick + u'"', QStringLiteral("你"));
        return text;
    }
    const std::optional<QString>& actor = opernick ? opernick : nick;
    QString suffix = operbizdata.value_or(QString()).trimmed();
    // A bare number here is an id, not words to show.
    if (isAllNumeric(suffix)) suffix.clear();
    return u'"' + patLabel(actor, currentNick) + QStringLiteral("\" 拍了拍 \"") +
           patLabel(tonicks, currentNick) + u'"' + suffix;
}

bool ChatMessage::isBurnDestroyed() const {
    // No pat reads as the burnt text, so whose nick it names does not matter.
    return c == kBurnDestroyed || displayText(std::nullopt) == kBurnDestroyed;
}

} // namespace kivo
