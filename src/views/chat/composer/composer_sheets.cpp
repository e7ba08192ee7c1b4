#include "views/chat/composer/composer_sheets.h"

#include "services/store/app_state.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "views/chat/pane_sheets.h"
#include "views/chat/sheets/merge_forward_target_sheet.h"

#include <QPointer>

namespace kivo {

namespace {

QDialog* makeMergeTargetSheet(AppState& store, MessagePaneState& pane, QWidget* parent) {
    const QPointer<AppState> guard(&store);
    auto pickFriend = [guard](qint64 uid) {
        if (!guard) return;
        [[maybe_unused]] auto task = guard->conversation()->mergeForwardSelected(uid, std::nullopt);
    };
    auto pickGroup = [guard](qint64 groupId) {
        if (!guard) return;
        [[maybe_unused]] auto task =
            guard->conversation()->mergeForwardSelected(std::nullopt, groupId);
    };
    auto* sheet = new MergeForwardTargetSheet(store.contacts()->friends()->friends(),
                                              store.contacts()->groups()->groups(), pickFriend,
                                              pickGroup, parent);
    const QPointer<MessagePaneState> paneGuard(&pane);
    QObject::connect(sheet, &QDialog::finished, sheet, [paneGuard] {
        if (paneGuard) paneGuard->clear(PaneSheet::MergeTarget);
    });
    return sheet;
}

} // namespace

void addComposerSheets(PaneSheets& sheets) {
    sheets.add(PaneSheet::MergeTarget, &makeMergeTargetSheet);
}

} // namespace kivo
