#pragma once

// The official-account sheets of the conversation pane: an account card
// opens the account's profile (which opens its conversation over itself and
// hands an article on to the reader), an article card opens the reader.

#include <functional>

namespace kivo {

class AppState;
struct PaneSheets;
class OfficialAccountsStore;
class WebViews;

// web: the web engine's views, which show HTML articles; null: none.
void addOfficialAccountSheets(PaneSheets& sheets,
                              std::function<OfficialAccountsStore&(AppState&)> storeOf,
                              WebViews* web);

} // namespace kivo
