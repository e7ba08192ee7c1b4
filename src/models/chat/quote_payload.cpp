/*
 * Turns a chat message into a quote reference, writes it as prefixed JSON wire text, and reads it
 * back from a message's operbizdata. from() fills the fields from the message. encode() normalises
 * msgType and ct, then shortens the content and then the nick until build()'s output fits
 * kMaxLength. decode() accepts the prefixed form, a bare object or a bare numeric mid. Every
 * length here is counted in grapheme clusters, not UTF-16 units, so an emoji or a combining
 * sequence counts once.
 */
#include "models/chat/quote_payload.h"

#include "models/chat/chat_message.h"
#include "json/json_readers.h"
#include "json/json_text.h"
#include "json/payload_readers.h"
#include "json/record_hash.h"
#include "util/text_util.h"

#include <QJsonObject>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace kivo {

namespace {

using Kind = MessageContentType;

// Clusters of message text kept in a preview; a 50-cluster text becomes its first 40 clusters plus
// the ellipsis.
constexpr qsizetype kPreviewLength = 40;
// Each shortening step drops this many characters and adds the ellipsis.
constexpr qsizetype kShortenStep = 8;
// Clusters of nick that encode keeps once the content has already been emptied.
constexpr qsizetype kShortNickLength = 8;
const QString kEllipsis = QStringLiteral("…");

QString prefix() {
    return QString::fromLatin1(QuotePayload::kPrefix);
}

// Non-text kinds give a fixed bracketed tag, and a file adds its name when it has one. A missing
// or unlisted kind falls through to the display text, clipped to kPreviewLength clusters.
QString quotePreview(const ChatMessage& message, const std::optional<QString>& currentNick) {
    const auto k = message.kind();
    if (k) {
        switch (*k) {
        case Kind::file:
            if (const auto name = message.fileName()) return QStringLiteral("[文件] ") + *name;
            return QStringLiteral("[文件]");
        case Kind::voice:
            return QStringLiteral("[语音]");
        case Kind::video:
            return QStringLiteral("[视频]");
        case Kind::image:
            return QStringLiteral("[图片]");
        case Kind::card:
            return QStringLiteral("[名片]");
        case Kind::videoCall:
            return QStringLiteral("[视频通话]");
        case Kind::voiceCall:
            return QStringLiteral("[语音通话]");
        case Kind::redPacket:
            return QStringLiteral("[红包]");
        case Kind::location:
            return QStringLiteral("[位置]");
        case Kind::emotion:
            return QStringLiteral("[表情]");
        case Kind::transfer:
            return QStringLiteral("[转账]");
        case Kind::mergeForward:
            return QStringLiteral("[聊天记录]");
        default:
            break;
        }
    }
    const QString text = message.displayText(currentNick);
    if (graphemeCount(text) <= kPreviewLength) return text;
    return graphemePrefix(text, kPreviewLength) + kEllipsis;
}

// The wire text for the normalised payload with the given content and nick.
QString build(const QuotePayload& copy, const QString& content, const QString& nick) {
    // An absent mid or uid is written as an empty string, so the object always carries the same
    // six keys; "text" is never written.
    QJsonObject object;
    object.insert(QLatin1StringView("mid"), copy.mid.value_or(QString()));
    object.insert(QLatin1StringView("uid"), copy.uid.value_or(QString()));
    object.insert(QLatin1StringView("nick"), nick);
    object.insert(QLatin1StringView("content"), content);
    object.insert(QLatin1StringView("msgType"), copy.msgType);
    object.insert(QLatin1StringView("ct"), copy.ct);
    return prefix() + writeJsonText(object, SlashStyle::Escaped);
}

bool fits(const QString& text) {
    return graphemeCount(text) <= QuotePayload::kMaxLength;
}

// The end offsets of the text's grapheme clusters, in order.
QList<qsizetype> graphemeEnds(const QString& text) {
    QList<qsizetype> ends;
    if (text.isEmpty()) return ends;
    // Each boundary after position 0 ends one cluster, so "ab" gives {1, 2}. These UTF-16 offsets
    // let content.left() cut only between clusters.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary())
        ends.append(next);
    return ends;
}

} // namespace

QuotePayload QuotePayload::from(const ChatMessage& message,
                                const std::optional<QString>& currentNick) {
    QuotePayload payload;
    if (message.mid) payload.mid = QString::number(*message.mid);
    if (const auto sender = message.uid ? message.uid : message.f)
        payload.uid = QString::number(*sender);
    payload.nick = message.nick.value_or(QString());
    payload.content = quotePreview(message, currentNick);
    // A message without ct is quoted as plain text, and ct mirrors msgType.
    payload.msgType = message.ct.value_or(rawValue(MessageContentType::text));
    payload.ct = payload.msgType;
    return payload;
}

