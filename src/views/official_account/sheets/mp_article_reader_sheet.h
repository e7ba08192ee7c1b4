#pragma once

// One official-account article: fetched by its id (the seed shows only when
// that fails), shown as one HTML document or as a native column, with the
// like button, the read count and the way into the comments under it, and
// the way to the publishing account above it.

#include "models/official_accounts/mp_article.h"
#include "models/official_accounts/mp_article_html.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace kivo {

class MpArticleBodyView;
class ArticleDocumentView;
class WebViews;
class MpArticleState;
class OfficialAccountsStore;

class MpArticleReaderSheet : public QDialog {
    Q_OBJECT
public:
    // web: the web engine's views, which show HTML articles; null: none.
    MpArticleReaderSheet(OfficialAccountsStore& store, qint64 articleId,
                         std::optional<MpArticle> seed, WebViews* web, QWidget* parent = nullptr);

    // Whether an article shows as one document rather than a native column.
    static bool articleBodyIsHTML(const MpArticle& article) {
        return MpArticleHTML::articleBodyIsHTML(article);
    }

    MpArticleState* state() const { return m_state; }
    enum class Page { loading, failed, article };
    Page page() const;
    QLabel* titleLabel() const { return m_title; }
    QPushButton* accountButton() const { return m_account; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* likeButton() const { return m_like; }
    QPushButton* commentsButton() const { return m_comments; }
    QLabel* viewsLabel() const { return m_views; }
    QString commentsText() const;
    // The article's view: the document, or the native column's body.
    QWidget* documentView() const { return m_documentView; }
    MpArticleBodyView* bodyView() const { return m_body; }
    QDialog* accountSheet() const { return m_accountSheet; }
    QDialog* commentPanel() const { return m_commentPanel; }

    void openAccount();
    void openComments();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderBar();
    void showArticle(const MpArticle& article);
    QWidget* makeNativeColumn(const MpArticle& article);
    QCoro::Task<> fillBody(MpArticle article, QPointer<QWidget> column);
    QWidget* makeBar();

    OfficialAccountsStore& m_store;
    WebViews* m_web = nullptr;
    MpArticleState* m_state = nullptr;
    bool m_started = false;
    QLabel* m_title = nullptr;
    QPushButton* m_account = nullptr;
    QPushButton* m_close = nullptr;
    QStackedWidget* m_pages = nullptr;
    QStackedWidget* m_articleHost = nullptr;
    QWidget* m_articlePage = nullptr;
    QPushButton* m_like = nullptr;
    QLabel* m_views = nullptr;
    QPushButton* m_comments = nullptr;
    QLabel* m_commentsText = nullptr;
    ArticleDocumentView* m_document = nullptr;
    QWidget* m_documentView = nullptr;
    QScrollArea* m_native = nullptr;
    MpArticleBodyView* m_body = nullptr;
    std::optional<MpArticle> m_shownBody; // what the article view was built from
    QPointer<QDialog> m_accountSheet;
    QPointer<QDialog> m_commentPanel;
};

} // namespace kivo
