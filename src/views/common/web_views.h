#pragma once

#include "services/calls/call_page.h"
#include "services/mini_programs/mini_page.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QWidget;

namespace kivo {

struct MpArticle;

// A whole article shown as one document that scrolls by itself.
class ArticleDocumentView {
public:
    virtual ~ArticleDocumentView() = default;
    // The widget to put on screen (this very object).
    virtual QWidget* widget() = 0;
    // Loads the article's document unless it is the one shown.
    virtual void setArticle(const MpArticle& article) = 0;
};

// What the web engine makes: the pages of calls and mini programs, and the
// views that show them and articles. The engine lives in a module that the
// app loads with the first of these (never at start-up) and hands to the
// views that need it. Where there is no engine in this run (its module
// could not be loaded), a page or view comes back null, a call page fails
// to load, and each feature fails as it does when the engine cannot start.
class WebViews {
public:
    virtual ~WebViews() = default;

    // The page of one call; never null.
    virtual std::unique_ptr<CallPage> makeCallPage() = 0;
    // The page of one run of a mini program.
    virtual std::unique_ptr<MiniPage> makeMiniPage(const QString& appId,
                                                   const QString& packageRoot) = 0;
    // A view showing a page made above; null for a page of another kind.
    virtual QWidget* makeCallView(CallPage& page, QWidget* parent) = 0;
    virtual QWidget* makeMiniView(MiniPage& page, QWidget* parent) = 0;
    // An article as one document.
    virtual ArticleDocumentView* makeArticleDocument(QWidget* parent) = 0;
    // An HTML fragment of an article, at the height of its content
    // (initially initialHeight), inside the reader's native column.
    virtual QWidget* makeArticleFragment(const QString& html, const std::optional<QUrl>& coverURL,
                                         double initialHeight, QWidget* parent) = 0;
};

} // namespace kivo
