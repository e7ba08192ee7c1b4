/*
 * Holds one process-wide set of pane pieces in a lazily made static; setting replaces the whole
 * set by move.
 */
#include "views/chat/message_pane_pieces.h"

namespace kivo {

namespace {
MessagePanePieces& pieces() {
    static MessagePanePieces table;
    return table;
}
} // namespace

void setMessagePanePieces(MessagePanePieces value) {
    pieces() = std::move(value);
}

const MessagePanePieces& messagePanePieces() {
    return pieces();
}

} // namespace kivo
