#pragma once

#include "services/mini_programs/mini_page.h"

#include <QPointer>
#include <QString>

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;

namespace kivo {

class MiniNativeDoor;
class MiniSchemeHandler;

// The web engine page in which one mini program runs, made only when the
// program opens (the engine's processes start with the first one). Each page
// has its own off-the-record profile, so nothing of one run (storage,
// cookies, permissions) reaches another.
//
// The page is kept to its package: every frame stays on
// zorq-mp://<its host>/, where the package's files are served; a clicked
// http(s) link opens in the browser instead; other schemes than zorq-mp,
// http(s), data and blob are not loaded at all. Clipboard, downloads, file
// access, permissions and new windows are refused. What the page posts to
// its "MiniNative" object arrives as messagePosted, for the bridge to weigh.
class MiniWebPage : public MiniPage {
    Q_OBJECT
public:
    // The phone's layout width, in CSS pixels.
    static constexpr int kLayoutWidth = 402;

    MiniWebPage(QString appId, QString packageRoot, QObject* parent = nullptr);
    ~MiniWebPage() override;

    QWebEnginePage* webPage() const;

    void load(const QUrl& url) override;
    std::optional<QString> currentRoute() const override;
    bool isAtOwnOrigin() const override;
    void deliver(const QJsonObject& reply) override;
    void setZoom(double factor) override;

protected:
    void stopLoading() override;

public:
    // The document-start script of every frame: the bridge bootstrap and,
    // when the application carries it, the page SDK.
    static QString runtimeInjectScript();
    // The document-end script of the main frame: a fixed-width viewport.
    static QString viewportScript(int width = kLayoutWidth);

private:
    class GuardedPage;

    void installScripts();

    QWebEngineProfile* m_profile = nullptr;
    QPointer<GuardedPage> m_page;
    MiniSchemeHandler* m_scheme = nullptr;
    QWebChannel* m_channel = nullptr;
    MiniNativeDoor* m_door = nullptr;
};

} // namespace kivo
