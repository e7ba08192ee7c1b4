/*
 * Registers the package scheme with the web engine and serves each request from one package root.
 * The URL is mapped to a file through MiniPackageManager::fileURL, the file is opened, and it is
 * handed to the job with a content type taken from its extension.
 */
#include "services/mini_programs/mini_scheme.h"

#include "services/mini_programs/mini_package_manager.h"

#include <QFile>
#include <QFileInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace kivo {

namespace MiniScheme {

void registerScheme() {
    // Once: the program's module and a test's own start may both ask.
    if (!QWebEngineUrlScheme::schemeByName(kName).name().isEmpty()) return;
    QWebEngineUrlScheme scheme(kName);
    // Host syntax gives each app host its own origin.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // A secure origin of its own, whose pages may fetch their own files.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QByteArray mimeType(const QString& extension) {
    const QString ext = extension.toLower();
    if (ext == u"html" || ext == u"htm") return "text/html";
    if (ext == u"js") return "application/javascript";
    if (ext == u"css") return "text/css";
    if (ext == u"json") return "application/json";
    if (ext == u"png") return "image/png";
    if (ext == u"jpg" || ext == u"jpeg") return "image/jpeg";
    if (ext == u"gif") return "image/gif";
    if (ext == u"svg") return "image/svg+xml";
    if (ext == u"woff" || ext == u"woff2") return "font/woff";
    return "application/octet-stream";
}

} // namespace MiniScheme

MiniSchemeHandler::MiniSchemeHandler(QString packageRoot, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_packageRoot(std::move(packageRoot)) {
}

void MiniSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const auto path = MiniPackageManager::fileURL(job->requestUrl(), m_packageRoot);
    if (!path) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Parented to the job, so the engine reads it as the reply body and it is deleted together
    // with the job.
    auto* file = new QFile(*path, job);
    if (!file->open(QIODevice::ReadOnly)) {
        // The file has not yet been handed to the job, so it is freed here.
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Every type, images included, is sent with ";charset=utf-8" appended.
    job->reply(MiniScheme::mimeType(QFileInfo(*path).suffix()) + ";charset=utf-8", file);
}

} // namespace kivo
