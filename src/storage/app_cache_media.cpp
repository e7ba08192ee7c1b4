// Chat media: stable names, ingesting downloads and cached responses, and
// temporary media files.
#include "storage/app_cache.h"

#include "storage/file_tree.h"
#include "util/plain_name.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QNetworkDiskCache>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace kivo::AppCache {

// --- Chat media --------------------------------------------------------------

namespace {

struct SplitName {
    QString base;
    QString extension;
};

// The longest file name the file systems we run on store, in bytes.
constexpr qsizetype kMaxNameBytes = 255;
// Room kept for the extension that ingesting may add (".webp").
constexpr qsizetype kAddedExtensionBytes = 5;
// Longer tails after the last dot are not kept whole when a name is cut.
constexpr qsizetype kMaxExtensionBytes = 32;

// The text cut to at most maxBytes of UTF-8, never inside a character.
QString utf8Prefix(const QString& text, qsizetype maxBytes) {
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size();
        const QString one = text.mid(end, pair ? 2 : 1);
        const qsizetype size = one.toUtf8().size();
        if (bytes + size > maxBytes) break;
        bytes += size;
        end += one.size();
    }
    return text.left(end);
}

// Shortens a name that the file system would refuse, cutting the base and
// keeping the extension; names that fit stay as they are, so that files
// cached before are still found.
SplitName fitted(SplitName parts) {
    const qsizetype budget = kMaxNameBytes - (parts.extension.isEmpty() ? kAddedExtensionBytes : 0);
    const auto bytes = [](const QString& s) { return s.toUtf8().size(); };
    const qsizetype total =
        bytes(parts.base) + (parts.extension.isEmpty() ? 0 : 1 + bytes(parts.extension));
    if (total <= budget) return parts;
    if (bytes(parts.extension) > kMaxExtensionBytes)
        parts.extension = utf8Prefix(parts.extension, kMaxExtensionBytes);
    const qsizetype extensionBytes = parts.extension.isEmpty() ? 0 : 1 + bytes(parts.extension);
    parts.base = utf8Prefix(parts.base, budget - extensionBytes);
    return parts;
}

SplitName stableNameParts(const QUrl& remoteURL, const QString& suggestedName) {
    QString cleaned = suggestedName;
    cleaned.replace(u'/', u'_').replace(u':', u'_').replace(QChar(u'\0'), u'_');
    // A peer's name may hold line breaks and other control characters: no
    // file name of ours does.
    cleaned.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    // Nor any character that would make the name read in another order
    // ("invoice\u202Efdp.exe" shown as "invoiceexe.pdf").
    cleaned = withoutBidiControls(cleaned);

    QString key;
    if (!remoteURL.isEmpty()) {
        const QByteArray digest =
            QCryptographicHash::hash(remoteURL.toEncoded(), QCryptographicHash::Sha256);
        key = QString::fromLatin1(digest.left(8).toHex());
    } else {
        // Seconds alone would give two files of the same name within one
        // second; the random part keeps them apart.
        key = QString::number(QDateTime::currentSecsSinceEpoch()) + u'_' +
              QStringLiteral("%1").arg(static_cast<uint>(QRandomGenerator::system()->generate()), 8,
                                       16, QChar(u'0'));
    }

    const qsizetype dot = cleaned.lastIndexOf(u'.');
    const QString base = dot < 0 ? cleaned : cleaned.left(dot);
    const QString extension = dot < 0 ? QString() : cleaned.mid(dot + 1);
    return fitted({QStringLiteral("kivo-") + key + u'-' + base, extension});
}

QString joinName(const SplitName& parts) {
    return parts.extension.isEmpty() ? parts.base : parts.base + u'.' + parts.extension;
}

// True when the bytes read as UTF-8 text that opens JSON or markup.
bool looksLikeJsonOrMarkup(const QByteArray& head) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(head);
    if (decoder.hasError()) return false;
    return text.startsWith(u'{') || text.startsWith(u'<');
}

} // namespace

QString stableMediaFileName(const QUrl& remoteURL, const QString& suggestedName) {
    return joinName(stableNameParts(remoteURL, suggestedName));
}

std::optional<QString> existingMediaFile(const QUrl& remoteURL, const QString& suggestedName) {
    const QString path = mediaDir() + u'/' + stableMediaFileName(remoteURL, suggestedName);
    const auto st = FileTree::statNoFollow(path);
    if (!st || !st->isFile) return std::nullopt;
    return path;
}

