/*
 * Each present call appends its sheet kind to `presented` and, for kinds that carry data, stores
 * the argument in the matching optional, replacing any earlier one. dismiss only appends to
 * `dismissed`. A test then checks wasPresented, the lists or the optionals. The lists keep call
 * order and repeats, so asking for a sheet twice shows up twice.
 */
#pragma once

#include "views/chat/pane_sheet_opener.h"

#include <QList>

#include <optional>

namespace kivo::test {

// Records what a piece asks the pane to present, and the last item of each
// kind, instead of opening anything.
struct FakePaneSheetOpener final : PaneSheetOpener {
    QList<PaneSheet> presented;
    QList<PaneSheet> dismissed;
    // Each optional stays empty until its kind is first presented, so nullopt means the piece
    // never asked for it.
    std::optional<UserDetailTarget> userDetail;
    std::optional<ChatMessage> forward;
    std::optional<QUrl> video;
    std::optional<GroupReadUsersRequest> readUsers;
    std::optional<GroupRelayPayload> joinRelay;
    std::optional<ChatMessage> openRedPacket;
    std::optional<MpAccount> mpAccount;
    std::optional<qint64> mpArticle;
    std::optional<qint64> mpArticleFromAccount;

    // This tells only whether the sheet was ever presented, not how often or whether it was
    // dismissed afterwards.
    bool wasPresented(PaneSheet sheet) const { return presented.contains(sheet); }

    void presentRecallPat() override { presented << PaneSheet::RecallPat; }
    void presentChatInfo() override { presented << PaneSheet::ChatInfo; }
    void presentRedPacket() override { presented << PaneSheet::RedPacket; }
    void presentTransfer() override { presented << PaneSheet::Transfer; }
    void presentRelayCreate() override { presented << PaneSheet::RelayCreate; }
    void presentLocation() override { presented << PaneSheet::Location; }
    void presentCollectList() override { presented << PaneSheet::CollectList; }
    void presentMergeTarget() override { presented << PaneSheet::MergeTarget; }
    void presentImageImporter() override { presented << PaneSheet::ImageImporter; }
    void presentFileImporter() override { presented << PaneSheet::FileImporter; }
    void presentUserDetail(const UserDetailTarget& target) override {
        presented << PaneSheet::UserDetail;
        userDetail = target;
    }
    void presentForward(const ChatMessage& message) override {
        presented << PaneSheet::Forward;
        forward = message;
    }
    void presentVideo(const QUrl& url) override {
        presented << PaneSheet::VideoPlayer;
        video = url;
    }
    void presentReadUsers(const GroupReadUsersRequest& request) override {
        presented << PaneSheet::ReadUsers;
        readUsers = request;
    }
    void presentJoinRelay(const GroupRelayPayload& relay) override {
        presented << PaneSheet::JoinRelay;
        joinRelay = relay;
    }
    void presentOpenRedPacket(const ChatMessage& message) override {
        presented << PaneSheet::OpenRedPacket;
        openRedPacket = message;
    }
    void presentMpAccount(const MpAccount& account) override {
        presented << PaneSheet::MpAccount;
        mpAccount = account;
    }
    void presentMpArticle(qint64 articleId) override {
        presented << PaneSheet::MpArticle;
        mpArticle = articleId;
    }
    // Opening an article from an account records a dismissal of the MpAccount sheet instead of a
    // presentation, and keeps the id apart from mpArticle, so a test can tell this route from
    // presentMpArticle: `presented` gains no MpArticle entry here.
    void presentMpArticleFromAccount(qint64 articleId) override {
        dismissed << PaneSheet::MpAccount;
        mpArticleFromAccount = articleId;
    }
    // `presented` is never trimmed, so a sheet can appear in both lists.
    void dismiss(PaneSheet sheet) override { dismissed << sheet; }
};

} // namespace kivo::test
