#pragma once

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;

namespace kivo {

// A web page that shows the one document it is given and goes nowhere else:
// only the main-frame navigation that follows expectLoad() is let through.
// Every later navigation (a clicked link, a redirect, a meta refresh, a
// script, a sub-frame) is refused and logged under the owner's tag, and no
// window is ever opened. A refused click on an http or https link is
// reported, so that an owner who wants to can hand it to the desktop.
class GuardedWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    // `logTag` prefixes the log lines ("[webrtc]").
    GuardedWebPage(QWebEngineProfile* profile, QString logTag, QObject* parent = nullptr);

    // Lets the next main-frame navigation through, once.
    void expectLoad() { m_expectingLoad = true; }
    bool isExpectingLoad() const { return m_expectingLoad; }
    // Navigations refused so far, for tests.
    int blockedNavigations() const { return m_blocked; }

Q_SIGNALS:
    // The user clicked an http or https link in the document.
    void linkClicked(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // The page's console is its own business.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

private:
    void reportClick(const QUrl& url);

    QString m_logTag;
    bool m_expectingLoad = false;
    int m_blocked = 0;
};

} // namespace kivo
