/*
 * Loads the web engine shared library lazily, on the first request, and forwards each WebViews
 * call to the views its entry point returns. engine tries the load once per object, and later
 * calls return the cached result, so a failed load is not retried. Without an engine, makeCallPage
 * returns a page that carries the failure text, and every other factory returns null.
 */
#include "app/web_engine_module.h"

#include "services/calls/unavailable_call_page.h"
#include "util/log.h"

#include <QCoreApplication>
#include <QLibrary>

namespace kivo {

namespace {
// The module's entry point (views/web/web_engine_module.cpp).
constexpr const char* kEntryPoint = "kivoWebEngineViews";
using EngineEntry = WebViews* (*)();
} // namespace

WebEngineModule::WebEngineModule(QString path)
    : m_path(std::move(path)) {
}

QString WebEngineModule::defaultPath() {
    return QCoreApplication::applicationDirPath() + u'/' + QString::fromLatin1(kFileName);
}

WebViews* WebEngineModule::engine() {
    // Later calls return the cached result, including null after a failed first try.
    if (m_tried) return m_engine;
    m_tried = true;
    QLibrary library(m_path);
    // Every symbol is bound now: a module that does not fit this program
    // fails here rather than in the middle of a call.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    // resolve loads the library as needed, and a missing file or symbol gives null here.
    const auto entry = reinterpret_cast<EngineEntry>(library.resolve(kEntryPoint));
    // The library stays loaded when its handle goes.
    m_engine = entry ? entry() : nullptr;
    if (!m_engine) {
        // Uses the library's error, or a generic text when no error is given, such as when the
        // entry point ran but returned null.
        m_failure = library.errorString().isEmpty() ? QStringLiteral("the web engine module failed")
                                                    : library.errorString();
        logLine(QStringLiteral("[web] no web engine module: ") + m_failure);
        return nullptr;
    }
    logLine(QStringLiteral("[web] web engine module loaded"));
    return m_engine;
}

// Unlike the other factories, this one never returns null, so a call always gets a page that can
// report the failure reason.
std::unique_ptr<CallPage> WebEngineModule::makeCallPage() {
    if (WebViews* views = engine()) return views->makeCallPage();
    return std::make_unique<UnavailableCallPage>(m_failure);
}

std::unique_ptr<MiniPage> WebEngineModule::makeMiniPage(const QString& appId,
                                                        const QString& packageRoot) {
    WebViews* views = engine();
    return views ? views->makeMiniPage(appId, packageRoot) : nullptr;
}

QWidget* WebEngineModule::makeCallView(CallPage& page, QWidget* parent) {
    WebViews* views = engine();
    return views ? views->makeCallView(page, parent) : nullptr;
}

QWidget* WebEngineModule::makeMiniView(MiniPage& page, QWidget* parent) {
    WebViews* views = engine();
    return views ? views->makeMiniView(page, parent) : nullptr;
}

ArticleDocumentView* WebEngineModule::makeArticleDocument(QWidget* parent) {
    WebViews* views = engine();
    return views ? views->makeArticleDocument(parent) : nullptr;
}

QWidget* WebEngineModule::makeArticleFragment(const QString& html,
                                              const std::optional<QUrl>& coverURL,
                                              double initialHeight, QWidget* parent) {
    WebViews* views = engine();
    return views ? views->makeArticleFragment(html, coverURL, initialHeight, parent) : nullptr;
}

} // namespace kivo
