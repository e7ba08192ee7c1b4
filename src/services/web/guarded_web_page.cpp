#include "services/web/guarded_web_page.h"

#include "util/log.h"

#include <QWebEngineNewWindowRequest>

namespace kivo {

namespace {
bool isWebLink(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https");
}
} // namespace

GuardedWebPage::GuardedWebPage(QWebEngineProfile* profile, QString logTag, QObject* parent)
    : QWebEnginePage(profile, parent)
    , m_logTag(std::move(logTag)) {
    // A link meant for a new window (target, or a modifier held) is refused
    // like any other; the request is left unanswered, so no page opens.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                ++m_blocked;
                logLine(m_logTag + QStringLiteral(" new window refused"));
                if (request.isUserInitiated()) reportClick(request.requestedUrl());
            });
}

bool GuardedWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type,
                                             bool isMainFrame) {
    if (isMainFrame && m_expectingLoad) {
        m_expectingLoad = false;
        return true;
    }
    ++m_blocked;
    logLine(m_logTag + QStringLiteral(" navigation blocked"));
    if (isMainFrame && type == NavigationTypeLinkClicked) reportClick(url);
    return false;
}

void GuardedWebPage::reportClick(const QUrl& url) {
    if (isWebLink(url)) Q_EMIT linkClicked(url);
}

} // namespace kivo
