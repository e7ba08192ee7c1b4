#include "app/feature_views.h"

#include "views/chat/chat_home_view.h"
#include "views/chat/sheets/chat_pane_sheets.h"
#include "views/main/main_shell_view.h"

namespace kivo {

void installFeatureViews() {
    MainShellView::setTabViewFactory(
        [](AppState::Tab tab, AppState& state, QWidget* parent) -> QWidget* {
            switch (tab) {
            case AppState::Tab::chat:
                return new ChatHomeView(state, parent);
            default:
                return nullptr;
            }
        });
    registerChatPaneSheets();
}

} // namespace kivo
