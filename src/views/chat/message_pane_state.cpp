#include "views/chat/message_pane_state.h"

#include <QTimer>

namespace kivo {

namespace {

template <class T> void assignItem(std::optional<T>& field, std::optional<T> value) {
    field = std::move(value);
}

} // namespace

bool MessagePaneState::isSet(PaneSheet sheet) const {
    switch (sheet) {
    case PaneSheet::RecallPat:
        return confirmRecallPat;
    case PaneSheet::UserDetail:
        return openUserDetail.has_value();
    case PaneSheet::ChatInfo:
        return showChatInfo;
    case PaneSheet::Forward:
        return forwardMessage.has_value();
    case PaneSheet::VideoPlayer:
        return playingVideoURL.has_value();
    case PaneSheet::ReadUsers:
        return readUsersRequest.has_value();
    case PaneSheet::RedPacket:
        return showRedPacket;
    case PaneSheet::Transfer:
        return showTransfer;
    case PaneSheet::RelayCreate:
        return showRelayCreate;
    case PaneSheet::Location:
        return showLocation;
    case PaneSheet::CollectList:
        return showCollectList;
    case PaneSheet::MergeTarget:
        return showMergeTarget;
    case PaneSheet::JoinRelay:
        return joinRelay.has_value();
    case PaneSheet::OpenRedPacket:
        return openRedPacketMessage.has_value();
    case PaneSheet::MpAccount:
        return openMpAccount.has_value();
    case PaneSheet::MpArticle:
        return openMpArticleId.has_value();
    case PaneSheet::ImageImporter:
        return showImageImporter;
    case PaneSheet::FileImporter:
        return showFileImporter;
    }
    return false;
}

void MessagePaneState::clear(PaneSheet sheet) {
    if (!isSet(sheet)) return;
    switch (sheet) {
    case PaneSheet::RecallPat:
        confirmRecallPat = false;
        break;
    case PaneSheet::UserDetail:
        openUserDetail.reset();
        break;
    case PaneSheet::ChatInfo:
        showChatInfo = false;
        break;
    case PaneSheet::Forward:
        forwardMessage.reset();
        break;
    case PaneSheet::VideoPlayer:
        playingVideoURL.reset();
        break;
    case PaneSheet::ReadUsers:
        readUsersRequest.reset();
        break;
    case PaneSheet::RedPacket:
        showRedPacket = false;
        break;
    case PaneSheet::Transfer:
        showTransfer = false;
        break;
    case PaneSheet::RelayCreate:
        showRelayCreate = false;
        break;
    case PaneSheet::Location:
        showLocation = false;
        break;
    case PaneSheet::CollectList:
        showCollectList = false;
        break;
    case PaneSheet::MergeTarget:
        showMergeTarget = false;
        break;
    case PaneSheet::JoinRelay:
        joinRelay.reset();
        break;
    case PaneSheet::OpenRedPacket:
        openRedPacketMessage.reset();
        break;
    case PaneSheet::MpAccount:
        openMpAccount.reset();
        break;
    case PaneSheet::MpArticle:
        openMpArticleId.reset();
        break;
    case PaneSheet::ImageImporter:
        showImageImporter = false;
        break;
    case PaneSheet::FileImporter:
        showFileImporter = false;
        break;
    }
    emit sheetChanged(sheet);
}

void MessagePaneState::raise(PaneSheet sheet) {
    bool* flag = nullptr;
    switch (sheet) {
    case PaneSheet::RecallPat:
        flag = &confirmRecallPat;
        break;
    case PaneSheet::ChatInfo:
        flag = &showChatInfo;
        break;
    case PaneSheet::RedPacket:
        flag = &showRedPacket;
        break;
    case PaneSheet::Transfer:
        flag = &showTransfer;
        break;
    case PaneSheet::RelayCreate:
        flag = &showRelayCreate;
        break;
    case PaneSheet::Location:
        flag = &showLocation;
        break;
    case PaneSheet::CollectList:
        flag = &showCollectList;
        break;
    case PaneSheet::MergeTarget:
        flag = &showMergeTarget;
        break;
    case PaneSheet::ImageImporter:
        flag = &showImageImporter;
        break;
    case PaneSheet::FileImporter:
        flag = &showFileImporter;
        break;
    default:
        return; // item triggers are set with their item
    }
    if (*flag) return;
    *flag = true;
    emit sheetChanged(sheet);
}

#define KIVO_ITEM_SETTER(Name, Field, Sheet, Type)                                                 \
    void MessagePaneState::Name(std::optional<Type> value) {                                       \
        if (!value && !Field) return;                                                              \
        assignItem(Field, std::move(value));                                                       \
        emit sheetChanged(PaneSheet::Sheet);                                                       \
    }

KIVO_ITEM_SETTER(setOpenUserDetail, openUserDetail, UserDetail, UserDetailTarget)
KIVO_ITEM_SETTER(setForwardMessage, forwardMessage, Forward, ChatMessage)
KIVO_ITEM_SETTER(setPlayingVideoURL, playingVideoURL, VideoPlayer, QUrl)
KIVO_ITEM_SETTER(setReadUsersRequest, readUsersRequest, ReadUsers, GroupReadUsersRequest)
KIVO_ITEM_SETTER(setJoinRelay, joinRelay, JoinRelay, GroupRelayPayload)
KIVO_ITEM_SETTER(setOpenRedPacketMessage, openRedPacketMessage, OpenRedPacket, ChatMessage)
KIVO_ITEM_SETTER(setOpenMpAccount, openMpAccount, MpAccount, MpAccount)
KIVO_ITEM_SETTER(setOpenMpArticleId, openMpArticleId, MpArticle, qint64)

#undef KIVO_ITEM_SETTER

void MessagePaneState::openArticleFromAccount(qint64 articleId) {
    clear(PaneSheet::MpAccount);
    QTimer::singleShot(kArticleHopDelayMs, this,
                       [this, articleId] { setOpenMpArticleId(articleId); });
}

#define KIVO_VALUE_SETTER(Name, Field, Type, Signal)                                               \
    void MessagePaneState::Name(Type value) {                                                      \
        if (Field == value) return;                                                                \
        Field = std::move(value);                                                                  \
        emit Signal();                                                                             \
    }

KIVO_VALUE_SETTER(setDraft, draft, const QString&, draftChanged)
KIVO_VALUE_SETTER(setInputFocused, inputFocused, bool, inputFocusedChanged)
KIVO_VALUE_SETTER(setVoiceMode, voiceMode, bool, voiceModeChanged)
KIVO_VALUE_SETTER(setShowEmojiPicker, showEmojiPicker, bool, showEmojiPickerChanged)
KIVO_VALUE_SETTER(setShowAtPicker, showAtPicker, bool, showAtPickerChanged)
KIVO_VALUE_SETTER(setAtCandidates, atCandidates, QList<AtGroupUser>, atCandidatesChanged)
KIVO_VALUE_SETTER(setShowReeditBanner, showReeditBanner, bool, showReeditBannerChanged)

#undef KIVO_VALUE_SETTER

} // namespace kivo
