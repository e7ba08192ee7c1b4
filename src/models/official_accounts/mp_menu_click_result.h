#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The server's decision for a clicked official-account menu button.
struct MpMenuClickResult {
    static constexpr qint64 kOpenURL = 1;
    static constexpr qint64 kOpenArticle = 3;

    // kOpenURL, kOpenArticle, anything else: show content.
    qint64 menuType = 0;
    // A link for the caller to open; never opened by the catalogue.
    std::optional<QString> url;
    std::optional<QString> content;
    std::optional<qint64> articleId;

    bool operator==(const MpMenuClickResult&) const = default;
};

} // namespace kivo
