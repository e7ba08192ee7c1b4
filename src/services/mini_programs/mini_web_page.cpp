/*
 * Builds the web engine page a mini program runs in and fences it in. The constructor sets up a
 * fresh in-memory profile with a request interceptor, the package's scheme handler and a download
 * canceller. It then makes a GuardedPage that filters navigations, and applies settings and
 * request handlers that deny permissions, file access, protocol handlers, full screen and
 * script-opened windows. installScripts gives documents the channel library, the bootstrap with
 * the optional SDK, and the viewport script. Texts the page posts to the MiniNativeDoor arrive as
 * messagePosted, and deliver sends replies back as a MiniCallback event. The page has to exist
 * before the scripts and the channel are attached, and it is destroyed before the profile.
 */
#include "services/mini_programs/mini_web_page.h"

#include "platform/url_opener.h"
#include "services/mini_programs/mini_scheme.h"
#include "util/log.h"

#include <QEvent>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace kivo {

namespace {

// Set on the profile as the HTTP user agent, so every request this page makes carries it.
constexpr const char* kUserAgent =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 18_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
    "Gecko) Version/18.0 Mobile/15E148 Safari/604.1";
// The bootstrap looks the door up as channel.objects.miniNative, so this name and that script must
// change together.
constexpr const char* kDoorName = "miniNative";
// When this resource is absent or unreadable, runtimeInjectScript injects the bootstrap alone.
constexpr const char* kSdkResource = ":/mini/zorq-mp-sdk.js";

// MiniNative.invoke posts its argument as text (an object as its JSON) to the
// native door over the web channel; calls made before the channel is up wait
// in order.
constexpr const char* kBootstrap = R"JS((function () {
  if (window.MiniNative && typeof window.MiniNative.invoke === 'function') return;
  var native = window.MiniNative || {};
  var door = null;
  var waiting = [];
  function send(text) {
    try { door.post(text); } catch (e) { console.error(e); }
  }
  native.invoke = function (body) {
    try {
      var text = typeof body === 'string' ? body : JSON.stringify(body);
      if (typeof text !== 'string') return;
      if (door) send(text); else waiting.push(text);
    } catch (e) { console.error(e); }
  };
  native.setData = function (data) {};
  native.loadModule = function (name) { return null; };
  window.MiniNative = native;
  function connect() {
    if (typeof QWebChannel === 'undefined' || !window.qt || !window.qt.webChannelTransport)
      return false;
    new QWebChannel(window.qt.webChannelTransport, function (channel) {
      door = channel.objects.miniNative;
      var pending = waiting;
      waiting = [];
      pending.forEach(send);
    });
    return true;
  }
  if (!connect()) document.addEventListener('DOMContentLoaded', connect, { once: true });
})();)JS";

// Only these two schemes may be handed to the browser; the program's own scheme and every other
// scheme are never opened outside the page.
bool isBrowserLink(const QUrl& url) {
    return url.scheme() == u"http" || url.scheme() == u"https";
}

// Loads nothing from a scheme outside the page's own, the web's and inline
// data; file: above all.
class SchemeInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        const bool allowed = scheme == QLatin1StringView(MiniScheme::kName) || scheme == u"http" ||
                             scheme == u"https" || scheme == u"data" || scheme == u"blob";
        if (!allowed) info.block(true);
    }
};

// Every script runs in the main world, the world the channel is set on in the constructor, so the
// channel library, the bootstrap and page code share one window; subFrames decides whether iframes
// get the script too.
QWebEngineScript makeScript(const QString& name, const QString& source,
                            QWebEngineScript::InjectionPoint point, bool subFrames) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(point);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(subFrames);
    return script;
}

// Reads a resource as UTF-8. A missing or unreadable file gives an empty string, which
// runtimeInjectScript treats as no SDK and installScripts inserts as an empty script.
QString resourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// The object the page reaches over the web channel. It only passes texts on;
// a page asking it to delete itself is not obeyed.
class MiniNativeDoor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The only call the page makes; the text is re-emitted unread, and judging it is left to
    // whoever listens to messagePosted.
    Q_INVOKABLE void post(const QString& text) { Q_EMIT posted(text); }

    // Swallowing DeferredDelete means a deleteLater on the door, including one asked for over the
    // channel, never destroys it; it goes with its parent MiniWebPage instead.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::DeferredDelete) return true;
        return QObject::event(event);
    }

