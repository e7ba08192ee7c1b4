/*
 * Fills two entries of the conversation pane's sheet table with factories that build a dialog each
 * time they are called, from the scope's state and parent widget. The chat information factory
 * reads the store's selected session at call time and returns null when there is none. The
 * location factory takes a helper from the supplied maker, or creates one itself.
 */
#include "views/chat/sheets/chat_info_sheets.h"

#include "services/location/location_helper.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/chat_info_sheet.h"
#include "views/chat/sheets/location_share_sheet.h"

namespace kivo {

void addChatInfoSheets(PaneSheets& sheets, std::function<LocationHelper*()> makeLocator,
                       ChatInfoSheet::Links links) {
    // The links are captured by value, so every information sheet built later gets the same set
    // passed in here.
    sheets.chatInfo = [links](const PaneSheetScope& scope) -> QDialog* {
        AppState& store = scope.state;
        // None without an open chat.
        const std::optional<ChatSession> session = store.conversation()->selectedSession();
        if (!session) return nullptr;
        const ChatInfoSheet::Stores stores{store.sessions(), store.contacts(), store.conversation(),
                                           store.account()};
        return new ChatInfoSheet(stores, *session, links, scope.parent);
    };
    sheets.location = [makeLocator](const PaneSheetScope& scope) -> QDialog* {
        LocationHelper* locator = makeLocator ? makeLocator() : nullptr;
        // An empty maker, or one that returns null, leads to a new helper with no parent.
        if (!locator) locator = new LocationHelper(nullptr);
        return new LocationShareSheet(*scope.state.conversation(), locator, scope.parent);
    };
}

} // namespace kivo
