#pragma once

#include <QMetaType>

#include <optional>

namespace kivo {

// The numbered commands of the IM connection. Only the code travels on the
// wire; the enumerator's value is that code.
enum class IMCommand : int {
    heartbeatReq = 1,
    msgTip = 16,
    handshakeReq = 599,
    handshakeResp = 600,
    friendChatReq = 602,
    friendChatNtf = 603,
    friendMsgReq = 604,
    friendMsgResp = 605,
    groupChatReq = 606,
    groupChatNtf = 607,
    friendAlreadyReadReq = 608,
    withdrawMsgReq = 612,
    withdrawMsgNtf = 613,
    groupMsgReq = 620,
    groupMsgResp = 621,
    userOperNtf = 700,
    chatItemInfoReq = 708,
    chatItemInfoResp = 709,
    sessionOperReq = 710,
    userSysNtf = 738,
    groupOperNtf = 750,
    updateToken = 760,
    activeSessionReq = 776,
    activeSessionNtf = 777,
    call01Req = 800,
    call02Ntf = 801,
    call03ReplyReq = 802,
    call04ReplyNtf = 803,
    call05OfferSdpReq = 804,
    call06OfferSdpNtf = 805,
    call07AnswerSdpReq = 806,
    call08AnswerSdpNtf = 807,
    call09OfferIceReq = 808,
    call10OfferIceNtf = 809,
    call11AnswerIceReq = 810,
    call12AnswerIceNtf = 811,
    call13EndReq = 812,
    call14EndNtf = 813,
    call02_1CancelReq = 814,
    call02_2CancelNtf = 815,
    call16RingbackNtf = 816,
    callRespNtf = 888,
};

constexpr int rawValue(IMCommand command) {
    return static_cast<int>(command);
}

// The command of a code, or nothing for a code outside the table.
std::optional<IMCommand> imCommandFromRaw(int rawValue);

} // namespace kivo

Q_DECLARE_METATYPE(kivo::IMCommand)
