/*
 * Registers the merge-forward target sheet in the pane's sheet table as a factory that builds the
 * sheet from the scope's AppState and parent. The sheet receives the store's friend and group
 * lists and two callbacks that start a merge forward to a friend uid or to a group id.
 */
#include "views/chat/composer/composer_sheets.h"

#include "services/store/app_state.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/merge_forward_target_sheet.h"

#include <QPointer>

namespace kivo {

namespace {

QDialog* makeMergeTargetSheet(const PaneSheetScope& scope) {
    AppState& store = scope.state;
    // The callbacks can fire after the store is gone, so they hold a QPointer and do nothing once
    // it is null.
    const QPointer<AppState> guard(&store);
    auto pickFriend = [guard](qint64 uid) {
        if (!guard) return;
        // Exactly one of the two targets is set per call: the friend uid here, the group id in
        // pickGroup.
        [[maybe_unused]] auto task = guard->conversation()->mergeForwardSelected(uid, std::nullopt);
    };
    auto pickGroup = [guard](qint64 groupId) {
        if (!guard) return;
        [[maybe_unused]] auto task =
            guard->conversation()->mergeForwardSelected(std::nullopt, groupId);
    };
    return new MergeForwardTargetSheet(store.contacts()->friends()->friends(),
                                       store.contacts()->groups()->groups(), pickFriend, pickGroup,
                                       scope.parent);
}

} // namespace

void addComposerSheets(PaneSheets& sheets) {
    // A plain function pointer is stored; every sheet is built fresh from the scope it is opened
    // with.
    sheets.mergeTarget = &makeMergeTargetSheet;
}

} // namespace kivo
