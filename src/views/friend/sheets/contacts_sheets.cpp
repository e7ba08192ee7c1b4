/*
 * Lets other features create the contacts sheets through factory functions instead of the sheet
 * classes. Each factory returns a new dialog with the given parent for the caller to present.
 * chatListContactSheets fills the chat list's table with the add-friend and group sheets.
 * addContactsSheets sets only the pane table's userDetail entry.
 */
#include "views/friend/sheets/contacts_sheets.h"

#include "views/chat/chat_list_view.h"
#include "views/chat/pane_sheets.h"
#include "views/friend/sheets/add_friend_sheet.h"
#include "views/friend/sheets/create_group_sheet.h"
#include "views/friend/sheets/user_detail_sheet.h"

namespace kivo {

QDialog* makeUserDetailSheet(AppState& state, const UserDetailTarget& target, QWidget* parent) {
    return new UserDetailSheet(state, target, parent);
}

QDialog* makeCreateGroupSheet(AppState& state, const QList<qint64>& preselectedUids,
                              QWidget* parent) {
    return new CreateGroupSheet(state, preselectedUids, parent);
}

ChatListView::Sheets chatListContactSheets() {
    ChatListView::Sheets sheets;
    sheets.addFriend = [](AppState& state, QWidget* parent) -> QDialog* {
        return new AddFriendSheet(state, parent);
    };
    sheets.createGroup = [](AppState& state, QWidget* parent) -> QDialog* {
        // The "+" menu starts a group with an empty preselection, so no friend is ticked.
        return new CreateGroupSheet(state, {}, parent);
    };
    return sheets;
}

void addContactsSheets(PaneSheets& sheets) {
    sheets.userDetail = [](const PaneSheetScope& scope, const UserDetailTarget& target) {
        // The scope supplies both the state and the parent for the profile sheet.
        return makeUserDetailSheet(scope.state, target, scope.parent);
    };
}

} // namespace kivo
