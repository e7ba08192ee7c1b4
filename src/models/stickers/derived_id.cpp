#include "models/stickers/derived_id.h"

#include <QHashFunctions>

#include <limits>

namespace kivo {

qint64 derivedId(const QString& text) {
    const auto hash = static_cast<qint64>(static_cast<quint64>(qHash(text, 0)));
    // The smallest value has no positive counterpart; negating it would
    // overflow, so it takes the largest instead.
    if (hash == std::numeric_limits<qint64>::min()) return std::numeric_limits<qint64>::max();
    return hash < 0 ? -hash : hash;
}

} // namespace kivo
