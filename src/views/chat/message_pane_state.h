#pragma once

// What the open conversation's pieces share: the header, the message list,
// the banners and the composer read and write these fields, and the pane's
// sheet presenter watches the triggers. One instance lives as long as the
// pane; a chat switch resets only the fields the pane resets.

#include "models/chat/at_group_user.h"
#include "models/chat/chat_message.h"
#include "models/chat/group_read_users_request.h"
#include "models/contacts/user_detail_target.h"
#include "models/official_accounts/mp_account.h"
#include "models/relay/group_relay_payload.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace kivo {

// Every sheet, dialog and importer the pane presents, one per trigger.
enum class PaneSheet {
    RecallPat,     // confirmRecallPat
    UserDetail,    // openUserDetail
    ChatInfo,      // showChatInfo
    Forward,       // forwardMessage
    VideoPlayer,   // playingVideoURL
    ReadUsers,     // readUsersRequest
    RedPacket,     // showRedPacket
    Transfer,      // showTransfer
    RelayCreate,   // showRelayCreate
    Location,      // showLocation
    CollectList,   // showCollectList
    MergeTarget,   // showMergeTarget
    JoinRelay,     // joinRelay
    OpenRedPacket, // openRedPacketMessage
    MpAccount,     // openMpAccount
    MpArticle,     // openMpArticleId
    ImageImporter, // showImageImporter
    FileImporter,  // showFileImporter
};

class MessagePaneState : public QObject {
    Q_OBJECT
public:
    explicit MessagePaneState(QObject* parent = nullptr)
        : QObject(parent) {}

    // Composer.
    QString draft;
    bool inputFocused = false;
    bool voiceMode = false;
    QString speechBase;
    std::optional<QPoint> pressOrigin;
    bool cancelBySlide = false;
    QDateTime sendLockedUntil; // invalid = the distant past
    bool showEmojiPicker = false;
    bool showAtPicker = false;
    QList<AtGroupUser> atCandidates;
    bool showReeditBanner = false;

    // Forward picker ticks (survive a chat switch).
    QSet<qint64> selectedForwardFriends;
    QSet<qint64> selectedForwardGroups;

    // Sheet triggers. Set them through the setters below so the presenter
    // hears of it; an item trigger is "set" while it holds a value.
    bool confirmRecallPat = false;
    std::optional<UserDetailTarget> openUserDetail;
    bool showChatInfo = false;
    std::optional<ChatMessage> forwardMessage;
    std::optional<QUrl> playingVideoURL;
    std::optional<GroupReadUsersRequest> readUsersRequest;
    bool showRedPacket = false;
    bool showTransfer = false;
    bool showRelayCreate = false;
    bool showLocation = false;
    bool showCollectList = false;
    bool showMergeTarget = false;
    std::optional<GroupRelayPayload> joinRelay;
    std::optional<ChatMessage> openRedPacketMessage;
    std::optional<MpAccount> openMpAccount;
    std::optional<qint64> openMpArticleId;
    bool showImageImporter = false;
    bool showFileImporter = false;

    // Whether a trigger is set now.
    bool isSet(PaneSheet sheet) const;
    // Clears one trigger (a sheet closed) and tells the presenter.
    void clear(PaneSheet sheet);
    // Sets a flag trigger (the flag kinds only) and tells the presenter.
    void raise(PaneSheet sheet);
    // Item triggers: store the item and tell the presenter.
    void setOpenUserDetail(std::optional<UserDetailTarget> target);
    void setForwardMessage(std::optional<ChatMessage> message);
    void setPlayingVideoURL(std::optional<QUrl> url);
    void setReadUsersRequest(std::optional<GroupReadUsersRequest> request);
    void setJoinRelay(std::optional<GroupRelayPayload> relay);
    void setOpenRedPacketMessage(std::optional<ChatMessage> message);
    void setOpenMpAccount(std::optional<MpAccount> account);
    void setOpenMpArticleId(std::optional<qint64> id);
    // An article opened from an official account's detail sheet: the account
    // sheet closes now and the reader opens a moment later, once that sheet
    // is gone. The delay belongs to this state, so it ends with the pane.
    static constexpr int kArticleHopDelayMs = 200;
    void openArticleFromAccount(qint64 articleId);

    // Composer fields that more than one piece watches.
    void setDraft(const QString& text);
    void setInputFocused(bool on);
    void setVoiceMode(bool on);
    void setShowEmojiPicker(bool on);
    void setShowAtPicker(bool on);
    void setAtCandidates(QList<AtGroupUser> rows);
    void setShowReeditBanner(bool on);

signals:
    void sheetChanged(kivo::PaneSheet sheet);
    void draftChanged();
    void inputFocusedChanged();
    void voiceModeChanged();
    void showEmojiPickerChanged();
    void showAtPickerChanged();
    void atCandidatesChanged();
    void showReeditBannerChanged();
};

} // namespace kivo
