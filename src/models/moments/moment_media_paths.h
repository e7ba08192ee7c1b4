#pragma once

#include <QJsonValue>
#include <QStringList>

#include <optional>

// The media of a moment or comment arrives as an array of paths, an array of
// objects holding the path, the text of a JSON array or a comma-separated
// text. These turn any of them into one list of trimmed paths and tell
// videos from pictures by extension.
namespace kivo {

QStringList parseMomentMediaPaths(const QJsonValue& value);

// One element's path: its flexible text, else the "url", "img", "path" or
// "src" of an object.
std::optional<QString> momentMediaPath(const QJsonValue& value);

bool isLikelyMomentMediaPath(const QString& text);

// Containment, not a suffix test: a query after the extension still counts.
bool isMomentVideoPath(const QString& path);
bool hasMomentImageExt(const QString& path);

} // namespace kivo
