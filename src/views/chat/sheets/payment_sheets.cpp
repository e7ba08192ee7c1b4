#include "views/chat/sheets/payment_sheets.h"

#include "services/store/app_state.h"
#include "views/chat/pane_sheet_registry.h"
#include "views/chat/sheets/open_red_packet_sheet.h"
#include "views/chat/sheets/send_red_packet_sheet.h"
#include "views/chat/sheets/send_transfer_sheet.h"

namespace kivo {

void registerPaymentSheets() {
    registerPaneSheet(PaneSheet::RedPacket,
                      [](AppState& store, MessagePaneState&, QWidget* parent) -> QDialog* {
                          return new SendRedPacketSheet(*store.payments(), parent);
                      });
    registerPaneSheet(PaneSheet::Transfer,
                      [](AppState& store, MessagePaneState&, QWidget* parent) -> QDialog* {
                          return new SendTransferSheet(*store.payments(), parent);
                      });
    registerPaneSheet(PaneSheet::OpenRedPacket,
                      [](AppState& store, MessagePaneState& state, QWidget* parent) -> QDialog* {
                          if (!state.openRedPacketMessage) return nullptr;
                          return new OpenRedPacketSheet(*store.payments(),
                                                        *state.openRedPacketMessage, parent);
                      });
}

} // namespace kivo
