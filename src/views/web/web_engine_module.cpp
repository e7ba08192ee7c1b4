// The entry point of the web engine's module: the app loads the module
// (and the engine's libraries with it) when the first web page is needed,
// and asks it here for its views once.

#include "views/web/engine_web_views.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT kivo::WebViews* kivoWebEngineViews() {
    static kivo::EngineWebViews* const views = [] {
        // No engine object exists yet: the engine starts with the first
        // page, after its schemes are known.
        kivo::EngineWebViews::registerSchemes();
        return new kivo::EngineWebViews;
    }();
    return views;
}
