#pragma once

#include <QString>

#include "json/record_hash.h"

#include <optional>

namespace kivo {

// What a scanned follow code stands for; filled by the scan-info lookup.
struct MpScanInfo {
    QString ticket;
    std::optional<qint64> mpId;
    std::optional<QString> mpName;
    std::optional<QString> mpAvatar;
    std::optional<QString> mpIntro;
    std::optional<QString> action;

    bool operator==(const MpScanInfo&) const = default;
};

inline size_t qHash(const MpScanInfo& v, size_t seed = 0) {
    return recordhash::combine(seed, v.ticket, v.mpId, v.mpName, v.mpAvatar, v.mpIntro, v.action);
}

} // namespace kivo
