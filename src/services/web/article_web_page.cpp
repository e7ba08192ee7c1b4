/*
 * Sets up the article page on top of GuardedWebPage: the constructor installs a RequestGuard as
 * the interceptor and refuses permission and file-system requests. loadDocument resets the guard's
 * counters, drops the previous scheme document and arms the one expected navigation. It then loads
 * the HTML inline, or stores it with ArticleWebProfile and loads its address; the destructor drops
 * whatever is still stored. evaluate and the destructor share m_alive, so a script result that
 * arrives late is dropped.
 */
#include "services/web/article_web_page.h"

#include "services/web/article_web_profile.h"
#include "util/log.h"

#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInterceptor>

namespace kivo {

namespace {

bool isWebScheme(const QString& scheme) {
    return scheme == u"http" || scheme == u"https";
}

// The document with a base element at the start of its head: a document
// served by the private scheme has no base URL of its own.
QString withBase(const QString& html, const QUrl& base) {
    const QString tag = QStringLiteral("<base href=\"") +
                        base.toString(QUrl::FullyEncoded).toHtmlEscaped() + QStringLiteral("\">");
    const qsizetype head = html.indexOf(QStringLiteral("<head>"), 0, Qt::CaseInsensitive);
    // Without a literal "<head>", as with "<head lang=x>" or no head at all, the tag goes before
    // the whole document.
    if (head < 0) return tag + html;
    QString out = html;
    // 6 is the length of "<head>", so the tag lands just after it.
    out.insert(head + 6, tag);
    return out;
}

} // namespace

// Decides every request of the page's documents. The engine may ask from
// its own thread, so the counters are atomic.
class ArticleWebPage::RequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) {
            // The page's own document: inline or from the private scheme.
            if (scheme == u"data" ||
                scheme == QLatin1StringView(ArticleWebProfile::kDocumentScheme))
                return;
            refuse(info);
            return;
        }
        // What a styled document with pictures needs; frames, scripts,
        // workers, plugins, pings and sockets never load.
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
            break;
        default:
            refuse(info);
            return;
        }
        // Inline data costs no fetch and is not counted.
        if (scheme == u"data") return;
        // fetch_add returns the count before this request, so with a limit of 300, requests 0 to
        // 299 pass and the 301st is refused; the counter still rises past 300, which
        // subresourcesAllowed caps.
        if (!isWebScheme(scheme) || allowed.fetch_add(1) >= kMaxSubresources) {
            refuse(info);
            return;
        }
    }

    void refuse(QWebEngineUrlRequestInfo& info) {
        info.block(true);
        refused.fetch_add(1);
    }

    std::atomic<int> allowed{0};
    std::atomic<int> refused{0};
};

ArticleWebPage::ArticleWebPage(QObject* parent)
    : GuardedWebPage(ArticleWebProfile::profile(), QStringLiteral("[article]"), parent) {
    m_guard = new RequestGuard(this);
    setUrlRequestInterceptor(m_guard);
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                logLine(QStringLiteral("[article] permission refused"));
                setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
}

ArticleWebPage::~ArticleWebPage() {
    *m_alive = false;
    // Without this, the bytes would stay in the profile's shared handler for as long as the
    // profile lives.
    if (!m_schemeDocument.isEmpty()) ArticleWebProfile::dropDocument(m_schemeDocument);
}

void ArticleWebPage::setBackdrop(QColor colour) {
    colour.setAlpha(255);
    setBackgroundColor(colour);
}

void ArticleWebPage::loadDocument(const QString& html, const std::optional<QUrl>& baseUrl) {
    const std::optional<QUrl> base =
        baseUrl && isWebScheme(baseUrl->scheme()) ? baseUrl : std::nullopt;
    // The sub-resource limit applies per document.
    m_guard->allowed.store(0);
    m_guard->refused.store(0);
    if (!m_schemeDocument.isEmpty()) {
        ArticleWebProfile::dropDocument(m_schemeDocument);
        m_schemeDocument.clear();
    }
    const QByteArray bytes = html.toUtf8();
    // Armed before setContent or load, whose navigation is the one GuardedWebPage lets through.
    expectLoad();
    // Measured in UTF-8 bytes: 500,000 Chinese characters make 1,500,000 bytes and go through the
    // scheme, though the string holds only 500,000 characters.
    if (bytes.size() <= kInlineLimit) {
        setContent(bytes, QByteArrayLiteral("text/html;charset=UTF-8"), base.value_or(QUrl()));
        return;
    }
    // A scheme document has no base URL of its own, so the base element is written into the HTML.
    m_schemeDocument =
        ArticleWebProfile::putDocument(base ? withBase(html, *base).toUtf8() : bytes);
    load(m_schemeDocument);
}

void ArticleWebPage::evaluate(const QString& script, std::function<void(const QVariant&)> done) {
    // The callback keeps its own reference to the flag, so it can still test it after the page is
    // gone.
    runJavaScript(script, QWebEngineScript::ApplicationWorld,
                  [alive = m_alive, done = std::move(done)](const QVariant& result) {
                      if (*alive && done) done(result);
                  });
}

int ArticleWebPage::subresourcesAllowed() const {
    // allowed also counts the requests refused over the limit, so the count is capped here.
    return std::min(m_guard->allowed.load(), kMaxSubresources);
}

int ArticleWebPage::requestsRefused() const {
    return m_guard->refused.load();
}

} // namespace kivo
