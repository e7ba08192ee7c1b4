#pragma once

// The contacts feature's sheets where other features present them: the
// chat list's "+" menu (add friend, start a group), the conversation pane's
// sender profile, and the two sheets the chat information sheet opens for a
// private chat's peer (its profile, and a group with the peer ticked).

#include "models/contacts/user_detail_target.h"
#include "views/chat/chat_list_view.h"

#include <QList>

class QDialog;
class QWidget;

namespace kivo {

class AppState;
struct PaneSheets;

// Adds the sender profile to the conversation pane's table.
void addContactsSheets(PaneSheets& sheets);
// The chat list's "+" menu sheets: add a friend, start a group.
ChatListView::Sheets chatListContactSheets();

// The profile sheet for a user; it loads the profile itself.
QDialog* makeUserDetailSheet(AppState& state, const UserDetailTarget& target, QWidget* parent);
// The group-creation sheet with these uids ticked; none ticks nobody.
QDialog* makeCreateGroupSheet(AppState& state, const QList<qint64>& preselectedUids,
                              QWidget* parent);

} // namespace kivo
