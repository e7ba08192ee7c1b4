#pragma once

#include "models/money/red_packet_detail_info.h"
#include "models/money/red_packet_status_info.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace kivo::APIService {

// Opens a received red packet: the amount won, in fen. A refusal ("ok"
// false) throws the server's message.
QCoro::Task<qint64> grabRedPacket(QString serialnumber, qint64 chatlinkid);

QCoro::Task<RedPacketStatusInfo> redPacketStatus(QString serialnumber);

// The packet with its claims; on a used-up lucky packet the single largest
// claim is marked.
QCoro::Task<RedPacketDetailInfo> redPacketInfo(QString serialnumber);

// Accepts a money transfer.
QCoro::Task<> receiveTransfer(qint64 id, qint64 chatlinkid);

} // namespace kivo::APIService
