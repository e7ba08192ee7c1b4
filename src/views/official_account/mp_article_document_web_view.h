#pragma once

// A whole article as one styled document that scrolls by itself: title,
// account line, lock notice, cover and body. It loads again only when the
// article's id, content or cover change, never on a like or a count.

#include "models/official_accounts/mp_article.h"
#include "views/common/web_views.h"

#include <QString>
#include <QWebEngineView>

#include <qcoro/qcorotask.h>

namespace kivo {

class ArticleWebPage;

class MpArticleDocumentWebView : public QWebEngineView, public ArticleDocumentView {
    Q_OBJECT
public:
    explicit MpArticleDocumentWebView(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void setArticle(const MpArticle& article) override;
    ArticleWebPage* articlePage() const { return m_page; }
    // Documents loaded so far, for tests.
    int loadCount() const { return m_loads; }

Q_SIGNALS:
    // The document was handed to the engine.
    void documentLoading();

private:
    QCoro::Task<> build(MpArticle article, QString key);

    ArticleWebPage* m_page = nullptr;
    QString m_loadedKey;
    int m_loads = 0;
};

} // namespace kivo
