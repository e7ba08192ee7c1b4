#pragma once

#include "services/web/guarded_web_page.h"

#include <QColor>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QWebEngineUrlRequestInterceptor;

namespace kivo {

// A page for article HTML from the server, in the shared article profile:
// no page script runs, the page loads its one document and nothing else
// (a clicked http or https link is reported, not followed), every permission
// is refused, and it fetches only http, https and data sub-resources, at
// most kMaxSubresources per document. Its background is opaque, white
// unless its view gives the colour behind it: under X11 the view of a
// translucent page shows the engine's frames only when the window is
// repainted around it, so a view that keeps its size after the load would
// stay blank.
class ArticleWebPage : public GuardedWebPage {
    Q_OBJECT
public:
    static constexpr int kMaxSubresources = 300;
    // Above this many bytes a document is served by the private scheme
    // instead of being loaded inline (the inline form is limited to 2 MB
    // once encoded).
    static constexpr qsizetype kInlineLimit = 1'400'000;

    explicit ArticleWebPage(QObject* parent = nullptr);
    ~ArticleWebPage() override;

    // Paints the page's background in `colour`, made opaque, where the
    // document leaves it bare.
    void setBackdrop(QColor colour);

    // Loads the document with the base URL (an http or https one only) for
    // its relative addresses.
    void loadDocument(const QString& html, const std::optional<QUrl>& baseUrl);

    // Runs a measuring script in the application's own world, which sees the
    // document but none of its scripts; the result comes back on the main
    // thread, and not at all once the page is gone.
    void evaluate(const QString& script, std::function<void(const QVariant&)> done);

    // Sub-resource requests of the current document let through and refused,
    // for tests.
    int subresourcesAllowed() const;
    int requestsRefused() const;

private:
    class RequestGuard;

    RequestGuard* m_guard = nullptr;
    QUrl m_schemeDocument;
    // Cleared first thing in the destructor: the base class answers pending scripts while it
    // is torn down, when this object is no longer an ArticleWebPage.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kivo
