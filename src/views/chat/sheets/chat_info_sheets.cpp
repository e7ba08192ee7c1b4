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
    sheets.add(PaneSheet::ChatInfo,
               [links](AppState& store, MessagePaneState&, QWidget* parent) -> QDialog* {
                   // None without an open chat.
                   const std::optional<ChatSession> session =
                       store.conversation()->selectedSession();
                   if (!session) return nullptr;
                   const ChatInfoSheet::Stores stores{store.sessions(), store.contacts(),
                                                      store.conversation(), store.account()};
                   return new ChatInfoSheet(stores, *session, links, parent);
               });
    sheets.add(PaneSheet::Location,
               [makeLocator](AppState& store, MessagePaneState&, QWidget* parent) -> QDialog* {
                   LocationHelper* locator = makeLocator ? makeLocator() : nullptr;
                   if (!locator) locator = new LocationHelper(nullptr);
                   return new LocationShareSheet(*store.conversation(), locator, parent);
               });
}

} // namespace kivo
