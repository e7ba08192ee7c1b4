/*
 * Fills the pane's sheet table with two factories, one making a CreateRelaySheet and one a
 * JoinRelaySheet for the given relay's id and title, each from the scope's state and parent.
 */
#include "views/chat/sheets/relay_sheets.h"

#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/create_relay_sheet.h"
#include "views/chat/sheets/join_relay_sheet.h"

namespace kivo {

void addRelaySheets(PaneSheets& sheets) {
    sheets.relayCreate = [](const PaneSheetScope& scope) -> QDialog* {
        return new CreateRelaySheet(scope.state, scope.parent);
    };
    sheets.joinRelay = [](const PaneSheetScope& scope, const GroupRelayPayload& relay) -> QDialog* {
        return new JoinRelaySheet(scope.state, relay.relayid, relay.title, scope.parent);
    };
}

} // namespace kivo
