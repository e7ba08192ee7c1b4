/*
 * Owns the shared article profile and the private scheme's handler through two function-local
 * statics. profile() builds the profile once, locks its settings, cancels downloads and makes a
 * DocumentHandler as the profile's child. putDocument and dropDocument then add and remove
 * documents in that handler's table, keyed by a fresh UUID path. If registerScheme has not run
 * first, profile() logs and leaves the handler uninstalled. After the profile is destroyed the
 * handler pointer is null, and dropDocument and documentCount do nothing.
 */
#include "services/web/article_web_profile.h"

#include "util/log.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

namespace kivo::ArticleWebProfile {

namespace {

// Serves the documents put aside for the scheme, by their address.
class DocumentHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override {
        // Looked up by path alone; an address that was never put, or was already dropped, fails as
        // not found.
        const auto found = documents.constFind(job->requestUrl().path());
        if (found == documents.cend()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The buffer is a child of the job and holds its own copy of the bytes, so a drop during
        // the reply does not cut it short.
        auto* body = new QBuffer(job);
        body->setData(*found);
        body->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
    }

    QHash<QString, QByteArray> documents; // by the address's path
};

QPointer<QWebEngineProfile>& shared() {
    // QPointer turns null when the profile is destroyed, so exists() then answers false and
    // profile() makes a new one.
    static QPointer<QWebEngineProfile> instance;
    return instance;
}

DocumentHandler*& handler() {
    static DocumentHandler* instance = nullptr;
    return instance;
}

void lockDown(QWebEngineSettings* settings) {
    using S = QWebEngineSettings;
    // Each listed attribute is switched off; anything not listed keeps the engine's default.
    for (const S::WebAttribute off : {S::JavascriptEnabled,
                                      S::JavascriptCanOpenWindows,
                                      S::JavascriptCanAccessClipboard,
                                      S::JavascriptCanPaste,
                                      S::LocalStorageEnabled,
                                      S::LocalContentCanAccessRemoteUrls,
                                      S::LocalContentCanAccessFileUrls,
                                      S::PluginsEnabled,
                                      S::PdfViewerEnabled,
                                      S::FullScreenSupportEnabled,
                                      S::ScreenCaptureEnabled,
                                      S::WebGLEnabled,
                                      S::AutoLoadIconsForPage,
                                      S::TouchIconsEnabled,
                                      S::HyperlinkAuditingEnabled,
                                      S::DnsPrefetchEnabled,
                                      S::FocusOnNavigationEnabled,
                                      S::NavigateOnDropEnabled,
                                      S::AllowRunningInsecureContent,
                                      S::AllowGeolocationOnInsecureOrigins,
                                      S::AllowWindowActivationFromJavaScript,
                                      S::ErrorPageEnabled})
        settings->setAttribute(off, false);
    // Images load so articles can show their pictures; media plays only after a user gesture.
    settings->setAttribute(S::AutoLoadImages, true);
    settings->setAttribute(S::PlaybackRequiresUserGesture, true);
}

} // namespace

void registerScheme() {
    // An unregistered name comes back with an empty name, so a second registration is skipped.
    if (!QWebEngineUrlScheme::schemeByName(kDocumentScheme).name().isEmpty()) return;
    QWebEngineUrlScheme scheme(kDocumentScheme);
    // Path syntax has no host, only a path, which is why documents are keyed by path.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
}

bool exists() {
    return !shared().isNull();
}

QWebEngineProfile* profile() {
    if (QWebEngineProfile* made = shared()) return made;
    // No storage name: the profile is off the record and keeps nothing.
    auto* made = new QWebEngineProfile(QCoreApplication::instance());
    made->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    made->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    made->setSpellCheckEnabled(false);
    lockDown(made->settings());
    QObject::connect(made, &QWebEngineProfile::downloadRequested, made,
                     [](QWebEngineDownloadRequest* download) {
                         logLine(QStringLiteral("[article] download refused"));
                         download->cancel();
                     });
    handler() = new DocumentHandler(made);
    // The handler dies with its parent profile; clearing the pointer stops dropDocument and
    // documentCount from reaching it afterwards.
    QObject::connect(made, &QObject::destroyed, [] { handler() = nullptr; });
    if (QWebEngineUrlScheme::schemeByName(kDocumentScheme).name().isEmpty())
        logLine(QStringLiteral("[article] document scheme not registered"));
    else
        made->installUrlSchemeHandler(kDocumentScheme, handler());
    shared() = made;
    return made;
}

QUrl putDocument(const QByteArray& html) {
    // Makes the profile and handler on first use, since handler() is dereferenced on the next
    // lines.
    profile();
    // A fresh UUID each time, so identical HTML put twice still gets two addresses.
    const QString path = QUuid::createUuid().toString(QUuid::WithoutBraces);
    handler()->documents.insert(path, html);
    QUrl address;
    address.setScheme(QString::fromLatin1(kDocumentScheme));
    address.setPath(path);
    return address;
}

void dropDocument(const QUrl& address) {
    if (handler()) handler()->documents.remove(address.path());
}

int documentCount() {
    return handler() ? int(handler()->documents.size()) : 0;
}

} // namespace kivo::ArticleWebProfile
