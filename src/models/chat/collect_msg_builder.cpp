/*
 * Turns a chat message into the JSON text of an add-to-collection request, and turns resource URLs
 * into server-relative paths. collectKind picks the kind word, code and title, and throws for
 * kinds that cannot be collected. buildJSON then takes the raw content or the display text and
 * cuts it to kMaxPayloadLength graphemes. It rewrites resource URLs inside that content with
 * relativeResourcePath, rejects lone surrogates, and caps the finished JSON at kMaxJSONLength
 * graphemes. relativeResourcePath strips the resource base or the user's API base from an absolute
 * URL, reading the latter from user defaults on every call.
 */
#include "models/chat/collect_msg_builder.h"

#include "config/app_config.h"
#include "models/chat/chat_message.h"
#include "json/json_text.h"
#include "settings/user_defaults.h"
#include "util/text_util.h"

#include <QJsonObject>

namespace kivo::CollectMsgBuilder {

namespace {

using Kind = MessageContentType;

// The kind word, numeric code and title sent for one collected item.
struct CollectKind {
    QString msgType;
    qint64 contentType;
    QString title;
};

QString withLeadingSlash(const QString& path) {
    return path.startsWith(u'/') ? path : u'/' + path;
}

// Strips every leading and trailing '/', e.g. "//a/b/" gives "a/b"; a text of slashes alone gives
// an empty string.
QString trimSlashes(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u'/')
        ++start;
    while (end > start && text[end - 1] == u'/')
        --end;
    return text.mid(start, end - start);
}

// The server the user chose, with its slashes trimmed so that it lines up with the slash that
// starts the rest of a URL; the default server when none is stored.
QString apiBase() {
    const QString key = QString::fromLatin1(AppConfig::kApiTargetKey);
    if (!UserDefaults::contains(key)) return QString::fromLatin1(AppConfig::kDefaultServer);
    return trimSlashes(UserDefaults::stringValue(key));
}

// A base matches only as a whole origin or path segment, so that
// "https://res.example.com" does not claim "https://res.example.com.evil.net".
bool startsWithBase(const QString& url, const QString& base) {
    if (!url.startsWith(base)) return false;
    if (url.size() == base.size()) return true;
    const QChar next = url[base.size()];
    return next == u'/' || next == u'?' || next == u'#';
}

// Truncates at the first '?' and then at the first '#', e.g. "/a.png?s=1#f" gives "/a.png".
QString cutQueryAndFragment(QString text) {
    const qsizetype query = text.indexOf(u'?');
    if (query >= 0) text.truncate(query);
    const qsizetype fragment = text.indexOf(u'#');
    if (fragment >= 0) text.truncate(fragment);
    return text;
}

// Counts graphemes, not UTF-16 units, so a cut never splits a character; with length 80, a text of
// 81 graphemes gives its first 80 plus "…".
QString cutWithEllipsis(const QString& text, qsizetype length) {
    if (graphemeCount(text) <= length) return text;
    return graphemePrefix(text, length) + QStringLiteral("…");
}

// A message with no known kind is collected as text. The codes sent here belong to the collection:
// image 2, file 3, video 5, location 6. They are not the message's own ct values.
CollectKind collectKind(const ChatMessage& message, const std::optional<QString>& currentNick) {
    const auto k = message.kind();
    if (!k || k == Kind::text)
        return {QStringLiteral("text"), 1,
                cutWithEllipsis(message.displayText(currentNick), kMaxTitleLength)};
    switch (*k) {
    case Kind::image:
        return {QStringLiteral("image"), 2, QStringLiteral("[图片]")};
    case Kind::file:
        return {QStringLiteral("file"), 3, message.fileName().value_or(QStringLiteral("文件"))};
    case Kind::video:
        return {QStringLiteral("video"), 5, QStringLiteral("[视频]")};
    case Kind::location: {
        const auto location = message.locationInfo();
        std::optional<QString> title = location ? location->title : std::nullopt;
        return {QStringLiteral("location"), 6, title.value_or(QStringLiteral("[位置]"))};
    }
    default:
        // Every other kind, such as voice, card, link or sticker, throws before buildJSON does any
        // payload work.
        throw APIError::server(QStringLiteral("该消息不支持收藏"));
    }
}

// Resource URLs inside the content are stored relative, so that the item
// still resolves after the server address changes.
QString relativisePayload(const QString& payload) {
    // A payload that is not a JSON object comes back as it is. Of the listed keys, only those
    // holding strings are rewritten. A key whose URL gives no relative path keeps its old value.
    auto object = parseJsonObject(payload);
    if (!object) return payload;
    for (const char* key : {"url", "emotion", "coverurl", "coverUrl", "thumbUrl", "thumburl"}) {
        const QLatin1StringView k(key);
        const QJsonValue value = object->value(k);
        if (!value.isString()) continue;
        if (auto path = relativeResourcePath(value.toString())) object->insert(k, *path);
    }
    return writeJsonText(*object, SlashStyle::Escaped);
}

// The image URL, else a location's cover picture; nothing when neither exists.
std::optional<QString> pictureURL(const ChatMessage& message) {
    std::optional<QUrl> url = message.imageURL();
    if (!url) {
        if (const auto location = message.locationInfo()) url = location->coverURL;
    }
    if (!url) return {};
    return url->toString(QUrl::FullyEncoded);
}

// A high surrogate directly followed by a low one is a pair, and both units are skipped; any other
// surrogate unit is lone, e.g. a high surrogate at the end of the text.
bool hasLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate()) return true;
    }
    return false;
}

} // namespace

