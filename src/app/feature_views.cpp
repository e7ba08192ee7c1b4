#include "app/feature_views.h"

#include "app/desktop_services.h"
#include "app/mini_programs_tab.h"
#include "services/avatars/remote_picture_loader.h"
#include "services/location/location_helper.h"
#include "services/location/qt_location_source.h"
#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/emotion_store.h"
#include "services/store/feed_store.h"
#include "services/store/navigation.h"
#include "services/store/official_accounts_store.h"
#include "services/store/session_store.h"
#include "services/store/settings_store.h"
#include "views/channels/channels_view.h"
#include "views/chat/chat_home_view.h"
#include "views/chat/composer/composer_banners_view.h"
#include "views/chat/composer/composer_sheets.h"
#include "views/chat/composer/composer_view.h"
#include "views/chat/emoji/emotion_pane_pieces.h"
#include "views/chat/message_list_actions.h"
#include "views/chat/message_list_view.h"
#include "views/chat/message_pane_pieces.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/sheets/chat_info_sheet.h"
#include "views/chat/sheets/chat_info_sheets.h"
#include "views/chat/sheets/chat_pane_sheets.h"
#include "views/chat/sheets/collect_list_sheet.h"
#include "views/chat/sheets/message_list_sheets.h"
#include "views/chat/sheets/payment_sheets.h"
#include "views/chat/sheets/relay_sheets.h"
#include "views/friend/friend_list_view.h"
#include "views/friend/sheets/contacts_sheets.h"
#include "views/group/group_list_view.h"
#include "views/moments/moments_view.h"
#include "views/moments/sheets/moment_composer_sheet.h"
#include "views/official_account/official_account_sheets.h"
#include "views/official_account/official_account_view.h"
#include "views/settings/settings_view.h"

#include <QPointer>

