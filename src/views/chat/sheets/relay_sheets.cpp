#include "views/chat/sheets/relay_sheets.h"

#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/create_relay_sheet.h"
#include "views/chat/sheets/join_relay_sheet.h"

namespace kivo {

void addRelaySheets(PaneSheets& sheets) {
    sheets.add(PaneSheet::RelayCreate,
               [](AppState& store, MessagePaneState&, QWidget* parent) -> QDialog* {
                   return new CreateRelaySheet(store, parent);
               });
    sheets.add(PaneSheet::JoinRelay,
               [](AppState& store, MessagePaneState& state, QWidget* parent) -> QDialog* {
                   if (!state.joinRelay) return nullptr;
                   return new JoinRelaySheet(store, state.joinRelay->relayid,
                                             state.joinRelay->title, parent);
               });
}

} // namespace kivo
