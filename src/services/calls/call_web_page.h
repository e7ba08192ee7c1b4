#pragma once

#include "services/calls/call_page.h"

#include <QPointer>

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;

namespace kivo {

class CallPageBridge;
class GuardedWebPage;

// The call page in the web engine. Each page has its own off-the-record
// profile, so nothing of one call (permissions, storage) reaches the next.
//
// The page is kept to itself: it cannot navigate away from its document nor
// open windows, and only its own origin may use the camera and microphone;
// every other permission request is denied. The bridge object is offered to
// this page alone.
class CallWebPage : public CallPage {
    Q_OBJECT
public:
    explicit CallWebPage(QObject* parent = nullptr);
    ~CallWebPage() override;

    // The page a call gets: this one, or one that fails to load when the
    // engine cannot start in this process.
    static std::unique_ptr<CallPage> make();

    void load(const QString& html, const QUrl& baseUrl) override;
    void runScript(const QString& script, ScriptDone done) override;
    void stop() override;

    // The engine page, for a view that shows the call.
    QWebEnginePage* webPage() const;

    // Whether a permission request is granted: camera and microphone for
    // the page's own origin, nothing else. feature is a
    // QWebEnginePage::Feature.
    static bool grants(const QUrl& pageOrigin, const QUrl& requestOrigin, int feature);

private:
    void onPermissionRequested(const QUrl& origin, int feature);

    QWebEngineProfile* m_profile = nullptr;
    GuardedWebPage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    CallPageBridge* m_bridge = nullptr;
    QUrl m_origin;
    bool m_initialLoadDone = false;
};

} // namespace kivo
