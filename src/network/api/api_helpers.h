#pragma once

// Helpers that several areas of the API catalogue share: the MIME table of
// uploads, the readers of upload and ICE-server answers, de-duplication by
// id, and the yes/no values of settings forms.
// None of them fails: odd input gives empty or default values.
//
// The operations build a retry chain as a local task before awaiting it:
//
//   auto request = api::suffixFallback([form](PathSuffix suffix) { ... });
//   const AnyJSON data = co_await std::move(request);
//
// GCC 12 destroys a capturing lambda written inside a co_await expression
// twice, which frees the captured parameters while a request still uses them.

#include "json/api_response.h"
#include "models/stickers/emj_pack.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <concepts>
#include <optional>

namespace kivo::api {

// The MIME type of a file name by its extension (case-insensitive), else the
// fallback.
QString mimeType(const QString& fileName, const QString& fallback);

// The ICE servers of a TURN-server answer, as objects {"urls": [text...],
// "username"?, "credential"?} in the answer's order. Entries without URLs
// are dropped.
QJsonArray normalizeICEServers(const AnyJSON& payload);

// The stored file's address in an upload answer.
std::optional<QString> extractUploadURL(const AnyJSON& payload);

template <class T>
concept HasIdMember = requires(const T& record) {
    record.id;
};

template <class T> auto recordId(const T& record) {
    if constexpr (HasIdMember<T>)
        return record.id;
    else
        return record.id();
}

// The records in order, each id's first record kept and later ones dropped.
template <class T> QList<T> dedupeById(const QList<T>& records) {
    using Id = std::decay_t<decltype(recordId(records.front()))>;
    QSet<Id> seen;
    QList<T> kept;
    kept.reserve(records.size());
    for (const T& record : records) {
        const Id id = recordId(record);
        if (seen.contains(id)) continue;
        seen.insert(id);
        kept.append(record);
    }
    return kept;
}

// A yes/no setting as the server's forms write it: "1" on, "2" off.
inline QString yesNo(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("2");
}

// A yes/no flag of a profile answer: a JSON Boolean, else 1 as a number or
// decimal text; missing is false.
bool profileFlag(const QJsonObject& answer, const char* key);

// Whether a sticker pack is installed: the answer's "installed" when it is a
// Boolean or a number, else the parsed pack's own flag.
bool packInstalled(const QJsonObject& answer, const std::optional<EmjPack>& pack);

// Whether a feed has further pages: the payload's "hasMore", else whether a
// full page came back.
bool hasMorePages(const AnyJSON& payload, qsizetype rowCount, qsizetype pageSize);

// The same for notice lists, whose pages hold 20 rows.
bool hasMoreNotices(const AnyJSON& payload, qsizetype rowCount);

} // namespace kivo::api
