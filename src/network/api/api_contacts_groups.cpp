/*
 * Thin wrappers for user lookup, friend requests and group creation: each sends one request with
 * the zorq suffix through the shared API client and reshapes the answer. Search rows are patched
 * so the friend parser accepts them, and the new group's id is read from whichever of three keys
 * the answer carries.
 */
#include "network/api/api_contacts_groups.h"

#include "json/json_readers.h"
#include "network/api_client.h"
#include "network/api_request.h"
#include "util/text_util.h"

namespace kivo::APIService {

// A GET with the uid as its only query value; the profile is whatever object api::answerObject
// finds in the answer.
QCoro::Task<QJsonObject> userInfo(qint64 uid) {
    const APIParams query{{QStringLiteral("uid"), uid}};
    const AnyJSON answer = co_await APIClient::shared().get<AnyJSON>(QStringLiteral("/user/info"),
                                                                     query, PathSuffix::zorq);
    co_return api::answerObject(answer);
}

QCoro::Task<QList<Friend>> searchUsers(QString keyword, int pageNumber) {
    const APIParams query{{QStringLiteral("pageNumber"), pageNumber},
                          {QStringLiteral("searchName"), keyword}};
    const AnyJSON answer = co_await APIClient::shared().get<AnyJSON>(
        QStringLiteral("/user/search2"), query, PathSuffix::zorq);
    QList<Friend> users;
    // Each row is a copy, so inserting "uid" leaves the parsed list untouched; rows that
    // Friend::from rejects are skipped, so the result can be shorter than the page.
    for (QJsonObject row : parseListJSON(answer)) {
        // Search rows name the user by "id" only; the friend parser wants "uid".
        if (!row.contains(QLatin1StringView("uid")) && row.contains(QLatin1StringView("id")))
            row.insert(QStringLiteral("uid"), row.value(QLatin1StringView("id")));
        if (auto user = Friend::from(row)) users.append(*user);
    }
    co_return users;
}

QCoro::Task<> friendApply(qint64 toUid, QString greet) {
    // friendperm is always sent as the text "2"; the caller cannot change it.
    const APIParams body{{QStringLiteral("touid"), toUid},
                         {QStringLiteral("greet"), greet},
                         {QStringLiteral("friendperm"), QStringLiteral("2")}};
    co_await APIClient::shared().postJSON<EmptyData>(QStringLiteral("/chat/friendApply"), body,
                                                     PathSuffix::zorq);
}

QCoro::Task<std::optional<qint64>> createGroup(QString name, QList<qint64> uids) {
    const APIParams body{{QStringLiteral("name"), name},
                         {QStringLiteral("uidList"), joinIds(uids)}};
    const AnyJSON answer = co_await APIClient::shared().postJSON<AnyJSON>(
        QStringLiteral("/chat/createGroup"), body, PathSuffix::zorq);
    // The keys "groupid", "id" and "g" are handed to pick with the int64 reader; an answer holding
    // none of them gives no value rather than an error.
    co_return pick(api::answerObject(answer), {"groupid", "id", "g"}, int64);
}

} // namespace kivo::APIService
