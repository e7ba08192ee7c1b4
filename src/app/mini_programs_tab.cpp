#include "app/mini_programs_tab.h"

#include "platform/clipboard_text.h"
#include "services/avatars/remote_picture_loader.h"
#include "services/store/app_state.h"
#include "services/store/mini_programs_store.h"
#include "views/mini_programs/mini_programs_view.h"

#include <QPointer>

namespace kivo {

namespace {

MiniProgramsStore& storeOf(AppState& state) {
    if (auto* store = state.findChild<MiniProgramsStore*>(QString(), Qt::FindDirectChildrenOnly))
        return *store;
    MiniProgramsStore::Options options;
    const QPointer<AppState> app(&state);
    options.runtime.currentUser = [app]() -> MiniCurrentUser {
        if (!app || !app->currentUser()) return {};
        const User& user = *app->currentUser();
        return {user.id, user.displayName(), user.avatar};
    };
    options.runtime.clipboard = std::make_shared<SystemClipboardText>();
    auto* store = new MiniProgramsStore(std::move(options), &state);
    QObject::connect(store, &MiniProgramsStore::errorOccurred, &state,
                     [&state](const QString& message) { state.setErrorMessage(message); });
    return *store;
}

} // namespace

QWidget* makeMiniProgramsTab(AppState& state, QWidget* parent) {
    return new MiniProgramsView(storeOf(state), &RemotePictureLoader::shared(), parent);
}

} // namespace kivo
