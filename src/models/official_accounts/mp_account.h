#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// An official account.
struct MpAccount {
    static constexpr qint64 kEnterprise = 2;

    qint64 id = 0;
    QString name;
    std::optional<QString> intro;
    std::optional<QString> avatar;
    qint64 fanCount = 0;
    bool followed = false;
    // kEnterprise, or a personal account (1 when the server gives none).
    qint64 accountType = 1;
    bool verified = false;
    std::optional<QString> enterpriseName;
    std::optional<QString> loginname;

    // Nothing without an id of at least 1 or a non-blank name.
    static std::optional<MpAccount> from(const QJsonObject& object);

    bool operator==(const MpAccount&) const = default;
};

size_t qHash(const MpAccount& value, size_t seed = 0);

} // namespace kivo
