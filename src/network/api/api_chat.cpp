/*
 * Wraps the chat-level endpoints: the chat list, read acknowledgement, opening a chat, chat and
 * message operations, push muting, session settings and friend remarks. Every update goes through
 * `suffixedUpdate`, which forwards a form to `api::postFormWithFallback`. The update functions
 * return that task directly, so they do not suspend themselves. The chat list is fetched with
 * `postBuilt` and `BuildChatList`, which offers two ways to build the rows. Session settings are
 * read with a JSON POST handed to `api::suffixFallback`.
 */
#include "network/api/api_chat.h"

#include "json/json_readers.h"
#include "json/list_answer.h"
#include "network/api/api_form.h"
#include "network/api/api_helpers.h"
#include "network/api_client.h"
#include "network/api_request.h"

#include <utility>

namespace kivo::APIService {

namespace {

using api::yesNo;

// Converts the Latin-1 path and moves the form into the request.
QCoro::Task<> suffixedUpdate(const char* path, APIParams form) {
    return api::postFormWithFallback(QString::fromLatin1(path), std::move(form));
}

} // namespace

namespace {

// A long chat list is parsed and turned into records on the thread pool; an
// answer in the usual form is read straight from its text.
struct BuildChatList {
    // General path: parses the answer as a list and converts every row into a `ChatSession`.
    QList<ChatSession> operator()(const AnyJSON& data) const {
        return recordsOf<ChatSession>(parseListJSON(data));
    }
    // Reads sessions straight from the answer text using `SessionKeys`. The result is optional, so
    // this path can decline an answer.
    std::optional<QList<ChatSession>> fromText(const QByteArray& answer) const {
        return scanListAnswer<ChatSession, SessionKeys>(answer);
    }
};

} // namespace

// Posts an empty body to the path without a suffix.
QCoro::Task<QList<ChatSession>> chatList() {
    auto loading = APIClient::shared().postBuilt(QStringLiteral("/chat/list"), {}, PathSuffix::none,
                                                 BuildChatList{});
    co_return co_await std::move(loading);
}

QCoro::Task<> readAck(qint64 chatlinkid) {
    const APIParams form{{QStringLiteral("chatlinkid"), chatlinkid}};
    co_await api::postForm(QStringLiteral("/chat/readAck"), form, PathSuffix::none);
}

QCoro::Task<std::optional<ChatSession>> activateChat(std::optional<qint64> touid,
                                                     std::optional<qint64> groupid) {
    // Either id, both or neither may be sent. With neither, the query is empty.
    APIParams query;
    if (touid) query.insert(QStringLiteral("touid"), *touid);
    if (groupid) query.insert(QStringLiteral("groupid"), *groupid);
    const AnyJSON data = co_await APIClient::shared().get<AnyJSON>(QStringLiteral("/chat/actChat"),
                                                                   query, PathSuffix::none);
    // A non-object answer means no session rather than an error.
    if (!data.isObject()) co_return std::nullopt;
    const QJsonObject object = data.toObject();
    const QJsonValue inner = object.value(QLatin1StringView("chat"));
    // Takes the row from a nested "chat" object when there is one. Otherwise the top-level object
    // itself is read as the row.
    co_return ChatSession::from(inner.isObject() ? inner.toObject() : object);
}

QCoro::Task<> chatOper(qint64 chatlinkid, ChatOper oper, std::optional<qint64> touid) {
    APIParams form{{QStringLiteral("chatlinkid"), chatlinkid},
                   {QStringLiteral("oper"), static_cast<int>(oper)}};
    // The target user is added only when given.
    if (touid) form.insert(QStringLiteral("touid"), *touid);
    return suffixedUpdate("/chat/oper", form);
}

QCoro::Task<> msgOper(qint64 chatlinkid, qint64 mids, MsgOper oper) {
    const APIParams form{{QStringLiteral("chatlinkid"), chatlinkid},
                         {QStringLiteral("mids"), mids},
                         {QStringLiteral("oper"), static_cast<int>(oper)}};
    return suffixedUpdate("/chat/msgOper", form);
}

QCoro::Task<> modifyFriendPush(qint64 frienduid, bool mute) {
    const APIParams form{{QStringLiteral("frienduid"), frienduid},
                         {QStringLiteral("freeflag"), yesNo(mute)}};
    return suffixedUpdate("/friend/modifyFriendPush", form);
}

QCoro::Task<> modifyGroupPush(qint64 groupid, bool mute) {
    const APIParams form{{QStringLiteral("groupid"), groupid},
                         {QStringLiteral("freeflag"), yesNo(mute)}};
    return suffixedUpdate("/group/modifyGroupPush", form);
}

QCoro::Task<SessionSetting> sessionSetting(qint64 chatlinkid) {
    const APIParams form{{QStringLiteral("chatlinkid"), chatlinkid}};
    auto request = api::suffixFallback([form](PathSuffix suffix) {
        return APIClient::shared().postJSON<AnyJSON>(QStringLiteral("/chat/sessionSetting"), form,
                                                     suffix);
    });
    const AnyJSON data = co_await std::move(request);
    // A non-object answer is read as an empty object, so every field falls back to its default.
    const QJsonObject object = data.isObject() ? data.toObject() : QJsonObject();
    SessionSetting setting;
    // Reminders are off only when the flag reads as exactly 2. A value of 1, or a missing or
    // non-numeric flag, leaves them on.
    setting.remindOn = int64(object.value(QLatin1StringView("sessionremindflag"))) != 2;
    setting.chatbg = stringFlex(object.value(QLatin1StringView("chatbg")));
    setting.chatbubble = stringFlex(object.value(QLatin1StringView("chatbubble")));
    co_return setting;
}

QCoro::Task<> modifySessionSetting(qint64 chatlinkid, std::optional<bool> remindOn,
                                   std::optional<QString> chatbg,
                                   std::optional<QString> chatbubble) {
    APIParams form{{QStringLiteral("chatlinkid"), chatlinkid}};
    // Each setting is sent only when it is given. The reminder flag is spelled by `yesNo`, not as
    // the 2 that `sessionSetting` reads back.
    if (remindOn) form.insert(QStringLiteral("sessionremindflag"), yesNo(*remindOn));
    if (chatbg) form.insert(QStringLiteral("chatbg"), *chatbg);
    if (chatbubble) form.insert(QStringLiteral("chatbubble"), *chatbubble);
    return suffixedUpdate("/chat/modifySessionSetting", form);
}

QCoro::Task<> modifyFriendRemark(qint64 frienduid, QString remarkname) {
    const APIParams form{{QStringLiteral("frienduid"), frienduid},
                         {QStringLiteral("remarkname"), remarkname}};
    return suffixedUpdate("/friend/modifyRemarkname", form);
}

} // namespace kivo::APIService
