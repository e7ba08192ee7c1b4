#pragma once

#include <QCoroTask>
#include <QString>

namespace kivo {

class AppState;
class MessagePaneState;

// Loads the open group's members for the @ picker into the pane's
// candidates, in the server's order; a failed request empties them. Nothing
// happens without an open chat that names its group. An answer that lands
// after the user switched chats, or after the pane went away, is dropped:
// the picker must never offer another group's members.
QCoro::Task<> loadAtCandidates(AppState& store, MessagePaneState& pane, QString search);

} // namespace kivo
