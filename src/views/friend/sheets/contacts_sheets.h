#pragma once

// The contacts feature's sheets where other features present them: the
// chat list's "+" menu (add friend, start a group), the conversation pane's
// sender profile, and the two sheets the chat information sheet opens for a
// private chat's peer (its profile, and a group with the peer ticked).

#include "models/contacts/user_detail_target.h"

#include <QList>

class QDialog;
class QWidget;

namespace kivo {

class AppState;

// Hands the sheets to the chat list and the conversation pane. Once, at
// start-up.
void registerContactsSheets();

// The profile sheet for a user; it loads the profile itself.
QDialog* makeUserDetailSheet(AppState& state, const UserDetailTarget& target, QWidget* parent);
// The group-creation sheet with these uids ticked; none ticks nobody.
QDialog* makeCreateGroupSheet(AppState& state, const QList<qint64>& preselectedUids,
                              QWidget* parent);

} // namespace kivo
