#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// The user's server-side settings, read from the current-user dictionary.
// A default-built record is what the settings show before anything is read.
struct UserSettings {
    QString nick;
    QString sign;
    QString loginname;
    QString phone;
    QString email;
    std::optional<QString> avatar;
    bool remindOn = true;
    bool friendVerifyOn = true;
    bool searchableOn = true;
    bool uidFind = true;
    bool phoneFind = true;
    bool emailFind = true;
    bool loginNameFind = true;
    bool groupAdd = true;
    bool qrcodeAdd = true;
    bool cardAdd = true;
    // The words shown after a pat notice about the user.
    QString patSuffix;
    bool enterToSend = true;
    bool autoDownload = true;
    bool keepOriginMedia = false;

    // Always gives a record; every missing or unreadable value takes its
    // default.
    static UserSettings from(const QJsonObject& userDict);

    bool operator==(const UserSettings&) const = default;
};

} // namespace kivo