std::optional<QString> QuotePayload::encode(const std::optional<QuotePayload>& payload) {
    // Without a non-empty mid there is nothing to point at, so no text is produced.
    if (!payload || !payload->mid || payload->mid->isEmpty()) return {};
    QuotePayload copy = *payload;
    const QString nick = copy.nick.value_or(QString());
    const QString content = copy.content.value_or(QString());
    // Whichever of ct and msgType is positive fills the other: msgType 3 with ct 0 makes both 3.
    // Two positive values are kept as they are.
    if (copy.ct < 1)
        copy.ct = copy.msgType;
    else if (copy.msgType < 1)
        copy.msgType = copy.ct;

    QString text = build(copy, content, nick);
    if (fits(text)) return text;

    // Shorten the content 8 characters at a time, ending it in "…". Every
    // shortened content is a prefix of the original plus the ellipsis, so
    // the steps are worked out on the original's cluster boundaries; a step
    // whose content alone exceeds the limit cannot fit and is not built.
    const QList<qsizetype> ends = graphemeEnds(content);
    qsizetype length = ends.size();
    while (length > 0) {
        // Each step cuts 8 clusters off the previous shortened content, its ellipsis included,
        // then adds the ellipsis back. So 20 clusters give 12 plus "…" (13), then 5 plus "…" (6),
        // then an empty content. Below 9 clusters no ellipsis is added.
        const qsizetype keep = std::max<qsizetype>(length - kShortenStep, 0);
        const bool ellipsis = length >= kShortenStep + 1;
        const qsizetype newLength = keep + (ellipsis ? 1 : 0);
        if (newLength <= kMaxLength) {
            QString shortened = content.left(keep > 0 ? ends[keep - 1] : 0);
            if (ellipsis) shortened += kEllipsis;
            text = build(copy, shortened, nick);
            if (fits(text)) return text;
        }
        // newLength here is either 0 or at least 2, so the loop stops right after the step that
        // tried an empty content.
        if (newLength < 2) break;
        length = newLength;
    }

    // Next fallback: empty content and the nick cut to kShortNickLength clusters.
    text = build(copy, QString(), graphemePrefix(nick, kShortNickLength));
    if (fits(text)) return text;
    // Last resort: the nick is dropped as well and the whole wire text is clipped to kMaxLength
    // clusters.
    return graphemePrefix(build(copy, QString(), QString()), kMaxLength);
}

std::optional<QuotePayload> QuotePayload::decode(const std::optional<QString>& text) {
    if (!text) return {};
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return {};
    // The burn-after-reading marker {"burn":1} shares the field.
    if (trimmed.contains(QLatin1StringView("\"burn\""))) return {};

    QString json;
    if (trimmed.startsWith(prefix())) {
        json = trimmed.mid(prefix().size());
    } else if (!trimmed.startsWith(u'{')) {
        // A bare text that is not all digits is not a quote. An all-digit one becomes a payload
        // with only mid set.
        if (!isAllNumeric(trimmed)) return {};
        QuotePayload bare;
        bare.mid = trimmed;
        return bare;
    } else {
        json = trimmed;
    }

    const auto object = parseJsonObject(json);
    if (!object) return {};
    QuotePayload payload;
    auto read = [&](const char* key) {
        return payload::stringValue(object->value(QLatin1StringView(key)));
    };
    payload.mid = read("mid");
    payload.uid = read("uid");
    payload.nick = read("nick");
    payload.content = read("content");
    payload.text = read("text");
    payload.msgType = int64(object->value(QLatin1StringView("msgType"))).value_or(0);
    payload.ct = int64(object->value(QLatin1StringView("ct"))).value_or(0);
    // When content is absent or empty, a non-empty "text" is used as the content.
    if ((!payload.content || payload.content->isEmpty()) && payload.text &&
        !payload.text->isEmpty())
        payload.content = payload.text;
    // Only msgType is filled from ct here; a zero ct is left as it was read.
    if (payload.msgType < 1 && payload.ct > 0) payload.msgType = payload.ct;
    return payload;
}

QString QuotePayload::previewLine() const {
    // Without a nick a placeholder name is shown. Without any body the line is just that name.
    const QString name = nick && !nick->isEmpty() ? *nick : QStringLiteral("消息");
    const QString body = content && !content->isEmpty() ? *content : text.value_or(QString());
    if (body.isEmpty()) return name;
    return name + QStringLiteral("：") + body;
}

size_t qHash(const QuotePayload& value, size_t seed) {
    return recordhash::fields(seed, value.mid, value.uid, value.nick, value.content, value.msgType,
                              value.ct, value.text);
}

// A quote decoded from operbizdata wins. Otherwise a positive frommsgid still yields a payload
// holding only mid, and anything else means the message quotes nothing.
std::optional<QuotePayload> ChatMessage::quote() const {
    if (auto payload = QuotePayload::decode(operbizdata)) return payload;
    if (frommsgid && *frommsgid >= 1) {
        QuotePayload bare;
        bare.mid = QString::number(*frommsgid);
        return bare;
    }
    return {};
}

} // namespace kivo
