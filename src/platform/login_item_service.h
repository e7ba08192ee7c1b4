#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The desktop's list of programs started at login, for this application.
// Each call blocks until the desktop has answered and gives the error text
// when it refused, or nothing on success.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;
};

} // namespace kivo
