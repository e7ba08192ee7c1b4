/*
 * Shows a whole article as one document in its own web view. setArticle compares the article's
 * document key with the last one requested and, when it differs, starts build, which makes the
 * HTML and hands it to the page with the shared base URL. Links clicked inside the page go to the
 * desktop opener.
 */
#include "views/official_account/mp_article_document_web_view.h"

#include "models/official_accounts/mp_article_html.h"
#include "platform/url_opener.h"
#include "services/web/article_web_page.h"
#include "views/official_account/official_account_style.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

namespace kivo {

MpArticleDocumentWebView::MpArticleDocumentWebView(QWidget* parent)
    : QWebEngineView(parent) {
    m_page = new ArticleWebPage(this);
    setPage(m_page);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAccessibleName(QStringLiteral("文章"));
    connect(m_page, &GuardedWebPage::linkClicked, this,
            [](const QUrl& url) { openExternalUrl(url); });
}

// The key is stored before the build finishes, so a repeat call during a build is ignored and a
// later different article makes the earlier build drop its result.
void MpArticleDocumentWebView::setArticle(const MpArticle& article) {
    const QString key = MpArticleHTML::documentKey(article);
    if (key == m_loadedKey) return;
    m_loadedKey = key;
    // The coroutine starts at once and continues on its own; its task handle is not kept.
    [[maybe_unused]] auto task = build(article, key);
}

QCoro::Task<> MpArticleDocumentWebView::build(MpArticle article, QString key) {
    // Guarded, because the view can be deleted while the HTML is built on another thread.
    QPointer<MpArticleDocumentWebView> self(this);
    QString html;
    const qsizetype length =
        article.content.value_or(QString()).size() + article.summary.value_or(QString()).size();
    // Content plus summary length decides: past kLongArticle characters the build moves off the UI
    // thread.
    if (length > OfficialAccountStyle::Reader::kLongArticle) {
        // Awaited from a named future: a temporary one is freed twice.
        QFuture<QString> job =
            QtConcurrent::run([article] { return MpArticleHTML::buildHTML(article); });
        html = co_await job;
    } else {
        html = MpArticleHTML::buildHTML(article);
    }
    // Another article came meanwhile: this one is not shown any more.
    if (!self || self->m_loadedKey != key) co_return;
    ++self->m_loads;
    self->m_page->loadDocument(html, MpArticleHTML::baseURL());
    Q_EMIT self->documentLoading();
}

} // namespace kivo
