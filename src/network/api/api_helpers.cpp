/*
 * Turns loosely shaped server answers into fixed shapes: file extensions into MIME types, TURN
 * answers into ICE-server objects, upload answers into one address, and Boolean or numeric flags
 * into bools. The private splitURLs and urlsOfEntry serve normalizeICEServers, and hasMoreFlag
 * backs both page helpers, which differ only in the row count they fall back on.
 */
#include "network/api/api_helpers.h"

#include "json/json_readers.h"

#include <QHash>

namespace kivo::api {

using namespace Qt::StringLiterals;

namespace {

// "a, b" -> ["a", "b"]: empty pieces dropped before the blanks are trimmed,
// so a piece of blanks only stays as an empty text.
QStringList splitURLs(const QString& text) {
    QStringList urls;
    // Only space and tab count as blanks, so a newline stays inside the URL; "a,\t,b" splits into
    // "a", "\t" and "b", which become "a", "" and "b".
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        qsizetype end = piece.size();
        auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
        while (start < end && blank(piece.at(start)))
            ++start;
        while (end > start && blank(piece.at(end - 1)))
            --end;
        urls.append(piece.mid(start, end - start));
    }
    return urls;
}

std::optional<QStringList> urlsOfEntry(const QJsonObject& entry) {
    // A "urls" text wins over a "url" text, which wins over a "urls" array, so an entry holding
    // both a "url" text and a "urls" array uses the text.
    const QJsonValue urls = entry.value("urls"_L1);
    if (urls.isString()) return splitURLs(urls.toString());
    const QJsonValue url = entry.value("url"_L1);
    if (url.isString()) return splitURLs(url.toString());
    if (urls.isArray()) {
        QStringList list;
        for (const QJsonValue& item : urls.toArray()) {
            // One non-text item rejects the whole array, and the entry then counts as having no
            // URLs.
            if (!item.isString()) return {};
            list.append(item.toString());
        }
        return list;
    }
    return {};
}

bool hasMoreFlag(const AnyJSON& payload, bool fallback) {
    if (!payload.isObject()) return fallback;
    const QJsonValue hasMore = payload.toObject().value("hasMore"_L1);
    if (hasMore.isBool()) return hasMore.toBool();
    // A number the int64 reader accepts means more only when it equals 1, so 0 and 2 both give
    // false; any other type uses the fallback.
    if (const auto number = int64(hasMore)) return *number == 1;
    return fallback;
}

} // namespace

QString mimeType(const QString& fileName, const QString& fallback) {
    static const QHash<QString, QString> table{
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("mov"), QStringLiteral("video/quicktime")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("wav"), QStringLiteral("audio/vnd.wave")},
        {QStringLiteral("amr"), QStringLiteral("audio/amr")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("zip"), QStringLiteral("application/zip")},
    };
    // Only the text after the last "/" is inspected, so "a.b/readme" has no extension and gets the
    // fallback, as does a trailing dot. "Photo.JPG" lowers to "jpg" and maps to image/jpeg, while
    // "x.tar.gz" looks up only "gz".
    const QString lastComponent = fileName.section(QLatin1Char('/'), -1);
    const qsizetype dot = lastComponent.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return fallback;
    return table.value(lastComponent.mid(dot + 1).toLower(), fallback);
}

QJsonArray normalizeICEServers(const AnyJSON& payload) {
    QJsonArray entries;
    // An array is the entry list itself; an object offers "iceServers", then "list", and otherwise
    // counts as a single entry; any other payload yields no servers.
    if (payload.isArray()) {
        entries = payload.toArray();
    } else if (payload.isObject()) {
        const QJsonObject object = payload.toObject();
        if (object.value("iceServers"_L1).isArray())
            entries = object.value("iceServers"_L1).toArray();
        else if (object.value("list"_L1).isArray())
            entries = object.value("list"_L1).toArray();
        else
            entries.append(object);
    }
    QJsonArray servers;
    for (const QJsonValue& entryValue : entries) {
        if (!entryValue.isObject()) continue;
        const QJsonObject entry = entryValue.toObject();
        const auto urls = urlsOfEntry(entry);
        // Entries whose URL list comes out empty, such as an empty text or an empty array, are
        // dropped along with those that have none.
        if (!urls || urls->isEmpty()) continue;
        QJsonObject server{{QStringLiteral("urls"), QJsonArray::fromStringList(*urls)}};
        // username and credential are copied only when jsonString reads them as text; otherwise
        // the server object holds "urls" alone.
        for (const char* name : {"username", "credential"})
            if (const auto text = jsonString(entry.value(QLatin1StringView(name))))
                server.insert(QLatin1StringView(name), *text);
        servers.append(server);
    }
    return servers;
}

std::optional<QString> extractUploadURL(const AnyJSON& payload) {
    // Checked in order: the payload itself as text, then the object's own "url", "path" or "src",
    // then "data" as text, then "data"'s "url" or "path"; "src" is not looked for under "data".
    if (auto direct = stringFlex(payload)) return direct;
    if (!payload.isObject()) return {};
    const QJsonObject object = payload.toObject();
    if (auto own = pick(object, {"url", "path", "src"}, stringFlex)) return own;
    const QJsonValue data = object.value("data"_L1);
    if (auto dataText = stringFlex(data)) return dataText;
    if (data.isObject()) return pick(data.toObject(), {"url", "path"}, stringFlex);
    return {};
}

bool profileFlag(const QJsonObject& answer, const char* name) {
    return flag(answer.value(QLatin1StringView(name)));
}

bool packInstalled(const QJsonObject& answer, const std::optional<EmjPack>& pack) {
    const QJsonValue value = answer.value("installed"_L1);
    if (value.isBool()) return value.toBool();
    // A numeric "installed" counts only when it is 1, so 0 reports not installed even if the
    // parsed pack says otherwise; with no usable value and no pack the result is false.
    if (const auto number = int64(value)) return *number == 1;
    return pack && pack->installed;
}

bool hasMorePages(const AnyJSON& payload, qsizetype rowCount, qsizetype pageSize) {
    // Without a usable "hasMore", a full page means more: 20 rows against a page size of 20 gives
    // true, 19 gives false.
    return hasMoreFlag(payload, rowCount >= pageSize);
}

bool hasMoreNotices(const AnyJSON& payload, qsizetype rowCount) {
    constexpr qsizetype kNoticePage = 20;
    return hasMoreFlag(payload, rowCount >= kNoticePage);
}

} // namespace kivo::api
