/*
 * Builds the web engine's pages and the widgets that show them. The two page factories return a
 * CallWebPage or a MiniWebPage behind the abstract page types. The two view factories cast such a
 * page back, put its engine page into a new QWebEngineView, and give the view the caller's parent.
 * Mini pages and article documents first call WebEngineGraphics::prepare, so the shared graphics
 * context exists before their engine objects. Registering the private schemes is a separate static
 * step that has to run before any engine object exists.
 */
#include "views/web/engine_web_views.h"

#include "platform/web_engine_graphics.h"
#include "services/calls/call_web_page.h"
#include "services/mini_programs/mini_scheme.h"
#include "services/mini_programs/mini_web_page.h"
#include "services/web/article_web_profile.h"
#include "views/official_account/mp_article_document_web_view.h"
#include "views/official_account/mp_html_view.h"

#include <QWebEngineView>

namespace kivo {

std::unique_ptr<CallPage> EngineWebViews::makeCallPage() {
    return CallWebPage::make();
}

std::unique_ptr<MiniPage> EngineWebViews::makeMiniPage(const QString& appId,
                                                       const QString& packageRoot) {
    // The engine's shared context is made before its first object.
    WebEngineGraphics::prepare();
    return std::make_unique<MiniWebPage>(appId, packageRoot);
}

QWidget* EngineWebViews::makeCallView(CallPage& page, QWidget* parent) {
    // The view factories take the abstract page type. A page that some other implementation built
    // fails the cast, and the caller gets null instead of a view.
    auto* call = qobject_cast<CallWebPage*>(&page);
    if (!call) return nullptr;
    // The engine page comes from the wrapper object, so the view shows the same page that the
    // wrapper drives.
    auto* view = new QWebEngineView(parent);
    view->setPage(call->webPage());
    return view;
}

QWidget* EngineWebViews::makeMiniView(MiniPage& page, QWidget* parent) {
    auto* mini = qobject_cast<MiniWebPage*>(&page);
    if (!mini) return nullptr;
    // The mini view is built the same way as the call view. Only the page type and its accessor
    // differ.
    auto* view = new QWebEngineView(parent);
    view->setPage(mini->webPage());
    return view;
}

ArticleDocumentView* EngineWebViews::makeArticleDocument(QWidget* parent) {
    WebEngineGraphics::prepare();
    return new MpArticleDocumentWebView(parent);
}

QWidget* EngineWebViews::makeArticleFragment(const QString& html,
                                             const std::optional<QUrl>& coverURL,
                                             double initialHeight, QWidget* parent) {
    return new MpHTMLView(html, coverURL, initialHeight, parent);
}

void EngineWebViews::registerSchemes() {
    MiniScheme::registerScheme();
    ArticleWebProfile::registerScheme();
}

} // namespace kivo
