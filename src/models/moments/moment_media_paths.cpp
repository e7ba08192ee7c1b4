/*
 * Normalizes moment media into one list of paths that look like media. The media can arrive as an
 * array of paths or objects, as JSON array text, or as comma-separated text. It also classifies
 * paths as video or image by their extension.
 */
#include "models/moments/moment_media_paths.h"

#include "json/json_readers.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kivo {

namespace {

constexpr const char* kVideoExtensions[] = {".mp4", ".mov", ".webm", ".3gp", ".m4v"};
constexpr const char* kImageExtensions[] = {".jpg",  ".jpeg", ".png", ".gif",
                                            ".webp", ".bmp",  ".heic"};

template <size_t N> bool containsAny(const QString& text, const char* const (&needles)[N]) {
    // Lowering the text first makes the match case-insensitive, so "CLIP.MP4" counts as a video.
    const QString lower = text.toLower();
    for (const char* needle : needles)
        if (lower.contains(QLatin1StringView(needle))) return true;
    return false;
}

QStringList pathsOfArray(const QJsonArray& array) {
    QStringList paths;
    for (const QJsonValue& element : array) {
        const auto path = momentMediaPath(element);
        // Array elements are kept as they read, without trimming; only the plausibility check
        // trims.
        if (path && isLikelyMomentMediaPath(*path)) paths.append(*path);
    }
    return paths;
}

QStringList pathsOfText(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty() || text == u"[]" || text == u"null") return {};
    if (text.startsWith(u'[')) {
        // A bracketed text is JSON or nothing; it is never split at commas.
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        // A malformed bracketed text gives no paths at all rather than falling back to comma
        // splitting.
        if (error.error != QJsonParseError::NoError || !document.isArray()) return {};
        return pathsOfArray(document.array());
    }
    QStringList paths;
    // For "a/1.jpg, , b.png" the blank middle piece trims to empty and fails the check, while both
    // real paths are kept trimmed.
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (isLikelyMomentMediaPath(trimmed)) paths.append(trimmed);
    }
    return paths;
}

} // namespace

QStringList parseMomentMediaPaths(const QJsonValue& value) {
    if (value.isString()) return pathsOfText(value.toString());
    if (value.isArray()) return pathsOfArray(value.toArray());
    return {};
}

std::optional<QString> momentMediaPath(const QJsonValue& value) {
    // Flexible text is tried before the object keys, so a plain string element is its own path.
    if (auto text = stringFlex(value)) return text;
    if (value.isObject()) return pick(value.toObject(), {"url", "img", "path", "src"}, stringFlex);
    return {};
}

bool isLikelyMomentMediaPath(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty() || text == u"[]" || text == u"null" || text == u"/") return false;
    if (text.startsWith(u'{') || text.startsWith(u'[')) return false;
    // Any slash, a leading "http" or a known extension qualifies, so "x.png" passes while a bare
    // "avatar" does not.
    return text.contains(u'/') || text.startsWith(u"http") || isMomentVideoPath(text) ||
           hasMomentImageExt(text);
}

bool isMomentVideoPath(const QString& path) {
    return containsAny(path, kVideoExtensions);
}

bool hasMomentImageExt(const QString& path) {
    return containsAny(path, kImageExtensions);
}

} // namespace kivo