Q_SIGNALS:
    void posted(const QString& text);
};

// Keeps every frame on the program's own origin and hands clicked web links
// to the browser.
class MiniWebPage::GuardedPage : public QWebEnginePage {
public:
    // The owner is also the QObject parent. The host is copied once here, so the navigation check
    // uses the host the owner had at construction.
    GuardedPage(MiniWebPage* owner, QWebEngineProfile* profile)
        : QWebEnginePage(profile, owner)
        , m_owner(owner)
        , m_host(owner->host()) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (url.scheme() == QLatin1StringView(MiniScheme::kName) && url.host() == m_host)
            return true;
        if (isMainFrame && type == NavigationTypeLinkClicked && isBrowserLink(url) &&
            m_owner->userActedRecently()) {
            openExternalUrl(url);
            return false;
        }
        // Only the frame kind goes into the log, not the URL.
        logLine(QStringLiteral("[mini] navigation blocked main=%1").arg(isMainFrame));
        return false;
    }

    // No page is ever created for a new window here; newWindowRequested in the constructor is the
    // only route by which a user's click can still reach the browser.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

    // The page's console output, including the bootstrap's console.error calls, is dropped rather
    // than logged.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

private:
    // The owning MiniWebPage is the page's QObject parent, so it outlives the page.
    MiniWebPage* m_owner;
    QString m_host;
};

MiniWebPage::MiniWebPage(QString appId, QString packageRoot, QObject* parent)
    : MiniPage(std::move(appId), std::move(packageRoot), parent) {
    // A profile made without a storage name is off-the-record, so its cookies, cache and web
    // storage live in memory and end with this object; the cache and cookie calls below keep that
    // explicit.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpUserAgent(QString::fromLatin1(kUserAgent));
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    // The interceptor and the scheme handler are children of the profile and live exactly as long
    // as it does.
    m_profile->setUrlRequestInterceptor(new SchemeInterceptor(m_profile));
    // Requests for the program's scheme are answered by this handler from files under packageRoot.
    m_scheme = new MiniSchemeHandler(this->packageRoot(), m_profile);
    m_profile->installUrlSchemeHandler(MiniScheme::kName, m_scheme);
    // Every download the page starts is cancelled before anything is written.
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest* download) { download->cancel(); });

    // The settings, scripts and channel below all reach the page through m_page, so it has to
    // exist first.
    m_page = new GuardedPage(this, m_profile);
    QWebEngineSettings* settings = m_page->settings();
    // JavaScript must stay enabled, because the bootstrap, the SDK and the channel library are all
    // scripts.
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    // A link with a scheme the engine does not know is refused instead of being passed to the
    // system.
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    connect(m_page, &QWebEnginePage::loadStarted, this, &MiniWebPage::noteLoadStarted);
    connect(m_page, &QWebEnginePage::loadFinished, this, &MiniWebPage::noteLoadFinished);
    // Each permission request is answered with a denial straight away, so no prompt is ever shown
    // for the page.
    connect(m_page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                m_page->setFeaturePermission(origin, feature,
                                             QWebEnginePage::PermissionDeniedByUser);
            });
    connect(m_page, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(m_page, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(m_page, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    // The request is never opened in a page, so the program itself never gets a window; at most
    // the URL is handed to the browser.
    connect(m_page, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                // A link meant for a new window is a web link the user
                // clicked: the browser shows it. Scripts open nothing.
                if (request.isUserInitiated() && userActedRecently() &&
                    isBrowserLink(request.requestedUrl()))
                    openExternalUrl(request.requestedUrl());
            });

    // Scripts and the channel are attached before anything has loaded, so the first document
    // already receives them.
    installScripts();
    m_door = new MiniNativeDoor(this);
    connect(m_door, &MiniNativeDoor::posted, this, &MiniWebPage::messagePosted);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QString::fromLatin1(kDoorName), m_door);
    // The channel lives in the main world, the same world makeScript uses, so the injected
    // qwebchannel.js and the bootstrap can reach qt.webChannelTransport.
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
}

// The page and the profile are both QObject children of this object. Deleting the page here,
// before ~QObject deletes the children, ensures it is gone before its profile, as the engine
// expects. The QPointer makes this a no-op if the page has already been deleted.
MiniWebPage::~MiniWebPage() {
    // The page goes before the profile it was made with.
    delete m_page.data();
}

