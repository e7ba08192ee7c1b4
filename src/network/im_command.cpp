/*
 * Maps raw wire codes back to IMCommand values. The table lists the enumerators in ascending code
 * order, the two compile-time checks stop the build if its size changes or its order breaks, and
 * imCommandFromRaw binary-searches it.
 */
#include "network/im_command.h"

#include <algorithm>
#include <array>

namespace kivo {

namespace {
// Sorted by code, so a lookup is a binary search.
constexpr std::array kAllCommands = {
    IMCommand::heartbeatReq,
    IMCommand::msgTip,
    IMCommand::handshakeReq,
    IMCommand::handshakeResp,
    IMCommand::friendChatReq,
    IMCommand::friendChatNtf,
    IMCommand::friendMsgReq,
    IMCommand::friendMsgResp,
    IMCommand::groupChatReq,
    IMCommand::groupChatNtf,
    IMCommand::friendAlreadyReadReq,
    IMCommand::withdrawMsgReq,
    IMCommand::withdrawMsgNtf,
    IMCommand::groupMsgReq,
    IMCommand::groupMsgResp,
    IMCommand::userOperNtf,
    IMCommand::chatItemInfoReq,
    IMCommand::chatItemInfoResp,
    IMCommand::sessionOperReq,
    IMCommand::userSysNtf,
    IMCommand::groupOperNtf,
    IMCommand::updateToken,
    IMCommand::activeSessionReq,
    IMCommand::activeSessionNtf,
    IMCommand::call01Req,
    IMCommand::call02Ntf,
    IMCommand::call03ReplyReq,
    IMCommand::call04ReplyNtf,
    IMCommand::call05OfferSdpReq,
    IMCommand::call06OfferSdpNtf,
    IMCommand::call07AnswerSdpReq,
    IMCommand::call08AnswerSdpNtf,
    IMCommand::call09OfferIceReq,
    IMCommand::call10OfferIceNtf,
    IMCommand::call11AnswerIceReq,
    IMCommand::call12AnswerIceNtf,
    IMCommand::call13EndReq,
    IMCommand::call14EndNtf,
    IMCommand::call02_1CancelReq,
    IMCommand::call02_2CancelNtf,
    IMCommand::call16RingbackNtf,
    IMCommand::callRespNtf,
};
// 42 is the number of enumerators in IMCommand; adding or removing an entry here without updating
// this number stops the build.
static_assert(kAllCommands.size() == 42);
static_assert(std::is_sorted(kAllCommands.begin(), kAllCommands.end()));
} // namespace

std::optional<IMCommand> imCommandFromRaw(int rawValue) {
    const auto found = std::lower_bound(
        kAllCommands.begin(), kAllCommands.end(), rawValue,
        [](IMCommand command, int code) { return static_cast<int>(command) < code; });
    // The end iterator covers any code above 888; the equality check covers any code that falls
    // between two entries.
    if (found == kAllCommands.end() || static_cast<int>(*found) != rawValue) return {};
    return *found;
}

} // namespace kivo
