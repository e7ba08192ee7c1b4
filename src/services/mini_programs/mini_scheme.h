#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

namespace kivo {

// The "zorq-mp" scheme under which a mini program's package files are
// served to its page, one handler per page.
namespace MiniScheme {

inline constexpr const char* kName = "zorq-mp";

// Makes the scheme known to the web engine (once). Must run before the
// engine's first object: when the engine's module is loaded, or before the
// application object of a test program that opens a mini program.
void registerScheme();

// The content type of a file extension, compared in lower case; "woff2"
// shares "font/woff", anything unknown is "application/octet-stream".
QByteArray mimeType(const QString& extension);

} // namespace MiniScheme

// Answers the page's requests with the files of one package root: only
// regular files inside the root (MiniPackageManager::fileURL), streamed from
// the opened file.
class MiniSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit MiniSchemeHandler(QString packageRoot, QObject* parent = nullptr);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString m_packageRoot;
};

} // namespace kivo
