#pragma once

#include <QSet>
#include <QString>

namespace kivo {

// Device-local preferences over the user-defaults store. Nothing is kept in
// memory: every getter reads the store afresh.
namespace LocalPrefs {

inline constexpr const char* kDesktopNotify = "kivo.desktopNotify";
inline constexpr const char* kMsgSound = "kivo.msgSound";
inline constexpr const char* kKeepChatHistory = "kivo.keepChatHistory";
inline constexpr const char* kAutoDownloadSmallFiles = "kivo.autoDownloadSmallFiles";
inline constexpr const char* kAutoDownloadMaxMB = "kivo.autoDownloadMaxMB";
inline constexpr const char* kFoldedChatIds = "kivo.foldedChatIds";
inline constexpr const char* kLanguages = "AppleLanguages";
// The language the general pane offers: "system", "zh-Hans" or "en".
inline constexpr const char* kPreferredLanguage = "kivo.preferredLanguage";

bool desktopNotifyEnabled();
bool messageSoundEnabled();
bool keepChatHistory();
bool autoDownloadSmallFiles();

// True for a positive size within the automatic-download limit (MiB, 20 when
// unset or below 1, at most 999).
bool shouldAutoDownload(qint64 bytes);

QSet<qint64> foldedChatIds();
void setFoldedChatIds(const QSet<qint64>& ids);
void setChatFolded(qint64 chatLinkId, bool folded);

// The stored language choice; "system" when none is stored.
QString preferredLanguage();
// "system" removes the language override; any other code becomes the
// one-element override list. Takes effect at the next launch.
void applyLanguage(const QString& code);

} // namespace LocalPrefs

} // namespace kivo
