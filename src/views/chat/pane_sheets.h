#pragma once

// Where the conversation pane finds the dialog for each of its sheets. The
// app fills one table with every feature's sheets and hands it to the pane,
// so the pane does not depend on every sheet it can show; a sheet with no
// maker in the table is logged and not shown.

#include "views/chat/pane_sheet_opener.h"

#include <functional>

class QDialog;
class QWidget;

namespace kivo {

class AppState;
class MessagePaneState;

// What a sheet's maker is handed besides its item: the store, the pane's
// shared state (the forward picker keeps its ticks there), the presenter
// for closing the sheet or opening the next one, and the dialog's parent.
struct PaneSheetScope {
    AppState& state;
    MessagePaneState& pane;
    PaneSheetOpener& opener;
    QWidget* parent;
};

// A maker returns the new dialog, or null when there is nothing to show
// (no chat open).
template <class... Item>
using PaneSheetMaker = std::function<QDialog*(const PaneSheetScope&, const Item&...)>;

struct PaneSheets {
    PaneSheetMaker<> recallPat;
    PaneSheetMaker<> chatInfo;
    PaneSheetMaker<> redPacket;
    PaneSheetMaker<> transfer;
    PaneSheetMaker<> relayCreate;
    PaneSheetMaker<> location;
    PaneSheetMaker<> collectList;
    PaneSheetMaker<> mergeTarget;
    PaneSheetMaker<UserDetailTarget> userDetail;
    PaneSheetMaker<ChatMessage> forward;
    PaneSheetMaker<QUrl> video;
    PaneSheetMaker<GroupReadUsersRequest> readUsers;
    PaneSheetMaker<GroupRelayPayload> joinRelay;
    PaneSheetMaker<ChatMessage> openRedPacket;
    PaneSheetMaker<MpAccount> mpAccount;
    PaneSheetMaker<qint64> mpArticle;
};

} // namespace kivo
