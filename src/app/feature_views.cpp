#include "app/feature_views.h"

#include "services/avatars/remote_picture_loader.h"
#include "services/location/location_helper.h"
#include "services/location/qt_location_source.h"
#include "services/store/app_state.h"
#include "services/store/navigation.h"
#include "services/store/official_accounts_store.h"
#include "views/chat/chat_home_view.h"
#include "views/chat/composer/composer_banners_view.h"
#include "views/chat/composer/composer_sheets.h"
#include "views/chat/composer/composer_view.h"
#include "views/chat/message_list_actions.h"
#include "views/chat/message_list_view.h"
#include "views/chat/message_pane_pieces.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/sheets/chat_info_sheets.h"
#include "views/chat/sheets/chat_pane_sheets.h"
#include "views/chat/sheets/message_list_sheets.h"
#include "views/chat/sheets/relay_sheets.h"
#include "views/main/main_shell_view.h"
#include "views/official_account/official_account_sheets.h"
#include "views/official_account/official_account_view.h"

namespace kivo {

namespace {

OfficialAccountsStore& officialAccountsOf(AppState& state) {
    return *state.officialAccounts();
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

void installMessagePanePieces() {
    MessagePanePieces pieces;
    pieces.list = [](AppState& state, MessagePaneState& pane, VoicePlayer& player,
                     QWidget* parent) -> QWidget* {
        auto* list = new MessageListView(state, pane, player, parent);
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
    pieces.banners = [](AppState& state, MessagePaneState& pane, QWidget* parent) -> QWidget* {
        auto* banners = new ComposerBannersView(state, pane, parent);
        // The @ trigger is checked on every change of the draft, whoever made it.
        QObject::connect(&pane, &MessagePaneState::draftChanged, banners,
                         [banners, &pane] { banners->detectAtTrigger(pane.draft); });
        return banners;
    };
    pieces.composer = [](AppState& state, MessagePaneState& pane, VoiceRecorder& recorder,
                         SpeechInputHelper& speech, QWidget* parent) -> QWidget* {
        return new ComposerView(state, pane, recorder, speech, parent);
    };
    setMessagePanePieces(std::move(pieces));
}

} // namespace

void installFeatureViews() {
    MainShellView::setTabViewFactory(
        [](Navigation::Tab tab, AppState& state, QWidget* parent) -> QWidget* {
            switch (tab) {
            case Navigation::Tab::chat:
                return new ChatHomeView(state, parent);
            case Navigation::Tab::officialAccounts:
                return new OfficialAccountView(officialAccountsOf(state), parent);
            default:
                return nullptr;
            }
        });
    installMessagePanePieces();
    registerChatPaneSheets();
    registerChatInfoSheets(makeDesktopLocator);
    registerComposerSheets();
    registerMessageListSheets();
    registerRelaySheets();
    registerOfficialAccountSheets(officialAccountsOf);
}

} // namespace kivo
