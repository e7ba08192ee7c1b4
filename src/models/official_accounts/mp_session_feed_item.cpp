/*
 * Builds one official-account conversation item from a JSON row and decides how it is shown. from
 * reads the id first, falling back to the caller's row position, then the other fields, with
 * isMineOf judging the sender from "mine" before falling back to the message type. isArticle and
 * displayText read the filled fields afterwards, and qHash folds in every field that operator==
 * compares.
 */
#include "models/official_accounts/mp_session_feed_item.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

namespace {
constexpr const char* kContentTypeKey = "contentType";

// Each test runs only when the one before gave no answer: a "mine" that reads as a Boolean
// decides, even a false one for a "user" message; then the number 1 counts as mine; only then does
// the message type decide.
bool isMineOf(const QJsonObject& object, const std::optional<QString>& msgType) {
    const QJsonValue mine = object.value(QLatin1StringView("mine"));
    if (const auto b = booleanValue(mine)) return *b;
    if (int64(mine) == 1) return true;
    return msgType == u"user" || msgType == u"user_text";
}
} // namespace

// Any one of three signs makes a card: a positive article id, content type 1, or an article
// message type. An article id of 0 or below proves nothing by itself.
bool MpSessionFeedItem::isArticle() const {
    if (articleId && *articleId > 0) return true;
    if (contentType == 1) return true;
    return msgType == u"article" || msgType == u"image_article";
}

// A field that is present but empty is skipped like an absent one, so a blank title falls through
// to the text.
QString MpSessionFeedItem::displayText() const {
    for (const auto* candidate : {&title, &text, &summary})
        if (*candidate && !(*candidate)->isEmpty()) return **candidate;
    return QStringLiteral("消息");
}

std::optional<MpSessionFeedItem> MpSessionFeedItem::from(const QJsonObject& object,
                                                         qint64 fallbackId) {
    // An id in the row wins over even a valid fallback. Only a row without one uses the position,
    // and a fallback below 1 drops the row.
    auto id = pick(object, {"id", "articleId"}, int64);
    if (!id) {
        if (fallbackId < 1) return {};
        id = fallbackId;
    }
    MpSessionFeedItem item;
    item.id = *id;
    item.msgType = pick(object, {"msgType"}, stringFlex);
    // The message type is read just above because isMineOf falls back to it.
    item.isMine = isMineOf(object, item.msgType);
    item.articleId = pick(object, {"articleId"}, int64);
    item.title = pick(object, {"title"}, stringFlex);
    item.summary = pick(object, {"summary"}, stringFlex);
    item.cover = pick(object, {"cover", "coverUrl"}, stringFlex);
    item.text = pick(object, {"text", "content"}, stringFlex);
    // A missing content type becomes 0, which isArticle does not count as an article sign.
    item.contentType = pick(object, {kContentTypeKey}, int64).value_or(0);
    item.createTime = timeFlex(firstPresent(object, {"createtime", "createTime", "publishTime"}));
    return item;
}

size_t qHash(const MpSessionFeedItem& v, size_t seed) {
    return recordhash::combine(seed, v.id, v.msgType, v.articleId, v.title, v.summary, v.cover,
                               v.text, v.contentType, v.createTime, v.isMine);
}

} // namespace kivo
