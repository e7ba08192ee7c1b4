#include "views/chat/sheets/payment_sheets.h"

#include "services/store/app_state.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/open_red_packet_sheet.h"
#include "views/chat/sheets/send_red_packet_sheet.h"
#include "views/chat/sheets/send_transfer_sheet.h"

namespace kivo {

void addPaymentSheets(PaneSheets& sheets) {
    sheets.add(PaneSheet::RedPacket,
               [](AppState& store, MessagePaneState&, QWidget* parent) -> QDialog* {
                   return new SendRedPacketSheet(*store.payments(), parent);
               });
    sheets.add(PaneSheet::Transfer,
               [](AppState& store, MessagePaneState&, QWidget* parent) -> QDialog* {
                   return new SendTransferSheet(*store.payments(), parent);
               });
    sheets.add(PaneSheet::OpenRedPacket,
               [](AppState& store, MessagePaneState& state, QWidget* parent) -> QDialog* {
                   if (!state.openRedPacketMessage) return nullptr;
                   return new OpenRedPacketSheet(*store.payments(), *state.openRedPacketMessage,
                                                 parent);
               });
}

} // namespace kivo
