/*
 * Reads a merged record of forwarded messages. The title, count and summary come from their own
 * keys when present, otherwise from the "list" array.
 */
#include "models/chat/msg_forward_info.h"

#include "json/json_readers.h"
#include "json/payload_readers.h"
#include "json/record_hash.h"

#include <QJsonArray>
#include <QStringList>

namespace kivo {

namespace {
// The summary shows at most this many of the forwarded messages.
constexpr qsizetype kSummaryRows = 3;
} // namespace

std::optional<MsgForwardInfo> MsgForwardInfo::from(const QJsonObject& object) {
    MsgForwardInfo info;
    if (auto v = pick(object, {"title", "name"}, payload::stringValue)) info.title = *v;

    const QJsonValue listValue = object.value(QLatin1StringView("list"));
    const QJsonArray list = listValue.toArray();

    const auto count = pick(object, {"count", "msgCount"}, int64);
    // A count below 1 counts as missing; the list length is used instead, and 0 when there is no
    // list.
    if (count && *count >= 1)
        info.count = *count;
    else
        info.count = listValue.isArray() ? list.size() : 0;

    const auto summary = pick(object, {"summary", "content"}, payload::stringValue);
    // An empty summary counts as missing too.
    if (summary && !summary->isEmpty()) {
        info.summary = *summary;
    } else if (listValue.isArray()) {
        QStringList lines;
        // Only the first three rows are read; a row that is not an object or has no "c"/"text"
        // string adds no line, so the summary can have fewer than three lines.
        for (qsizetype i = 0; i < list.size() && i < kSummaryRows; ++i) {
            const QJsonObject row = list.at(i).toObject();
            if (auto text = pick(row, {"c", "text"}, payload::stringValue)) lines.append(*text);
        }
        info.summary = lines.join(u'\n');
    }
    return info;
}

size_t qHash(const MsgForwardInfo& value, size_t seed) {
    return recordhash::fields(seed, value.title, value.count, value.summary);
}

} // namespace kivo
