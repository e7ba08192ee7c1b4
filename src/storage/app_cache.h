#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <array>
#include <exception>
#include <functional>
#include <optional>

class QNetworkDiskCache;
class QObject;

namespace kivo {

// The application's on-disk cache. Every folder accessor creates its folder
// (with intermediate folders) on each access and returns the location even
// when creation fails. Our folders are readable only by the user (0700), and
// so are the files we write (0600).
//
// The file operations are synchronous and safe to call from any thread; the
// ones that can take long (measuring, clearing, listing, writing media) also
// come as tasks that do the file work on the thread pool, for the GUI thread.
namespace AppCache {

// Stands in for the bundle identifier when naming the system caches folder.
inline constexpr const char* kBundleIdentifier = "chat.kivo.desktop";

// The shared HTTP response cache's disk budget.
inline constexpr qint64 kURLCacheDiskBytes = 268'435'456;

QString root();            // <data dir>/KivoIM
QString avatarDir();       // root/Cache/Avatars
QString mediaDir();        // root/Cache/Media
QString voiceDir();        // mediaDir/Voice
QString urlCacheDir();     // root/URLCache
QString miniDir();         // root/mini
QString systemCachesDir(); // <cache dir>/<bundle identifier>

// The application's own temporary folder (<cache dir>/KivoIM/tmp, mode
// 0700). Temporary items of ours go here rather than into the shared /tmp,
// so that clearing them can never touch another user's or program's files.
QString tempDir();

// A disk cache over urlCacheDir with the shared budget: the HTTP response
// cache of a network access manager (which takes ownership).
QNetworkDiskCache* makeURLCache(QObject* parent = nullptr);

// The failure of ingestChatMedia: domain "AppCache", code -1 and "空文件"
// for empty data, else the file system's write error.
class Error : public std::exception {
public:
    Error(int code, QString description);
    const char* what() const noexcept override { return m_utf8.constData(); }
    QString domain() const { return QStringLiteral("AppCache"); }
    int code() const { return m_code; }
    QString description() const { return m_description; }

private:
    int m_code = 0;
    QString m_description;
    QByteArray m_utf8;
};

struct Breakdown {
    qint64 mediaBytes = 0;
    qint64 avatarBytes = 0;
    qint64 miniBytes = 0;
    qint64 tempBytes = 0;
    qint64 urlCacheBytes = 0;
    qint64 systemCacheBytes = 0;

    // Every byte size shown to the user: "0 KB", "N B", "%.0f KB", "%.1f MB",
    // "%.2f GB", 1024 per step, "." as the decimal separator.
    static QString format(qint64 bytes);
    // Six (label, size text) pairs in field order.
    QList<QPair<QString, QString>> rows() const;

    friend bool operator==(const Breakdown&, const Breakdown&) = default;
};

struct MediaFileItem {
    enum class Kind { image, video, audio, file };
    static constexpr std::array<Kind, 4> allKinds{Kind::image, Kind::video, Kind::audio,
                                                  Kind::file};
    // "image", "video", "audio", "file".
    static QString kindText(Kind kind);
    // The name shown for the kind: "图片", "视频", "语音/音频", "文件".
    static QString kindLabel(Kind kind);

    QUrl id;  // the file URL
    QUrl url; // the same file URL
    QString name;
    qint64 bytes = 0;
    QDateTime modified;
    Kind kind = Kind::file;

    friend bool operator==(const MediaFileItem&, const MediaFileItem&) = default;
};
size_t qHash(const MediaFileItem& item, size_t seed = 0) noexcept;

// --- Measuring and clearing -------------------------------------------------

Breakdown measure();
// Empties the caches (the mini-program packages only with includeMini) and
// gives the summary: "暂无缓存" or "已清理 N 项（size）".
QString clear(bool includeMini);

QCoro::Task<Breakdown> measureAsync();
QCoro::Task<QString> clearAsync(bool includeMini);

// What clearing empties besides files: the in-memory avatar images. The
// avatar cache, which lives in a higher layer, registers it; it must be
// callable from any thread. An empty function unregisters.
void setMemoryCacheClearer(std::function<void()> clearer);

// --- Chat media --------------------------------------------------------------

// "kivo-" + key + "-" + base [+ "." + extension]: the key is the first 8
// bytes of the SHA-256 of the remote URL in hex, or without a URL the
// seconds since 1970 and a random part. "/", ":" and NUL in the suggested
// name become "_" and other control characters are dropped, so the result is
// always one path component. A name past the file system's 255 bytes is cut
// in its base, keeping the extension.
QString stableMediaFileName(const QUrl& remoteURL, const QString& suggestedName);

// The cached file for a remote URL and suggested name, when it exists.
std::optional<QString> existingMediaFile(const QUrl& remoteURL, const QString& suggestedName);

// Writes the data atomically into mediaDir under its stable name (an
// extension recognised from the data is added when the name has none) and
// returns the file's path. Throws Error.
QString ingestChatMedia(const QByteArray& data, const QUrl& remoteURL,
                        const QString& suggestedName);
QCoro::Task<QString> ingestChatMediaAsync(QByteArray data, QUrl remoteURL, QString suggestedName);
// The same for a download already on disk (best inside mediaDir under a
// hidden name): the file is moved to its stable name. Throws Error.
QString ingestChatMediaFile(const QString& downloadedPath, const QUrl& remoteURL,
                            const QString& suggestedName);

// Copies a media body that the HTTP response cache holds for the URL into
// the media folder (or finds the copy made before); none when there is
// nothing usable.
std::optional<QString> persistCachedResource(const QUrl& remoteURL, const QString& suggestedName);
QCoro::Task<std::optional<QString>> persistCachedResourceAsync(QUrl remoteURL,
                                                               QString suggestedName);

// mediaDir/kivo-<prefix>-<seconds>-<8 upper-case hex>.<ext>; nothing is
// created.
QString makeTempFile(const QString& prefix, const QString& ext);

// A download is written to a hidden file in mediaDir (".download-" and a
// random part) and renamed to its name once whole; a failed download removes
// its file. A file left by a run that ended mid-download is removed at the
// next start.
QString newPartialDownloadPath();
// Removes the partial downloads in mediaDir last written before `cutoff`
// (links among them are removed, never followed); how many went. Files of
// downloads running in this process are newer than its start.
int removePartialDownloads(const QDateTime& cutoff);
QCoro::Task<int> removePartialDownloadsAsync(QDateTime cutoff);

// Every cached media file, newest first.
QList<MediaFileItem> listMediaFiles();
QCoro::Task<QList<MediaFileItem>> listMediaFilesAsync();

// --- Media kinds -------------------------------------------------------------

// The kind that the first bytes announce; none for data under 4 bytes or
// unknown signatures.
std::optional<MediaFileItem::Kind> mediaKindFromMagic(const QByteArray& head);
// The same from a file's first 16 bytes; none when it cannot be opened.
std::optional<MediaFileItem::Kind> mediaKindFromMagicFile(const QString& path);
// "png", "gif", "webp", "jpg", "mp4" or "m4a" after the kind of the data.
std::optional<QString> magicExtension(const QByteArray& head);
// The kind by extension, else by the first bytes, else file.
MediaFileItem::Kind mediaKind(const QString& path);

// --- Small helpers shared with the avatar cache ----------------------------

// Writes data to path through a temporary file and a rename. A link at the
// path is replaced rather than written through. On failure returns false
// and, when given, the system's message in error.
bool writeAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

} // namespace AppCache

} // namespace kivo
