/*
 * Loads contacts and group information. Friends and groups both come from the mail-list endpoint
 * with a different "mode", and each is built by a function that `getBuilt` runs and that logs how
 * many rows were found and decoded. The @-mention member list is filtered into `AtGroupUser` rows
 * with a fallback display name. Group read receipts are fetched by trying four request forms in
 * order. The answer's "ok" is checked, then the read and unread users and their counts are parsed.
 */
#include "network/api/api_contacts.h"

#include "models/contacts/mail_list_parser.h"
#include "json/json_readers.h"
#include "json/json_text.h"
#include "network/api_client.h"
#include "network/api_request.h"
#include "network/json_dictionary.h"
#include "util/log.h"
#include "util/text_util.h"

#include <algorithm>

namespace kivo::APIService {

using namespace Qt::StringLiterals;

namespace {

constexpr const char* kMailListPath = "/chat/mailList";
constexpr const char* kReadUsersPath = "/chat/groupMsgReadUsers";
// The logged sample of an empty friends answer is cut to this many graphemes.
constexpr qsizetype kSampleLength = 300;

// Formats the answer's top-level keys for the log, sorted and quoted; for example, `["fd",
// "group"]`. A missing object gives "[]".
QString sortedKeys(const std::optional<QJsonObject>& object) {
    QStringList keys = object ? object->keys() : QStringList();
    std::sort(keys.begin(), keys.end());
    QStringList quoted;
    for (const QString& name : keys)
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Asks for page 1 with 500 rows. Only that page is requested.
APIParams mailListQuery(const char* mode) {
    return {{QStringLiteral("mode"), QString::fromLatin1(mode)},
            {QStringLiteral("pageNumber"), 1},
            {QStringLiteral("pageSize"), 500}};
}

// Both lists are read and turned into records on the thread pool when long.
QList<Friend> buildFriends(const AnyJSON& data) {
    const auto object = jsonDictionary(data);
    // A non-object answer passes an undefined value, so `MailListParser::extractRows` sees the
    // list as absent.
    const QJsonValue fd = object ? object->value("fd"_L1) : QJsonValue(QJsonValue::Undefined);
    const QList<QJsonObject> rows = MailListParser::extractRows(fd);
    QList<Friend> list = recordsOf<Friend>(rows);
    logLine(QStringLiteral("[friends] rawKeys=%1 rows=%2 decoded=%3")
                .arg(sortedKeys(object))
                .arg(rows.size())
                .arg(list.size()));
    // A sample of "fd" is logged only when nothing decoded from an object answer. An absent "fd"
    // is shown as "null".
    if (list.isEmpty() && object) {
        const QString sample = fd.isUndefined() ? QStringLiteral("null") : writeJsonText(fd);
        logLine(QStringLiteral("[friends] fd sample=") + graphemePrefix(sample, kSampleLength));
    }
    return list;
}

QList<GroupItem> buildGroups(const AnyJSON& data) {
    const auto object = jsonDictionary(data);
    const QJsonValue group = object ? object->value("group"_L1) : QJsonValue(QJsonValue::Undefined);
    const QList<QJsonObject> rows = MailListParser::extractRows(group);
    QList<GroupItem> list = recordsOf<GroupItem>(rows);
    logLine(QStringLiteral("[groups] rawKeys=%1 rows=%2 decoded=%3")
                .arg(sortedKeys(object))
                .arg(rows.size())
                .arg(list.size()));
    return list;
}

std::optional<AtGroupUser> atGroupUser(const QJsonObject& row) {
    const auto uid = int64(row.value("uid"_L1));
    // Rows without an integer uid, or with uid 0, are left out.
    if (!uid || *uid == 0) return {};
    AtGroupUser user;
    user.uid = *uid;
    const QJsonValue remark = row.value("remarkname"_L1);
    const QJsonValue nick = row.value("nick"_L1);
    const QJsonValue srcnick = row.value("srcnick"_L1);
    // Name precedence: a non-empty remark, then any string nick (even empty), then srcnick, then a
    // fixed prefix plus the uid. For example, uid 7 with no names gets the prefix followed by "7".
    if (remark.isString() && !remark.toString().isEmpty())
        user.nick = remark.toString();
    else if (nick.isString())
        user.nick = nick.toString();
    else if (srcnick.isString())
        user.nick = srcnick.toString();
    else
        user.nick = QStringLiteral("用户") + QString::number(*uid);
    const QJsonValue avatar = row.value("avatar"_L1);
    if (avatar.isString()) user.avatar = avatar.toString();
    return user;
}

QList<GroupMsgReadUser> readerRows(const QJsonValue& value) {
    QList<GroupMsgReadUser> readers;
    for (const QJsonObject& row : jsonArrayOfDictionaries(value)) {
        const auto uid = int64(row.value("uid"_L1));
        // Rows without an integer uid are skipped, but unlike `atGroupUser`, uid 0 is kept.
        if (!uid) continue;
        GroupMsgReadUser reader;
        reader.uid = *uid;
        // The nick is trimmed. A blank or missing one becomes the fixed prefix plus the uid.
        reader.nick = stringFlex(row.value("nick"_L1)).value_or(QString()).trimmed();
        if (reader.nick.isEmpty()) reader.nick = QStringLiteral("用户") + QString::number(*uid);
        // The avatar comes from "avatar", else from "groupavator".
        reader.avatar = pick(row, {"avatar", "groupavator"}, stringFlex);
        readers.append(reader);
    }
    return readers;
}

} // namespace

QCoro::Task<QList<Friend>> friends() {
    auto loading = APIClient::shared().getBuilt(
        QString::fromLatin1(kMailListPath), mailListQuery("1"), PathSuffix::none, &buildFriends);
    co_return co_await std::move(loading);
}

QCoro::Task<QList<GroupItem>> groups() {
    auto loading = APIClient::shared().getBuilt(QString::fromLatin1(kMailListPath),
                                                mailListQuery("2"), PathSuffix::none, &buildGroups);
    co_return co_await std::move(loading);
}

QCoro::Task<QList<AtGroupUser>> atGroupUserList(qint64 groupid, QString searchkey) {
    const APIParams query{{QStringLiteral("groupid"), groupid},
                          {QStringLiteral("searchkey"), searchkey}};
    const AnyJSON data = co_await APIClient::shared().get<AnyJSON>(
        QStringLiteral("/chat/atGroupUserList"), query, PathSuffix::zorq);
    QList<QJsonObject> rows;
    // A top-level list whose elements are all objects is used as is. Otherwise an object's "data"
    // array is used. Anything else gives no rows.
    if (auto top = allObjects(data)) {
        rows = *top;
    } else if (data.isObject()) {
        const QJsonValue inner = data.toObject().value("data"_L1);
        rows = jsonArrayOfDictionaries(inner);
    }
    QList<AtGroupUser> users;
    for (const QJsonObject& row : rows)
        if (auto user = atGroupUser(row)) users.append(*user);
    co_return users;
}

QCoro::Task<GroupMsgReadUsers> groupMsgReadUsers(qint64 groupid, qint64 mid) {
    const APIParams params{{QStringLiteral("groupid"), groupid}, {QStringLiteral("mid"), mid}};
    const QString path = QString::fromLatin1(kReadUsersPath);
    // The client is captured as a pointer so each attempt can be copied by value.
    APIClient* client = &APIClient::shared();
    // The attempts go in this order: POST with the suffix, POST without it, GET with the suffix,
    // then GET without it.
    const QList<api::Attempt<QJsonObject>> attempts{
        [=] { return client->postJSONDictionary(path, params, PathSuffix::zorq); },
        [=] { return client->postJSONDictionary(path, params, PathSuffix::none); },
        [=] { return client->getDictionary(path, params, PathSuffix::zorq); },
        [=] { return client->getDictionary(path, params, PathSuffix::none); },
    };
    const QJsonObject answer = co_await api::firstSuccess<QJsonObject>(attempts);
    // Only an "ok" that reads as false raises an error. The server's "msg" is used when it is a
    // string, else a fixed message.
    if (booleanValue(answer.value("ok"_L1)) == false) {
        const QJsonValue msg = answer.value("msg"_L1);
        throw APIError::server(msg.isString() ? msg.toString()
                                              : QStringLiteral("查询已读详情失败"));
    }
    const QJsonValue data = answer.value("data"_L1);
    // The lists come from a "data" object when there is one, else from the answer itself.
    const QJsonObject payload = data.isObject() ? data.toObject() : answer;
    GroupMsgReadUsers result;
    result.reads = readerRows(payload.value("reads"_L1));
    result.unreads = readerRows(payload.value("unreads"_L1));
    // Counts come from either spelling of the key. When neither is an integer, the length of the
    // parsed list is used instead.
    result.readcount =
        pick(payload, {"readcount", "readCount"}, int64).value_or(result.reads.size());
    result.unreadcount =
        pick(payload, {"unreadcount", "unreadCount"}, int64).value_or(result.unreads.size());
    co_return result;
}

} // namespace kivo::APIService
