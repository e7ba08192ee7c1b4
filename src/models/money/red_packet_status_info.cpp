/*
 * Reads a red packet's status answer into RedPacketStatusInfo. Every missing key falls back to the
 * struct's defaults, and both status words are upper-cased so callers can compare them exactly.
 */
#include "models/money/red_packet_status_info.h"

#include "json/json_readers.h"
#include "json/record_hash.h"

namespace kivo {

using namespace Qt::StringLiterals;

RedPacketStatusInfo RedPacketStatusInfo::from(const QJsonObject& data) {
    RedPacketStatusInfo status;
    status.grabAmountFen = pick(data, {"grabamount", "grabAmount"}, int64);
    // When neither key reads as an integer, only the lower-case key is tried again through
    // decimalText.
    if (!status.grabAmountFen) status.grabAmountFen = decimalText(data.value("grabamount"_L1));
    status.openFlag = pick(data, {"openflag", "openFlag"}, int64).value_or(1);
    status.grabStatus =
        pick(data, {"grabstatus", "grabStatus"}, stringFlex).value_or(u"INIT"_s).toUpper();
    status.redStatus =
        pick(data, {"redstatus", "redStatus"}, stringFlex).value_or(u"SEND"_s).toUpper();
    return status;
}

size_t qHash(const RedPacketStatusInfo& value, size_t seed) {
    return recordhash::fields(seed, value.openFlag, value.grabStatus, value.redStatus,
                              value.grabAmountFen);
}

} // namespace kivo
