#pragma once

// What the message rows' painter reads of their surroundings: the signed-in
// user (whose messages sit on the right), whether the open chat is a group,
// the multi-select state with its ticked messages, and the translations
// shown under messages. The message list reads it live from the stores.

#include "models/contacts/user.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace kivo {

class AccountStore;
class ConversationStore;

class MessageListContext {
public:
    virtual ~MessageListContext() = default;

    virtual const std::optional<User>& currentUser() const = 0;
    virtual bool isGroup() const = 0;
    virtual bool multiSelect() const = 0;
    // Ticked messages by mid, while multi-select is on.
    virtual const QSet<qint64>& selectedMids() const = 0;
    // Translations by row id.
    virtual const QHash<QString, QString>& translations() const = 0;
};

// The live one: the account's user and the open conversation.
class StoreMessageListContext final : public MessageListContext {
public:
    StoreMessageListContext(const AccountStore& account, const ConversationStore& conversation);

    const std::optional<User>& currentUser() const override;
    bool isGroup() const override;
    bool multiSelect() const override;
    const QSet<qint64>& selectedMids() const override;
    const QHash<QString, QString>& translations() const override;

private:
    const AccountStore& m_account;
    const ConversationStore& m_conversation;
};

} // namespace kivo
