#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace kivo {

// The page in which one mini program runs, as its bridge and window use it.
// The product's page lives in the web engine (MiniWebPage), made through
// the engine's module only when a program opens; this side knows the
// program's package and origin and nothing of the engine.
class MiniPage : public QObject {
    Q_OBJECT
public:
    MiniPage(QString appId, QString packageRoot, QObject* parent = nullptr);
    ~MiniPage() override;

    QString appId() const { return m_appId; }
    QString packageRoot() const { return m_packageRoot; }
    // The host of the program's page URLs, as a URL writes it.
    QString host() const { return m_host; }

    // The page URL of a page path, resolved in the package off the GUI
    // thread; nothing when no page resolves or this page is gone meanwhile.
    QCoro::Task<std::optional<QUrl>> resolvePage(QString pagePath);
    // resolvePage, then load; false when nothing was loaded.
    QCoro::Task<bool> loadPage(QString pagePath);

    // Loads a page URL (of this program's own origin).
    virtual void load(const QUrl& url) = 0;
    // The path of the page's current URL; nothing before the first load.
    virtual std::optional<QString> currentRoute() const = 0;
    // Whether the main frame shows a page of this program's own origin.
    virtual bool isAtOwnOrigin() const = 0;
    // Fires the "MiniCallback" event in the page with the reply as its
    // detail, written as a JSON literal.
    virtual void deliver(const QJsonObject& reply) = 0;
    // Scales the page's drawing; its layout width stays the phone's.
    virtual void setZoom(double factor) = 0;

    // How long one load may run before it is stopped and loadTimedOut
    // reported.
    static constexpr std::chrono::milliseconds kDefaultLoadTimeout{60'000};
    void setLoadTimeout(std::chrono::milliseconds limit);
    bool loadTimerRunning() const { return m_loadTimer.isActive(); }

    // The user pressed a key or a button over the page. A web link opens in
    // the browser only right after that, never on a script's own account.
    void noteUserInput();
    bool userActedRecently() const;
    static constexpr qint64 kUserInputWindowMs = 1500;

Q_SIGNALS:
    // A text the page posted through MiniNative.invoke, as it came.
    void messagePosted(const QString& text);
    // A reply handed to the page.
    void replySent(const QJsonObject& reply);
    // A load ran past its time limit and was stopped: a page whose last
    // piece never arrives ends rather than spin for ever.
    void loadTimedOut();

protected:
    // The engine's page reports each load's start and end here.
    void noteLoadStarted();
    void noteLoadFinished();
    // Stops the load in progress.
    virtual void stopLoading() = 0;

private:
    QString m_appId;
    QString m_packageRoot;
    QString m_host;
    QElapsedTimer m_lastInput;
    QTimer m_loadTimer;
};

} // namespace kivo