// The kind comes first, so a message that cannot be collected throws before the payload is built.
// The payload is cut before it is relativised: a cut JSON object no longer parses, so its URLs are
// kept as they were.
QString buildJSON(const ChatMessage& message, const std::optional<QString>& currentNick) {
    const CollectKind kind = collectKind(message, currentNick);

    // `c` is the raw content when present; otherwise the text as currentNick would see it.
    QString payload = message.c ? *message.c : message.displayText(currentNick);
    if (graphemeCount(payload) > kMaxPayloadLength)
        payload = graphemePrefix(payload, kMaxPayloadLength);
    payload = relativisePayload(payload);

    const QString thumbUrl = relativeResourcePath(pictureURL(message)).value_or(QString());

    // The check runs on the final strings, so bad text is refused here rather than sent.
    if (hasLoneSurrogate(payload) || hasLoneSurrogate(kind.title) || hasLoneSurrogate(thumbUrl))
        throw APIError::server(QStringLiteral("收藏内容编码失败"));

    QJsonObject object;
    object.insert(QLatin1StringView("msgType"), kind.msgType);
    object.insert(QLatin1StringView("contentType"), kind.contentType);
    object.insert(QLatin1StringView("payload"), payload);
    object.insert(QLatin1StringView("title"), kind.title);
    object.insert(QLatin1StringView("thumbUrl"), thumbUrl);
    // 0 when the message gives no byte count.
    object.insert(QLatin1StringView("fileSize"), message.fileBytes().value_or(0));
    const QString text = writeJsonText(object, SlashStyle::Escaped);
    // Counts graphemes of the whole serialised text, escapes included, so a payload inside its own
    // limit can still push the result past kMaxJSONLength.
    if (graphemeCount(text) > kMaxJSONLength)
        throw APIError::server(QStringLiteral("收藏内容过长，请换一条消息"));
    return text;
}

std::optional<QString> relativeResourcePath(const std::optional<QString>& input) {
    if (!input) return {};
    QString text = input->trimmed();
    if (text.isEmpty()) return {};
    if (text.startsWith(QLatin1StringView("//"))) text.prepend(QLatin1StringView("https:"));
    if (!text.startsWith(QLatin1StringView("http://"), Qt::CaseInsensitive) &&
        !text.startsWith(QLatin1StringView("https://"), Qt::CaseInsensitive))
        return withLeadingSlash(text);

    for (const QString& base : {AppConfig::resourceBase(), apiBase()}) {
        if (base.isEmpty() || !startsWithBase(text, base)) continue;
        return withLeadingSlash(cutQueryAndFragment(text.mid(base.size())));
    }

    // Any other host is dropped and only the encoded path kept; text that does not parse strictly
    // comes back trimmed but otherwise unchanged.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return text;
    const QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty()) return {};
    return withLeadingSlash(path);
}

// Only a sticker message whose sticker path is present and non-empty.
bool canCollectEmotion(const ChatMessage& message) {
    if (message.kind() != Kind::emotion) return false;
    const auto path = message.emotionRelativePath();
    return path && !path->isEmpty();
}

} // namespace kivo::CollectMsgBuilder
