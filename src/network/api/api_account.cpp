/*
 * Sends the signed-in user's account changes and a pat to the server, and reads back the pat
 * answer and the device list. Most setters build a one-field form through updateOne and post it
 * through update to api::postForm, handing back that task. The avatar goes as a multipart upload,
 * the pat as a JSON post whose answer fills a PatResult, and the device list as a GET parsed into
 * records.
 */
#include "network/api/api_account.h"

#include "json/json_readers.h"
#include "network/api/api_form.h"
#include "network/api/api_helpers.h"
#include "network/api/api_login.h"
#include "network/api_client.h"
#include "network/api_request.h"

#include <utility>

namespace kivo::APIService {

namespace {

constexpr const char* kPatPath = "/chat/patPat";

using api::yesNo;

// This is not a coroutine itself: the caller awaits postForm's own task.
QCoro::Task<> update(const char* path, APIParams form, PathSuffix suffix = PathSuffix::none) {
    return api::postForm(QString::fromLatin1(path), std::move(form), suffix);
}

// A form of one field.
QCoro::Task<> updateOne(const char* path, const char* key, QString value,
                        PathSuffix suffix = PathSuffix::none) {
    const APIParams form{{QString::fromLatin1(key), value}};
    return update(path, form, suffix);
}

} // namespace

QCoro::Task<> updateNick(QString nick) {
    return updateOne("/user/updateNick", "nick", nick);
}

QCoro::Task<> updateSign(QString sign) {
    return updateOne("/user/updatSign", "sign", sign);
}

QCoro::Task<> updatePatSuffix(QString suffix) {
    // The pat suffix, the avatar and the pat use the zorq path suffix; the other setters send
    // none.
    return updateOne("/user/updatePatSuffix", "suffix", suffix, PathSuffix::zorq);
}

QCoro::Task<> updateRemind(bool on) {
    // The Boolean is turned into yesNo's text before it is sent.
    return updateOne("/user/updatRemind", "remindflag", yesNo(on));
}

QCoro::Task<> updateFriendVerify(bool on) {
    return updateOne("/user/updatValid", "fdvalidtype", yesNo(on));
}

QCoro::Task<> updateSearchFlag(bool on) {
    return updateOne("/user/updatSearchFlag", "searchflag", yesNo(on));
}

QCoro::Task<> updateUserExt(QString name, QString value) {
    const APIParams form{{QStringLiteral("extName"), name}, {QStringLiteral("extValue"), value}};
    return update("/user/updateUserExt", form);
}

QCoro::Task<> updateChatSettings(std::optional<bool> enterToSend, std::optional<bool> autoDownload,
                                 std::optional<bool> keepOrigin) {
    // Each given switch adds only its own key, so one call can change any subset, e.g.
    // enterToSend=true alone sends just entertosendflag.
    APIParams form;
    if (enterToSend) form.insert(QStringLiteral("entertosendflag"), yesNo(*enterToSend));
    if (autoDownload) form.insert(QStringLiteral("autodownloadotherflag"), yesNo(*autoDownload));
    if (keepOrigin) form.insert(QStringLiteral("keeporiginmediaflag"), yesNo(*keepOrigin));
    // With no switch given, no request goes out and the task ends at once.
    if (form.isEmpty()) co_return;
    co_await update("/user/updateChatSettings", form);
}

QCoro::Task<> updatePassword(QString oldPassword, QString newPassword, QString loginname) {
    Q_UNUSED(loginname)
    const QString newForm = api::protectedPasswordForm(newPassword);
    const APIParams form{{QStringLiteral("initPwd"), api::protectedPasswordForm(oldPassword)},
                         {QStringLiteral("newPwd"), newForm},
                         {QStringLiteral("emailpwd"), newForm}};
    return update("/user/updatePwd", form);
}

QCoro::Task<> removeLoginDevice(QString sessionId) {
    return updateOne("/user/removeLoginDevice", "sessionid", sessionId);
}

QCoro::Task<> updateAvatar(QByteArray data, QString fileName) {
    const QString mime = api::mimeType(fileName, QStringLiteral("image/jpeg"));
    // The answer is awaited and then thrown away. The file goes under the field "uploadFile" with
    // no other params, and its MIME type is guessed from the file name, image/jpeg when unknown.
    co_await APIClient::shared().postMultipart<AnyJSON>(QStringLiteral("/user/updateAvatar"), {},
                                                        QStringLiteral("uploadFile"), fileName,
                                                        mime, UploadSource(data), PathSuffix::zorq);
}

QCoro::Task<PatResult> patPat(int chatmode, qint64 toUid, std::optional<qint64> groupId) {
    APIParams form{{QStringLiteral("chatmode"), chatmode}, {QStringLiteral("touid"), toUid}};
    // A group id of 0 or below, or none at all, leaves groupid out of the form.
    if (groupId && *groupId > 0) form.insert(QStringLiteral("groupid"), *groupId);
    const AnyJSON payload = co_await APIClient::shared().postJSON<AnyJSON>(
        QString::fromLatin1(kPatPath), form, PathSuffix::zorq);
    const QJsonObject answer = api::answerObject(payload);
    PatResult result;
    result.text = stringFlex(answer.value(QLatin1StringView("text")));
    const QJsonValue mid = answer.value(QLatin1StringView("mid"));
    result.mid = stringFlex(mid);
    // A numeric mid that stringFlex did not read is turned into decimal text, so 12345 becomes
    // "12345".
    if (!result.mid)
        if (const auto number = int64(mid)) result.mid = QString::number(*number);
    result.suffix = stringFlex(answer.value(QLatin1StringView("suffix")));
    co_return result;
}

QCoro::Task<QList<LoginDevice>> listLoginDevices() {
    const AnyJSON data = co_await APIClient::shared().get<AnyJSON>(
        QStringLiteral("/user/listLoginDevices"), {}, PathSuffix::none);
    // The list is parsed by parseListJSON and its rows become LoginDevice records.
    co_return recordsOf<LoginDevice>(parseListJSON(data));
}

} // namespace kivo::APIService
