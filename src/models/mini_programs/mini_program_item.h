#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// One mini program: what the list shows and what its package needs.
struct MiniProgramItem {
    // Its identity. Outside input: never use it as a file name as it stands.
    QString appId;
    QString name;
    // A server path or a full URL.
    std::optional<QString> iconURL;
    std::optional<QString> desc;
    qint64 versionCode = 0;
    std::optional<QString> versionName;
    std::optional<QString> packageURL;
    bool pinTop = false;

    const QString& id() const { return appId; }

    // Nothing when the object carries no non-blank app id.
    static std::optional<MiniProgramItem> from(const QJsonObject& object);

    bool operator==(const MiniProgramItem&) const = default;
};

size_t qHash(const MiniProgramItem& value, size_t seed = 0);

} // namespace kivo
