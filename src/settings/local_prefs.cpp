/*
 * Reads and writes local preferences through UserDefaults. The boolean switches default to on, and
 * the auto-download limit is clamped into a fixed range. The folded chat ids are kept as one JSON
 * array that is rewritten whole on each change.
 */
#include "settings/local_prefs.h"

#include "json/json_readers.h"
#include "settings/user_defaults.h"

#include <QJsonArray>

namespace kivo::LocalPrefs {

namespace {
QString key(const char* k) { return QString::fromLatin1(k); }

// On by default: only a stored false turns the preference off.
bool onUnlessStoredOff(const char* k) { return UserDefaults::boolValue(key(k), true); }
} // namespace

bool desktopNotifyEnabled() { return onUnlessStoredOff(kDesktopNotify); }
bool messageSoundEnabled() { return onUnlessStoredOff(kMsgSound); }
bool keepChatHistory() { return onUnlessStoredOff(kKeepChatHistory); }
bool autoDownloadSmallFiles() { return onUnlessStoredOff(kAutoDownloadSmallFiles); }

bool shouldAutoDownload(qint64 bytes) {
    // A size of zero or less never downloads automatically.
    if (bytes <= 0 || !autoDownloadSmallFiles()) return false;
    qint64 limit = UserDefaults::intValue(key(kAutoDownloadMaxMB), 0);
    // An unset or non-positive limit means 20 MB, and anything above 999 is cut to 999; a stored
    // 50 lets 52,428,800 bytes through and refuses one byte more.
    if (limit < 1) limit = 20;
    if (limit > 999) limit = 999;
    return bytes <= limit * 1048576;
}

QSet<qint64> foldedChatIds() {
    const QJsonValue stored = UserDefaults::json(key(kFoldedChatIds));
    if (!stored.isArray()) return {};
    QSet<qint64> ids;
    for (const QJsonValue& element : stored.toArray()) {
        // One non-integer element discards the whole set, not just that element.
        if (!isIntegral(element)) return {};
        ids.insert(element.toInteger());
    }
    return ids;
}

void setFoldedChatIds(const QSet<qint64>& ids) {
    QJsonArray array;
    for (qint64 id : ids) array.append(id);
    UserDefaults::setJson(key(kFoldedChatIds), array);
}

void setChatFolded(qint64 chatLinkId, bool folded) {
    QSet<qint64> ids = foldedChatIds();
    if (folded)
        ids.insert(chatLinkId);
    else
        ids.remove(chatLinkId);
    setFoldedChatIds(ids);
}

QString preferredLanguage() {
    return UserDefaults::stringValue(key(kPreferredLanguage), QStringLiteral("system"));
}

void applyLanguage(const QString& code) {
    // "system" removes the stored language list; any other code is stored as a one-element list.
    if (code == u"system") {
        UserDefaults::remove(key(kLanguages));
        return;
    }
    UserDefaults::setJson(key(kLanguages), QJsonArray{code});
}

} // namespace kivo::LocalPrefs
