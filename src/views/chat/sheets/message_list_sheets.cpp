/*
 * Registers two factories in the pane's sheet table. The forward factory builds a picker over the
 * store's current friends and groups and the pane's selection sets. Its cancel and confirm
 * callbacks both clear those sets and dismiss the picker through the opener; confirm also copies
 * the sets first and hands them to the conversation store's forward. The read-users factory only
 * passes the request's group id and message id to a GroupReadUsersSheet.
 */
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

QDialog* makeForwardPicker(const PaneSheetScope& scope, const ChatMessage& message) {
    AppState& store = scope.state;
    MessagePaneState& pane = scope.pane;
    // A guarded pointer, so a callback that runs after the pane is gone does nothing at all.
    QPointer<MessagePaneState> state(&pane);
    PaneSheetOpener* opener = &scope.opener;
    // The picker's buttons close it through the presenter, which outlives
    // every sheet it shows.
    auto cancel = [state, opener] {
        if (!state) return;
        state->selectedForwardFriends.clear();
        state->selectedForwardGroups.clear();
        opener->dismiss(PaneSheet::Forward);
    };
    auto confirm = [state, opener, message, &store] {
        if (!state) return;
        // Copies are taken before the sets are cleared, otherwise the forward would get empty
        // lists; e.g. friends {7, 9} and no groups become [7, 9] and [].
        const QList<qint64> friends(state->selectedForwardFriends.cbegin(),
                                    state->selectedForwardFriends.cend());
        const QList<qint64> groups(state->selectedForwardGroups.cbegin(),
                                   state->selectedForwardGroups.cend());
        state->selectedForwardFriends.clear();
        state->selectedForwardGroups.clear();
        opener->dismiss(PaneSheet::Forward);
        // Started after the picker is dismissed; nothing here waits for the result or reports it.
        [[maybe_unused]] auto task = store.conversation()->forwardMessage(message, friends, groups);
    };
    return new ForwardPickerSheet(store.contacts()->friends()->friends(),
                                  store.contacts()->groups()->groups(), pane.selectedForwardFriends,
                                  pane.selectedForwardGroups, cancel, confirm, scope.parent);
}

QDialog* makeReadUsers(const PaneSheetScope& scope, const GroupReadUsersRequest& request) {
    return new GroupReadUsersSheet(*scope.state.conversation(), request.groupid, request.mid,
                                   scope.parent);
}

} // namespace

// Plain assignment, so any factory already in these two slots is replaced.
void addMessageListSheets(PaneSheets& sheets) {
    sheets.forward = makeForwardPicker;
    sheets.readUsers = makeReadUsers;
}

} // namespace kivo
