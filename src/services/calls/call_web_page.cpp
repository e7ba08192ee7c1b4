#include "services/calls/call_web_page.h"

#include "platform/web_engine_graphics.h"
#include "platform/web_engine_start.h"
#include "services/calls/call_page_bridge.h"
#include "services/calls/unavailable_call_page.h"
#include "services/web/guarded_web_page.h"
#include "util/log.h"

#include <QColor>
#include <QFile>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace kivo {

namespace {
// Scripts run wrapped so that a thrown error comes back as text instead of
// vanishing; a script that ran cleanly gives null.
QString wrapScript(const QString& script) {
    return QStringLiteral("(function(){try{") + script +
           QStringLiteral("\n;return null;}catch(e){return String(e&&e.message!==undefined?"
                          "e.message:e);}})()");
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == QLatin1StringView("http") ? 80 : 443) ==
               b.port(b.scheme() == QLatin1StringView("http") ? 80 : 443);
}

bool isMediaCapture(QWebEnginePage::Feature feature) {
    return feature == QWebEnginePage::MediaAudioCapture ||
           feature == QWebEnginePage::MediaVideoCapture ||
           feature == QWebEnginePage::MediaAudioVideoCapture;
}
} // namespace

CallWebPage::CallWebPage(QObject* parent)
    : CallPage(parent) {
    m_profile = new QWebEngineProfile(this);
    // The one load of the call page's document and nothing after it: no
    // link, redirect or script can take the page (and the bridge with it)
    // somewhere else.
    m_page = new GuardedWebPage(m_profile, QStringLiteral("[webrtc]"), this);
    m_page->setBackgroundColor(QColor(Qt::black));

    QWebEngineSettings* settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    // The page's origin is the API server's; an icon request would reach it
    // for nothing.
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);

    // The channel's client library comes with the web channel module; it is
    // put into the page before its own script runs.
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (library.open(QIODevice::ReadOnly)) {
        QWebEngineScript script;
        script.setName(QStringLiteral("kivo-webchannel"));
        script.setSourceCode(QString::fromUtf8(library.readAll()));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        m_page->scripts().insert(script);
    } else {
        logLine(QStringLiteral("[webrtc] web channel library missing"));
    }

    m_bridge = new CallPageBridge(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("call"), m_bridge);
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    connect(m_bridge, &CallPageBridge::posted, this, &CallPage::messagePosted);

    connect(m_page, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                onPermissionRequested(origin, static_cast<int>(feature));
            });
    connect(m_page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) {
                // Only the document's own load counts; a blocked navigation
                // later is no failure of the page.
                if (m_initialLoadDone) return;
                if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
                    m_initialLoadDone = true;
                    Q_EMIT loadFinished();
                } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
                    m_initialLoadDone = true;
                    Q_EMIT loadFailed(info.errorString());
                }
            });
}

std::unique_ptr<CallPage> CallWebPage::make() {
    // Asked before any engine object exists: the engine ends the program
    // rather than fail when it cannot start.
    if (const auto problem = WebEngineStart::problem()) {
        logLine(QStringLiteral("[webrtc] no web engine: ") + *problem);
        return std::make_unique<UnavailableCallPage>(*problem);
    }
    WebEngineGraphics::prepare();
    return std::make_unique<CallWebPage>();
}

CallWebPage::~CallWebPage() {
    // The page goes before the profile it was made with.
    delete m_page;
    m_page = nullptr;
}

QWebEnginePage* CallWebPage::webPage() const {
    return m_page;
}

void CallWebPage::load(const QString& html, const QUrl& baseUrl) {
    m_origin = baseUrl;
    m_initialLoadDone = false;
    m_page->expectLoad();
    m_page->setHtml(html, baseUrl);
}

void CallWebPage::runScript(const QString& script, ScriptDone done) {
    m_page->runJavaScript(wrapScript(script), QWebEngineScript::MainWorld,
                          [done = std::move(done)](const QVariant& result) {
                              if (!done) return;
                              done(result.typeId() == QMetaType::QString ? result.toString()
                                                                         : QString());
                          });
}

void CallWebPage::stop() {
    m_page->triggerAction(QWebEnginePage::Stop);
}

bool CallWebPage::grants(const QUrl& pageOrigin, const QUrl& requestOrigin, int feature) {
    return isMediaCapture(static_cast<QWebEnginePage::Feature>(feature)) &&
           sameOrigin(requestOrigin, pageOrigin);
}

void CallWebPage::onPermissionRequested(const QUrl& origin, int featureValue) {
    const auto feature = static_cast<QWebEnginePage::Feature>(featureValue);
    if (grants(m_origin, origin, featureValue)) {
        logLine(QStringLiteral("[webrtc] grant media capture type=%1").arg(featureValue));
        m_page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionGrantedByUser);
        return;
    }
    logLine(QStringLiteral("[webrtc] deny permission type=%1").arg(featureValue));
    m_page->setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
}

} // namespace kivo
