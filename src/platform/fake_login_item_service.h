#pragma once

#include "platform/login_item_service.h"

#include <QStringList>

namespace kivo {

// Stand-in for tests: records "register" and "unregister" in order and
// answers with the error text it was given (none by default).
class FakeLoginItemService : public LoginItemService {
public:
    std::optional<QString> registerItem() override {
        calls.append(QStringLiteral("register"));
        return failure;
    }
    std::optional<QString> unregisterItem() override {
        calls.append(QStringLiteral("unregister"));
        return failure;
    }

    QStringList calls;
    std::optional<QString> failure;
};

} // namespace kivo
