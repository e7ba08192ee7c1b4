#pragma once

#include "views/common/web_views.h"

namespace kivo {

// The web engine's side of WebViews: its pages and the views that show
// them. Built into the module that the app loads with the first web page
// (web_engine_module.cpp); the tests link it directly.
class EngineWebViews : public WebViews {
public:
    std::unique_ptr<CallPage> makeCallPage() override;
    std::unique_ptr<MiniPage> makeMiniPage(const QString& appId,
                                           const QString& packageRoot) override;
    QWidget* makeCallView(CallPage& page, QWidget* parent) override;
    QWidget* makeMiniView(MiniPage& page, QWidget* parent) override;
    ArticleDocumentView* makeArticleDocument(QWidget* parent) override;
    QWidget* makeArticleFragment(const QString& html, const std::optional<QUrl>& coverURL,
                                 double initialHeight, QWidget* parent) override;

    // Makes the private schemes of mini programs and large articles known to
    // the engine. Before its first object: the program calls it when the
    // module is loaded, a test before its application object.
    static void registerSchemes();
};

} // namespace kivo
