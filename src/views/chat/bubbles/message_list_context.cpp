/*
 * Answers the row painter's questions by forwarding each call to the account and conversation
 * stores at the moment it is asked, so nothing is kept here and a change in either store shows on
 * the next read.
 */
#include "views/chat/bubbles/message_list_context.h"

#include "services/store/account_store.h"
#include "services/store/conversation_store.h"

namespace kivo {

StoreMessageListContext::StoreMessageListContext(const AccountStore& account,
                                                 const ConversationStore& conversation)
    : m_account(account)
    , m_conversation(conversation) {
}

const std::optional<User>& StoreMessageListContext::currentUser() const {
    return m_account.currentUser();
}

bool StoreMessageListContext::isGroup() const {
    // With no conversation selected this reports not a group.
    const std::optional<ChatSession> session = m_conversation.selectedSession();
    return session && session->isGroup();
}

bool StoreMessageListContext::multiSelect() const {
    return m_conversation.multiSelectMode();
}

const QSet<qint64>& StoreMessageListContext::selectedMids() const {
    return m_conversation.selectedMessageMids();
}

const QHash<QString, QString>& StoreMessageListContext::translations() const {
    return m_conversation.translations();
}

} // namespace kivo
