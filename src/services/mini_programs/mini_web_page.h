#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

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
class MiniWebPage : public QObject {
    Q_OBJECT
public:
    // The phone's layout width, in CSS pixels.
    static constexpr int kLayoutWidth = 402;

    MiniWebPage(QString appId, QString packageRoot, QObject* parent = nullptr);
    ~MiniWebPage() override;

    QWebEnginePage* webPage() const;
    QString appId() const { return m_appId; }
    QString packageRoot() const { return m_packageRoot; }
    // The host of the program's page URLs, as a URL writes it.
    QString host() const { return m_host; }

    // The page URL of a page path, resolved in the package off the GUI
    // thread; nothing when no page resolves or this page is gone meanwhile.
    QCoro::Task<std::optional<QUrl>> resolvePage(QString pagePath);
    // Loads a page URL (of this program's own origin).
    void load(const QUrl& url);
    // resolvePage, then load; false when nothing was loaded.
    QCoro::Task<bool> loadPage(QString pagePath);
    // The path of the page's current URL; nothing before the first load.
    std::optional<QString> currentRoute() const;
    // Whether the main frame shows a page of this program's own origin.
    bool isAtOwnOrigin() const;

    // Fires the "MiniCallback" event in the page with the reply as its
    // detail, written as a JSON literal.
    void deliver(const QJsonObject& reply);

    // Scales the page's drawing; its layout width stays kLayoutWidth.
    void setZoom(double factor);

    // The user pressed a key or a button over the page. A web link opens in
    // the browser only right after that, never on a script's own account.
    void noteUserInput();
    bool userActedRecently() const;
    static constexpr qint64 kUserInputWindowMs = 1500;

    // The document-start script of every frame: the bridge bootstrap and,
    // when the application carries it, the page SDK.
    static QString runtimeInjectScript();
    // The document-end script of the main frame: a fixed-width viewport.
    static QString viewportScript(int width = kLayoutWidth);

Q_SIGNALS:
    // A text the page posted through MiniNative.invoke, as it came.
    void messagePosted(const QString& text);
    // A reply handed to the page.
    void replySent(const QJsonObject& reply);

private:
    class GuardedPage;

    void installScripts();

    QString m_appId;
    QString m_packageRoot;
    QString m_host;
    QWebEngineProfile* m_profile = nullptr;
    QPointer<GuardedPage> m_page;
    MiniSchemeHandler* m_scheme = nullptr;
    QWebChannel* m_channel = nullptr;
    MiniNativeDoor* m_door = nullptr;
    QElapsedTimer m_lastInput;
};

} // namespace kivo
