/*
 * Fills the three money slots of the pane's sheet table. Each slot is a lambda that builds a new
 * dialog on the scope's payment store and parents it to the scope's widget.
 */
#include "views/chat/sheets/payment_sheets.h"

#include "services/store/app_state.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/open_red_packet_sheet.h"
#include "views/chat/sheets/send_red_packet_sheet.h"
#include "views/chat/sheets/send_transfer_sheet.h"

namespace kivo {

void addPaymentSheets(PaneSheets& sheets) {
    sheets.redPacket = [](const PaneSheetScope& scope) -> QDialog* {
        return new SendRedPacketSheet(*scope.state.payments(), scope.parent);
    };
    sheets.transfer = [](const PaneSheetScope& scope) -> QDialog* {
        return new SendTransferSheet(*scope.state.payments(), scope.parent);
    };
    // Opening also takes the chat message that carries the red packet, which the sending sheets do
    // not need.
    sheets.openRedPacket = [](const PaneSheetScope& scope, const ChatMessage& message) -> QDialog* {
        return new OpenRedPacketSheet(*scope.state.payments(), message, scope.parent);
    };
}

} // namespace kivo
