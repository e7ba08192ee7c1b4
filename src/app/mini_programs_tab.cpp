#include "app/mini_programs_tab.h"

#include "platform/clipboard_text.h"
#include "services/avatars/remote_picture_loader.h"
#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/mini_programs_store.h"
#include "views/mini_programs/mini_programs_view.h"

#include <QPointer>

namespace kivo {

namespace {

// The mini-program store beside the others under the root, made when the tab
// is first shown. Pages learn who is signed in from the account store when
// they ask; signing out closes the open program.
MiniProgramsStore& storeOf(AppState& state) {
    if (auto* store = state.findChild<MiniProgramsStore*>(QString(), Qt::FindDirectChildrenOnly))
        return *store;
    AccountStore* account = state.account();
    MiniProgramsStore::Options options;
    const QPointer<AccountStore> owner(account);
    options.runtime.currentUser = [owner]() -> MiniCurrentUser {
        if (!owner || !owner->currentUser()) return {};
        const User& user = *owner->currentUser();
        return {user.id, user.displayName(), user.avatar};
    };
    options.runtime.clipboard = std::make_shared<SystemClipboardText>();
    auto* store = new MiniProgramsStore(std::move(options), &state);
    QObject::connect(store, &MiniProgramsStore::errorOccurred, account,
                     &AccountStore::setErrorMessage);
    QObject::connect(account, &AccountStore::isLoggedInChanged, store, [store, account] {
        if (!account->isLoggedIn()) store->signOut();
    });
    return *store;
}

} // namespace

QWidget* makeMiniProgramsTab(AppState& state, WebViews* web, QWidget* parent) {
    return new MiniProgramsView(storeOf(state), &RemotePictureLoader::shared(), web, parent);
}

} // namespace kivo
