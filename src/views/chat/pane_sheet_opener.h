#pragma once

// What the conversation's pieces call to show one of the pane's sheets. The
// pane's presenter answers these calls; a test hands a piece a recorder.

#include "models/chat/chat_message.h"
#include "models/chat/group_read_users_request.h"
#include "models/contacts/user_detail_target.h"
#include "models/official_accounts/mp_account.h"
#include "models/relay/group_relay_payload.h"

#include <QUrl>

namespace kivo {

// Every sheet, dialog and importer the pane presents.
enum class PaneSheet {
    RecallPat,
    UserDetail,
    ChatInfo,
    Forward,
    VideoPlayer,
    ReadUsers,
    RedPacket,
    Transfer,
    RelayCreate,
    Location,
    CollectList,
    MergeTarget,
    JoinRelay,
    OpenRedPacket,
    MpAccount,
    MpArticle,
    ImageImporter,
    FileImporter,
};

class PaneSheetOpener {
public:
    virtual ~PaneSheetOpener() = default;

    // Sheets about the open chat. A sheet that is open already stays as it is.
    virtual void presentRecallPat() = 0;
    virtual void presentChatInfo() = 0;
    virtual void presentRedPacket() = 0;
    virtual void presentTransfer() = 0;
    virtual void presentRelayCreate() = 0;
    virtual void presentLocation() = 0;
    virtual void presentCollectList() = 0;
    virtual void presentMergeTarget() = 0;
    virtual void presentImageImporter() = 0;
    virtual void presentFileImporter() = 0;

    // Sheets about one item.
    virtual void presentUserDetail(const UserDetailTarget& target) = 0;
    virtual void presentForward(const ChatMessage& message) = 0;
    virtual void presentVideo(const QUrl& url) = 0;
    virtual void presentReadUsers(const GroupReadUsersRequest& request) = 0;
    virtual void presentJoinRelay(const GroupRelayPayload& relay) = 0;
    virtual void presentOpenRedPacket(const ChatMessage& message) = 0;
    virtual void presentMpAccount(const MpAccount& account) = 0;
    virtual void presentMpArticle(qint64 articleId) = 0;
    // An article chosen on an account's sheet: that sheet closes now and the
    // reader opens a moment later, once it is gone.
    virtual void presentMpArticleFromAccount(qint64 articleId) = 0;

    // Closes the sheet if it is open.
    virtual void dismiss(PaneSheet sheet) = 0;
};

} // namespace kivo