QString ingestChatMedia(const QByteArray& data, const QUrl& remoteURL,
                        const QString& suggestedName) {
    if (data.isEmpty()) throw Error(-1, QStringLiteral("空文件"));
    QString name = stableMediaFileName(remoteURL, suggestedName);
    // The name decides, not the suggested name's own split: "a.b." leaves
    // "kivo-<key>-a.b", which already ends in an extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1) {
        if (const auto ext = magicExtension(data.left(16))) name += u'.' + *ext;
    }
    const QString path = mediaDir() + u'/' + name;
    QString error;
    if (!writeAtomically(path, data, &error)) throw Error(1, error);
    return path;
}

QString ingestChatMediaFile(const QString& downloadedPath, const QUrl& remoteURL,
                            const QString& suggestedName) {
    const auto st = FileTree::statNoFollow(downloadedPath);
    if (!st || !st->isFile || st->size < 1) {
        QFile::remove(downloadedPath);
        throw Error(-1, QStringLiteral("空文件"));
    }
    QString name = stableMediaFileName(remoteURL, suggestedName);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1) {
        QFile head(downloadedPath);
        if (head.open(QIODevice::ReadOnly)) {
            if (const auto ext = magicExtension(head.read(16))) name += u'.' + *ext;
        }
    }
    const QString path = mediaDir() + u'/' + name;
    // A rename never writes through a link, and replaces an older copy.
    if (FileTree::statNoFollow(path)) QFile::remove(path);
    QFile downloaded(downloadedPath);
    if (!downloaded.rename(path)) {
        const QString error = downloaded.errorString();
        QFile::remove(downloadedPath);
        throw Error(1, error);
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

namespace {

struct IngestOutcome {
    QString path;
    std::optional<Error> error;
};

IngestOutcome ingestCatching(const QByteArray& data, const QUrl& remoteURL,
                             const QString& suggestedName) {
    try {
        return {ingestChatMedia(data, remoteURL, suggestedName), std::nullopt};
    } catch (const Error& e) {
        return {QString(), e};
    }
}

} // namespace

// The tasks below start their future in a named variable before awaiting
// it: GCC 12 destroys temporaries of a co_await full-expression twice.
QCoro::Task<QString> ingestChatMediaAsync(QByteArray data, QUrl remoteURL, QString suggestedName) {
    QFuture<IngestOutcome> future =
        QtConcurrent::run(&ingestCatching, data, remoteURL, suggestedName);
    const IngestOutcome outcome = co_await future;
    if (outcome.error) throw *outcome.error;
    co_return outcome.path;
}

std::optional<QString> persistCachedResource(const QUrl& remoteURL, const QString& suggestedName) {
    if (const auto existing = existingMediaFile(remoteURL, suggestedName)) return existing;
    if (remoteURL.isEmpty()) return std::nullopt;

    QNetworkDiskCache cache;
    cache.setCacheDirectory(urlCacheDir());
    cache.setMaximumCacheSize(kURLCacheDiskBytes);
    const std::unique_ptr<QIODevice> body(cache.data(remoteURL));
    if (!body) return std::nullopt;
    const QByteArray data = body->readAll();
    if (data.isEmpty() || looksLikeJsonOrMarkup(data.left(8))) return std::nullopt;
    try {
        return ingestChatMedia(data, remoteURL, suggestedName);
    } catch (const Error&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> persistCachedResourceAsync(QUrl remoteURL,
                                                               QString suggestedName) {
    QFuture<std::optional<QString>> future =
        QtConcurrent::run(&persistCachedResource, remoteURL, suggestedName);
    co_return co_await future;
}

QString makeTempFile(const QString& prefix, const QString& ext) {
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(8);
    return mediaDir() + QStringLiteral("/kivo-") + prefix + u'-' +
           QString::number(QDateTime::currentSecsSinceEpoch()) + u'-' + uuid + u'.' + ext;
}

namespace {

constexpr QLatin1StringView kPartialDownloadPrefix(".download-");

} // namespace

QString newPartialDownloadPath() {
    return mediaDir() + u'/' + kPartialDownloadPrefix +
           QUuid::createUuid().toString(QUuid::WithoutBraces);
}

int removePartialDownloads(const QDateTime& cutoff) {
    const QDir folder(mediaDir());
    const QStringList names = folder.entryList({kPartialDownloadPrefix + u'*'},
                                               QDir::AllEntries | QDir::Hidden | QDir::System);
    int removed = 0;
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        const auto st = FileTree::statNoFollow(path);
        if (!st) continue;
        // A link goes whatever it points at; a file only when it is no
        // download of this run.
        const bool leftover = st->isLink || (st->isFile && st->modified < cutoff);
        if (leftover && QFile::remove(path)) ++removed;
    }
    return removed;
}

QCoro::Task<int> removePartialDownloadsAsync(QDateTime cutoff) {
    QFuture<int> future = QtConcurrent::run(&removePartialDownloads, cutoff);
    co_return co_await future;
}

} // namespace kivo::AppCache
