#pragma once

#include "views/chat/bubbles/message_list_context.h"

namespace kivo::test {

// A message list context whose values a test sets by hand.
struct FixedMessageListContext final : MessageListContext {
    std::optional<User> user;
    bool group = false;
    bool selecting = false;
    QSet<qint64> ticked;
    QHash<QString, QString> translated;

    const std::optional<User>& currentUser() const override { return user; }
    bool isGroup() const override { return group; }
    bool multiSelect() const override { return selecting; }
    const QSet<qint64>& selectedMids() const override { return ticked; }
    const QHash<QString, QString>& translations() const override { return translated; }
};

} // namespace kivo::test