namespace kivo {

namespace {

// The settings' store lives beside the app's stores for the whole run, so
// that what a closed settings page sent still completes; made the first time
// the tab is shown.
SettingsStore& settingsOf(AppState& state, FileRevealer& revealer) {
    if (auto* store = state.findChild<SettingsStore*>(QString(), Qt::FindDirectChildrenOnly))
        return *store;
    return *new SettingsStore(*state.account(), *state.sessions(), *state.navigation(), revealer,
                              &state);
}

OfficialAccountsStore& officialAccountsOf(AppState& state) {
    return *state.officialAccounts();
}

EmotionStore& emotionsOf(AppState& state) {
    return *state.emotions();
}

// The desktop's position source, as the settings name it.
LocationHelper* makeDesktopLocator() {
    return new LocationHelper(QtLocationSource::fromSettings());
}

// Joining a live share: a fresh helper for this one fetch, dropped after.
QCoro::Task<std::optional<QPointF>> fetchDesktopCoordinate(std::chrono::milliseconds timeout) {
    const std::unique_ptr<LocationHelper> helper(makeDesktopLocator());
    co_return co_await helper->fetchCoordinate(timeout);
}

// Every sheet the conversation pane can open, from the features that own them.
PaneSheets chatPaneSheets(AppState& state, WebViews* web) {
    // The chat information sheet's partner and "添加" cells open the
    // contacts feature's sheets over the signed-in user's store.
    const QPointer<AppState> root(&state);
    ChatInfoSheet::Links infoLinks;
    infoLinks.profile = [root](const UserDetailTarget& target, QWidget* sheetParent) -> QDialog* {
        return root ? makeUserDetailSheet(*root, target, sheetParent) : nullptr;
    };
    infoLinks.createGroup = [root](const QList<qint64>& preselected,
                                   QWidget* sheetParent) -> QDialog* {
        return root ? makeCreateGroupSheet(*root, preselected, sheetParent) : nullptr;
    };
    PaneSheets sheets;
    addChatPaneSheets(sheets);
    addChatInfoSheets(sheets, makeDesktopLocator, std::move(infoLinks));
    addComposerSheets(sheets);
    addMessageListSheets(sheets);
    addRelaySheets(sheets);
    addContactsSheets(sheets);
    addPaymentSheets(sheets);
    addOfficialAccountSheets(sheets, officialAccountsOf, web);
    addCollectListSheet(sheets, emotionsOf);
    return sheets;
}

// The conversation pane's pieces and sheets, shared by every pane the chat
// tab opens; the desktop services outlive every view.
SharedPanePieces chatPanePieces(AppState& state, DesktopServices& desktop, WebViews* web) {
    auto pieces = std::make_shared<MessagePanePieces>();
    pieces->sheets = chatPaneSheets(state, web);
    MessagePanePieces& p = *pieces;
    FileRevealer* revealer = &desktop.fileRevealer();
    p.list = [revealer](AppState& state, MessagePaneState& pane, PaneSheetOpener& sheets,
                        VoicePlayer& player, QWidget* parent) -> QWidget* {
        auto* list = new MessageListView(state, pane, sheets, player, *revealer, parent);
        RemotePictureLoader& pictures = RemotePictureLoader::shared();
        list->setPictureLoader(&pictures);
        list->actions()->setCoordinateFetcher(fetchDesktopCoordinate);
        QObject::connect(&pictures, &RemotePictureLoader::picturesArrived, list,
                         [list](const QSet<qint64>& rowKeys) {
                             for (qint64 key : rowKeys)
                                 list->repaintRowKey(key);
                         });
        return list;
    };
    p.banners = [](AppState& state, MessagePaneState& pane, QWidget* parent) -> QWidget* {
        auto* banners = new ComposerBannersView(state, pane, parent);
        // The @ trigger is checked on every change of the draft, whoever made it.
        QObject::connect(&pane, &MessagePaneState::draftChanged, banners,
                         [banners, &pane] { banners->detectAtTrigger(pane.draft); });
        return banners;
    };
    p.composer = [](AppState& state, MessagePaneState& pane, PaneSheetOpener& sheets,
                    VoiceRecorder& recorder, SpeechInputHelper& speech,
                    QWidget* parent) -> QWidget* {
        return new ComposerView(state, pane, sheets, recorder, speech, parent);
    };
    p.emojiPanel = [](AppState& state, MessagePaneState& pane, QWidget* parent) -> QWidget* {
        return makePaneEmojiPanel(emotionsOf(state), *state.conversation(), pane, parent);
    };
    return pieces;
}

// A tab's view over the app's desktop services, with the web engine's views
// (null: none) for the tabs that show web pages.
QWidget* makeTabView(Navigation::Tab tab, AppState& state, DesktopServices& desktop, WebViews* web,
                     QWidget* parent) {
    switch (tab) {
    case Navigation::Tab::chat:
        return new ChatHomeView(state, desktop.voice(), chatListContactSheets(),
                                chatPanePieces(state, desktop, web), parent);
    case Navigation::Tab::miniprograms:
        return makeMiniProgramsTab(state, web, parent);
    case Navigation::Tab::friends:
        return new FriendListView(state, parent);
    case Navigation::Tab::groups:
        return new GroupListView(state, parent);
    case Navigation::Tab::settings: {
        // The privacy pane's "我的收藏" opens the favourites sheet the
        // composer opens, over the signed-in user's stickers store.
        const QPointer<EmotionStore> emotions = state.emotions();
        FavouritesSheet favourites = [emotions](QWidget* sheetParent) -> QDialog* {
            if (!emotions) return nullptr;
            return new CollectListSheet(*emotions, nullptr, sheetParent);
        };
        return new SettingsView(settingsOf(state, desktop.fileRevealer()), desktop.settings(),
                                std::move(favourites), parent);
    }
    case Navigation::Tab::officialAccounts:
        return new OfficialAccountView(officialAccountsOf(state), web, parent);
    case Navigation::Tab::moments:
        // "发布" opens the composer over the same store.
        return new MomentsView(
            state, nullptr,
            [](AppState& store, QWidget* sheetParent) -> QDialog* {
                return new MomentComposerSheet(store, sheetParent);
            },
            parent);
    case Navigation::Tab::channels:
        return new ChannelsView(*state.feeds(), parent);
    default:
        return nullptr;
    }
}

} // namespace

QWidget* makeFeatureTabView(Navigation::Tab tab, AppState& state, DesktopServices& desktop,
                            QWidget* parent) {
    return makeTabView(tab, state, desktop, nullptr, parent);
}

std::function<QWidget*(Navigation::Tab, AppState&, QWidget*)>
featureTabViews(DesktopServices& desktop, WebViews* web) {
    return [&desktop, web](Navigation::Tab tab, AppState& state, QWidget* parent) {
        return makeTabView(tab, state, desktop, web, parent);
    };
}

} // namespace kivo
