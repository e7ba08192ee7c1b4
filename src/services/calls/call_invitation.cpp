#include "services/calls/call_invitation.h"

#include "json/json_readers.h"
#include "services/calls/call_signalling.h"

namespace kivo {

std::optional<CallInvitation> CallInvitation::from(const QJsonObject& body) {
    // "from" is only a stand-in for an unreadable "fromuid": a readable 0
    // there does not fall through to it.
    const auto uid = pick(body, {"fromuid", "from"}, int64);
    if (!uid || *uid == 0) return {};

    CallInvitation invitation;
    invitation.caller.uid = *uid;
    invitation.caller.nick =
        pick(body, {"fromnick", "nick"}, jsonString).value_or(QStringLiteral("来电"));
    invitation.caller.avatar = pick(body, {"fromavatar", "avatar"}, jsonString);
    invitation.type = int64(field(body, "type")) == 2 ? CallType::video : CallType::audio;
    invitation.callId = pick(body, {"id", "callId"}, CallSignalling::callId);
    return invitation;
}

} // namespace kivo
