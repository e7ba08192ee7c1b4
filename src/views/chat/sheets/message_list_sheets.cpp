#include "views/chat/sheets/message_list_sheets.h"

#include "services/store/app_state.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/forward_picker_sheet.h"
#include "views/chat/sheets/group_read_users_sheet.h"

#include <QPointer>

namespace kivo {

namespace {

QDialog* makeForwardPicker(AppState& store, MessagePaneState& pane, QWidget* parent) {
    if (!pane.forwardMessage) return nullptr;
    QPointer<MessagePaneState> state(&pane);
    auto cancel = [state] {
        if (!state) return;
        state->selectedForwardFriends.clear();
        state->selectedForwardGroups.clear();
        state->setForwardMessage(std::nullopt);
    };
    auto confirm = [state, &store] {
        if (!state || !state->forwardMessage) return;
        const ChatMessage message = *state->forwardMessage;
        const QList<qint64> friends(state->selectedForwardFriends.cbegin(),
                                    state->selectedForwardFriends.cend());
        const QList<qint64> groups(state->selectedForwardGroups.cbegin(),
                                   state->selectedForwardGroups.cend());
        state->selectedForwardFriends.clear();
        state->selectedForwardGroups.clear();
        state->setForwardMessage(std::nullopt);
        [[maybe_unused]] auto task = store.conversation()->forwardMessage(message, friends, groups);
    };
    return new ForwardPickerSheet(store.contacts()->friends()->friends(),
                                  store.contacts()->groups()->groups(), pane.selectedForwardFriends,
                                  pane.selectedForwardGroups, cancel, confirm, parent);
}

QDialog* makeReadUsers(AppState& store, MessagePaneState& pane, QWidget* parent) {
    if (!pane.readUsersRequest) return nullptr;
    return new GroupReadUsersSheet(*store.conversation(), pane.readUsersRequest->groupid,
                                   pane.readUsersRequest->mid, parent);
}

} // namespace

void addMessageListSheets(PaneSheets& sheets) {
    sheets.add(PaneSheet::Forward, makeForwardPicker);
    sheets.add(PaneSheet::ReadUsers, makeReadUsers);
}

} // namespace kivo