// The channel library and the bootstrap run at document creation in every frame, while the
// viewport script runs once the main frame's document is ready.
void MiniWebPage::installScripts() {
    QWebEngineScriptCollection& scripts = m_page->scripts();
    // The channel's client library comes with the web channel module.
    scripts.insert(makeScript(QStringLiteral("kivo-mini-channel"),
                              resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")),
                              QWebEngineScript::DocumentCreation, true));
    // The bootstrap copes with either order: if QWebChannel is not defined yet, its connect tries
    // again once at DOMContentLoaded.
    scripts.insert(makeScript(QStringLiteral("kivo-mini-runtime"), runtimeInjectScript(),
                              QWebEngineScript::DocumentCreation, true));
    scripts.insert(makeScript(QStringLiteral("kivo-mini-viewport"), viewportScript(),
                              QWebEngineScript::DocumentReady, false));
}

// The bootstrap comes first, so window.MiniNative.invoke exists before any SDK code runs; the
// newline keeps the two sources apart.
QString MiniWebPage::runtimeInjectScript() {
    QString script = QString::fromUtf8(kBootstrap);
    const QString sdk = resourceText(QString::fromLatin1(kSdkResource));
    if (!sdk.isEmpty()) script += u'\n' + sdk;
    return script;
}

// Reuses the page's viewport meta tag or adds one (to the head, or to the root element when there
// is no head), and fixes both the layout width and the zoom. Example: with width 402 the content
// becomes "width=402, initial-scale=1, ..." and html gets a 402px width. The body width is set
// only when a body exists at document-ready time.
QString MiniWebPage::viewportScript(int width) {
    return QStringLiteral(
               "(function(){var w=%1;var m=document.querySelector('meta[name=\"viewport\"]');"
               "if(!m){m=document.createElement('meta');m.setAttribute('name','viewport');"
               "(document.head||document.documentElement).appendChild(m);}"
               "m.setAttribute('content','width='+w+', initial-scale=1, maximum-scale=1, "
               "minimum-scale=1, user-scalable=no, viewport-fit=cover');"
               "document.documentElement.style.width=w+'px';"
               "if(document.body)document.body.style.width=w+'px';})();")
        .arg(width);
}

QWebEnginePage* MiniWebPage::webPage() const {
    return m_page;
}

// m_page is a QPointer, so it is null once the page has been deleted; this method and those below
// then do nothing.
void MiniWebPage::load(const QUrl& url) {
    if (m_page) m_page->load(url);
}

// Returns only the decoded path; the scheme, host, query and fragment are dropped. Example: a URL
// with path /pages/a%20b and query ?x=1 gives "/pages/a b".
std::optional<QString> MiniWebPage::currentRoute() const {
    if (!m_page) return std::nullopt;
    const QUrl url = m_page->url();
    if (url.isEmpty()) return std::nullopt;
    return url.path(QUrl::FullyDecoded);
}

// Applies the same test as the first branch of acceptNavigationRequest, but against host() as it
// is now rather than the copy taken at construction.
bool MiniWebPage::isAtOwnOrigin() const {
    if (!m_page) return false;
    const QUrl url = m_page->url();
    return url.scheme() == QLatin1StringView(MiniScheme::kName) && url.host() == host();
}

// Compact JSON is also a valid JavaScript object literal, so the reply is spliced straight into
// the script, and page listeners read it as event.detail. runJavaScript is asynchronous, so
// replySent fires once the script is queued, not after the page has handled it.
void MiniWebPage::deliver(const QJsonObject& reply) {
    if (!m_page) return;
    const QString json = QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    m_page->runJavaScript(
        QStringLiteral("window.__miniPending=window.__miniPending||{};document.dispatchEvent("
                       "new CustomEvent('MiniCallback',{detail:") +
            json + QStringLiteral("}));"),
        QWebEngineScript::MainWorld);
    Q_EMIT replySent(reply);
}

// The factor is handed to the engine unchecked.
void MiniWebPage::setZoom(double factor) {
    if (m_page) m_page->setZoomFactor(factor);
}

// Triggers the engine's Stop action on the current load, if there is a page.
void MiniWebPage::stopLoading() {
    if (m_page) m_page->triggerAction(QWebEnginePage::Stop);
}

} // namespace kivo

#include "mini_web_page.moc"
