#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivo {

// The payload of a money transfer. Amounts are in fen.
struct MsgTransferInfo {
    // Identifies the transfer to the receive operation.
    qint64 id = 0;
    std::optional<QString> serial;
    std::optional<QString> remark;
    // Carried through unread.
    qint64 type = 1;
    qint64 amount = 0;
    // 1 waiting, 2 received, 4 and 5 returned to the sender.
    qint64 status = 1;

    // Every key may be missing: the defaults above then apply.
    static std::optional<MsgTransferInfo> from(const QJsonObject& object);

    bool operator==(const MsgTransferInfo&) const = default;
};

size_t qHash(const MsgTransferInfo& value, size_t seed = 0);

} // namespace kivo
