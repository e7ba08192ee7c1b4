#pragma once

#include <QString>

namespace kivo {

// The application's on-disk cache. Every folder accessor creates its folder
// (with intermediate folders) on each access and returns the location even
// when creation fails.
namespace AppCache {

// Stands in for the bundle identifier when naming the system caches folder.
inline constexpr const char* kBundleIdentifier = "chat.kivo.desktop";

QString root();            // <data dir>/KivoIM
QString avatarDir();       // root/Cache/Avatars
QString mediaDir();        // root/Cache/Media
QString voiceDir();        // mediaDir/Voice
QString urlCacheDir();     // root/URLCache
QString miniDir();         // root/mini
QString systemCachesDir(); // <cache dir>/<bundle identifier>

} // namespace AppCache

} // namespace kivo
