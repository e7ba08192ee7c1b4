#include "views/official_account/official_account_sheets.h"

#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheets.h"
#include "views/official_account/sheets/mp_account_detail_sheet.h"
#include "views/official_account/sheets/mp_article_reader_sheet.h"

#include <QPointer>

namespace kivo {

void addOfficialAccountSheets(PaneSheets& sheets,
                              std::function<OfficialAccountsStore&(AppState&)> storeOf,
                              WebViews* web) {
    sheets.add(
        PaneSheet::MpAccount,
        [storeOf, web](AppState& state, MessagePaneState& pane, QWidget* parent) -> QDialog* {
            if (!pane.openMpAccount) return nullptr;
            QPointer<MessagePaneState> hop(&pane);
            // No conversation callback: the sheet opens the
            // conversation over itself.
            return new MpAccountDetailSheet(
                storeOf(state), *pane.openMpAccount,
                [hop](const MpArticle& article) {
                    if (hop) hop->openArticleFromAccount(article.id);
                },
                nullptr, web, parent);
        });
    sheets.add(
        PaneSheet::MpArticle,
        [storeOf, web](AppState& state, MessagePaneState& pane, QWidget* parent) -> QDialog* {
            if (!pane.openMpArticleId) return nullptr;
            return new MpArticleReaderSheet(storeOf(state), *pane.openMpArticleId, std::nullopt,
                                            web, parent);
        });
}

} // namespace kivo
