/*
 * Installs the account and article factories into the pane's sheet table; each call looks up the
 * store for the scope's app state and parents the new dialog to the scope's parent widget.
 */
#include "views/official_account/official_account_sheets.h"

#include "views/chat/pane_sheets.h"
#include "views/official_account/sheets/mp_account_detail_sheet.h"
#include "views/official_account/sheets/mp_article_reader_sheet.h"

namespace kivo {

void addOfficialAccountSheets(PaneSheets& sheets,
                              std::function<OfficialAccountsStore&(AppState&)> storeOf,
                              WebViews* web) {
    // The scope is only a reference valid during this call, so the lambda keeps the opener's
    // address rather than the scope.
    sheets.mpAccount = [storeOf, web](const PaneSheetScope& scope,
                                      const MpAccount& account) -> QDialog* {
        // The presenter outlives every sheet it shows. No conversation
        // callback: the sheet opens the conversation over itself.
        PaneSheetOpener* opener = &scope.opener;
        return new MpAccountDetailSheet(
            storeOf(scope.state), account,
            [opener](const MpArticle& article) { opener->presentMpArticleFromAccount(article.id); },
            nullptr, web, scope.parent);
    };
    sheets.mpArticle = [storeOf, web](const PaneSheetScope& scope, qint64 articleId) -> QDialog* {
        // Only the id is at hand here, so no article data is passed in with it.
        return new MpArticleReaderSheet(storeOf(scope.state), articleId, std::nullopt, web,
                                        scope.parent);
    };
}

} // namespace kivo
