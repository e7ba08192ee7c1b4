#pragma once

// The signed-in user's profile, password, switches and devices, and the pat.

#include "models/contacts/login_device.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo::APIService {

QCoro::Task<> updateNick(QString nick);
QCoro::Task<> updateSign(QString sign);
QCoro::Task<> updatePatSuffix(QString suffix);
QCoro::Task<> updateRemind(bool on);
QCoro::Task<> updateFriendVerify(bool on);
QCoro::Task<> updateSearchFlag(bool on);
// The privacy switches ("uidFind", ..., value "1"/"0") and
// "momentVisibleDays" (days as text).
QCoro::Task<> updateUserExt(QString name, QString value);
// Sends only the given switches; nothing at all when none is given.
QCoro::Task<> updateChatSettings(std::optional<bool> enterToSend, std::optional<bool> autoDownload,
                                 std::optional<bool> keepOrigin);
// Both passwords travel in their protected form; the login name is not sent.
QCoro::Task<> updatePassword(QString oldPassword, QString newPassword, QString loginname);
QCoro::Task<> removeLoginDevice(QString sessionId);
QCoro::Task<> updateAvatar(QByteArray data, QString fileName);

// What the server answers to a pat: the notice text, the pat message's id
// (kept to recall it) and the sender's pat suffix.
struct PatResult {
    std::optional<QString> text;
    std::optional<QString> mid;
    std::optional<QString> suffix;
    bool operator==(const PatResult&) const = default;
};

// groupId is sent only when it is greater than 0.
QCoro::Task<PatResult> patPat(int chatmode, qint64 toUid, std::optional<qint64> groupId);

QCoro::Task<QList<LoginDevice>> listLoginDevices();

} // namespace kivo::APIService
