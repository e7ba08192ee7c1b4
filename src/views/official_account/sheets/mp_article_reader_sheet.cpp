/*
 * Shows one article in a dialog whose pages are stacked: a spinner while loading, a failure label,
 * and the article page. The article page holds a body host above a bar with the like button, the
 * read count and the comments button. The MpArticleState that the store makes drives everything:
 * articleChanged and loadingChanged call render, which picks the page and passes the article to
 * showArticle, and commentCountChanged refreshes only the bar. The fetch starts on the first
 * non-spontaneous show, not in the constructor. An HTML body goes into one web document that is
 * made once and then reused; any other body gets a new native scroll column, whose body fillBody
 * builds, on the thread pool when it is long.
 */
#include "views/official_account/sheets/mp_article_reader_sheet.h"

#include "config/app_config.h"
#include "models/official_accounts/mp_article_body_plan.h"
#include "platform/web_engine_start.h"
#include "services/store/official_accounts/mp_article_state.h"
#include "services/store/official_accounts_store.h"
#include "views/common/avatar_view.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/common/web_views.h"
#include "views/official_account/mp_article_body_view.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"
#include "views/official_account/sheets/mp_account_detail_sheet.h"
#include "views/official_account/sheets/mp_article_comment_panel.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace kivo {

namespace {

namespace StyleReader = OfficialAccountStyle::Reader;
namespace W = OfficialAccountWidgets;

// What the article's view is built from: a like or a count changes nothing
// of it.
MpArticle bodyFields(MpArticle article) {
    // The counts and the like flag are zeroed so that showArticle's equality check ignores them:
    // two snapshots that differ only in likeCount, say 3 and 4, compare equal here, and the view
    // is not rebuilt.
    article.viewCount = 0;
    article.likeCount = 0;
    article.commentCount = 0;
    article.liked = false;
    return article;
}

} // namespace

// Builds the whole widget tree and wires the state's signals, but fetches nothing; the closing
// render shows at once whatever the state already holds.
MpArticleReaderSheet::MpArticleReaderSheet(OfficialAccountsStore& store, qint64 articleId,
                                           std::optional<MpArticle> seed, WebViews* web,
                                           QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_web(web)
    , m_state(store.makeArticle(articleId, std::move(seed), this)) {
    setWindowTitle(QStringLiteral("公众号文章"));
    setMinimumSize(OfficialAccountStyle::Hub::kReaderMinW, OfficialAccountStyle::Hub::kReaderMinH);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    W::SheetHeader header = W::sheetHeader(QStringLiteral("公众号文章"), this);
    m_title = header.title;
    m_close = header.close;
    m_account = W::textButton(QStringLiteral("查看公众号"), OfficialAccountStyle::Text::kBody,
                              QFont::Normal, Theme::primary(), header.row);
    // The cast assumes the header row's layout is a QHBoxLayout; index 1 puts the account button
    // right after the row's first item.
    static_cast<QHBoxLayout*>(header.row->layout())->insertWidget(1, m_account);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_account, &QPushButton::clicked, this, &MpArticleReaderSheet::openAccount);
    root->addWidget(header.row);
    root->addWidget(W::divider(this));

    m_pages = new QStackedWidget(this);
    auto* loading = new QWidget(m_pages);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(
        new BusySpinner(OfficialAccountStyle::Hub::kLargeSpinner, Theme::textSecondary(), loading),
        0, Qt::AlignCenter);
    auto* failed = new QWidget(m_pages);
    auto* failedLayout = new QVBoxLayout(failed);
    failedLayout->addWidget(makePlainLabel(QStringLiteral("加载失败"),
                                           OfficialAccountStyle::Text::kBody, FontSizeUnit::pixel,
                                           QFont::Normal, Theme::textSecondary(), failed),
                            0, Qt::AlignCenter);
    m_articlePage = new QWidget(m_pages);
    auto* articleLayout = new QVBoxLayout(m_articlePage);
    articleLayout->setContentsMargins(0, 0, 0, 0);
    articleLayout->setSpacing(0);
    // Holds the web document's widget, the native scroll area, or both; showArticle picks the
    // visible one with setCurrentWidget.
    m_articleHost = new QStackedWidget(m_articlePage);
    articleLayout->addWidget(m_articleHost, 1);
    articleLayout->addWidget(W::divider(m_articlePage));
    // makeBar parents its widgets to m_articlePage, so it can only run after that page exists.
    articleLayout->addWidget(makeBar());
    // The pages are added in the order of the Page enum (loading 0, failed 1, article 2), because
    // page() and render cast between index and enum directly; any other order would show the wrong
    // page.
    m_pages->addWidget(loading);
    m_pages->addWidget(failed);
    m_pages->addWidget(m_articlePage);
    root->addWidget(m_pages, 1);

    // The page choice depends on both the article and the loading flag, so either change
    // re-renders everything; a comment count change only touches the bar.
    connect(m_state, &MpArticleState::articleChanged, this, &MpArticleReaderSheet::render);
    connect(m_state, &MpArticleState::loadingChanged, this, &MpArticleReaderSheet::render);
    connect(m_state, &MpArticleState::commentCountChanged, this, &MpArticleReaderSheet::renderBar);
    render();
}

void MpArticleReaderSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Fetched once per presentation.
    if (event->spontaneous() || m_started) return;
    // m_started is never reset, so hiding and reopening the same sheet does not fetch again.
    m_started = true;
    // The task is not awaited; its outcome reaches the view only through the state's signals
    // connected in the constructor.
    [[maybe_unused]] auto task = m_state->load();
}

MpArticleReaderSheet::Page MpArticleReaderSheet::page() const {
    // Valid only because the stack's pages follow the Page enum's order.
    return Page(m_pages->currentIndex());
}

QString MpArticleReaderSheet::commentsText() const {
    // Returns the label text that renderBar sets, for example "评论 3".
    return m_commentsText->text();
}

// Builds the bar: the like button and read-count label on the left, a stretch, then the comments
// button on the right; every text stays empty until renderBar fills it.
QWidget* MpArticleReaderSheet::makeBar() {
    auto* bar = new QWidget(m_articlePage);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(StyleReader::kBarPadH, StyleReader::kBarPadV, StyleReader::kBarPadH,
                            StyleReader::kBarPadV);
    row->setSpacing(StyleReader::kBarSpacing);
    m_like = new QPushButton(bar);
    m_like->setFlat(true);
    m_like->setAutoDefault(false);
    m_like->setCursor(Qt::PointingHandCursor);
    m_like->setIconSize(QSize(StyleReader::kBarSymbol, StyleReader::kBarSymbol));
    // The lambda changes no widget; the new like state and count reach the bar through the state's
    // signals.
    connect(m_like, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = m_state->toggleLike(); });
    m_views = makePlainLabel(QString(), StyleReader::kViewsSize, FontSizeUnit::pixel, QFont::Normal,
                             Theme::textTertiary(), bar);

    m_comments = new QPushButton(bar);
    m_comments->setCursor(Qt::PointingHandCursor);
    m_comments->setAutoDefault(false);
    m_comments->setToolTip(QStringLiteral("打开评论面板"));
    m_comments->setAccessibleName(QStringLiteral("打开评论面板"));
    m_comments->setObjectName(QStringLiteral("mpCommentsButton"));
    QColor fill = Theme::primary();
    // Primary colour at kCommentsFill opacity; the HexArgb name keeps the alpha in the style
    // sheet.
    fill.setAlphaF(float(StyleReader::kCommentsFill));
    m_comments->setStyleSheet(QStringLiteral("#mpCommentsButton { background: %1; border: none; "
                                             "border-radius: %2px; }")
                                  .arg(fill.name(QColor::HexArgb))
                                  .arg(int(StyleReader::kCommentsRadius)));
    // A layout inside a push button does not change the button's own size hint, which is why
    // renderBar sets the button's size from this layout.
    auto* inner = new QHBoxLayout(m_comments);
    inner->setContentsMargins(StyleReader::kCommentsPadH, StyleReader::kCommentsPadV,
                              StyleReader::kCommentsPadH, StyleReader::kCommentsPadV);
    inner->setSpacing(StyleReader::kCommentsSpacing);
    auto* bubble = new QLabel(m_comments);
    bubble->setPixmap(SymbolIcon::pixmap(QStringLiteral("bubble.left"), StyleReader::kCommentsSize,
                                         Theme::primary(), devicePixelRatioF()));
    m_commentsText = makePlainLabel(QString(), StyleReader::kCommentsSize, FontSizeUnit::pixel,
                                    QFont::Medium, Theme::primary(), m_comments);
    auto* chevron = new QLabel(m_comments);
    chevron->setPixmap(SymbolIcon::pixmap(QStringLiteral("chevron.right"),
                                          StyleReader::kChevronSize, Theme::primary(),
                                          devicePixelRatioF()));
    for (QWidget* part : {static_cast<QWidget*>(bubble), static_cast<QWidget*>(m_commentsText),
                          static_cast<QWidget*>(chevron)}) {
        // Clicks on the icon, the text or the chevron pass through to the button, so the whole
        // pill emits clicked.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(part);
    }
    connect(m_comments, &QPushButton::clicked, this, &MpArticleReaderSheet::openComments);

    row->addWidget(m_like);
    row->addWidget(m_views);
    row->addStretch(1);
    row->addWidget(m_comments);
    return bar;
}

// The title falls back to "公众号文章" when there is no article or no mpName, and the account button
// shows only when mpId is known.
void MpArticleReaderSheet::render() {
    const std::optional<MpArticle>& article = m_state->article();
    m_title->setText(article && article->mpName ? *article->mpName : QStringLiteral("公众号文章"));
    m_account->setVisible(article && article->mpId.has_value());
    if (!article) {
        // Without an article: the spinner while the state is loading, the failure page once it is
        // not.
        m_pages->setCurrentIndex(int(m_state->loading() ? Page::loading : Page::failed));
        return;
    }
    m_pages->setCurrentIndex(int(Page::article));
    // showArticle rebuilds the body only when its fields changed; the bar is refreshed every time.
    showArticle(*article);
    renderBar();
}

void MpArticleReaderSheet::renderBar() {
    const std::optional<MpArticle>& article = m_state->article();
    // Without an article the bar's page is not shown, so there is nothing to update.
    if (!article) return;
    const QColor colour = article->liked ? Theme::primary() : Theme::textSecondary();
    m_like->setIcon(QIcon(SymbolIcon::pixmap(
        article->liked ? QStringLiteral("hand.thumbsup.fill") : QStringLiteral("hand.thumbsup"),
        StyleReader::kBarSymbol, colour, devicePixelRatioF())));
    m_like->setText(QString::number(article->likeCount));
    m_like->setToolTip(article->liked ? QStringLiteral("取消点赞") : QStringLiteral("点赞"));
    m_like->setAccessibleName(m_like->toolTip());
    m_like->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; padding: 2px; }")
                              .arg(colour.name()));
    // For example viewCount 1200 gives "1200 阅读".
    m_views->setText(QString::number(article->viewCount) + QStringLiteral(" 阅读"));
    m_commentsText->setText(QStringLiteral("评论 ") +
                            QString::number(m_state->shownCommentCount()));
    // A push button sizes itself by its own text, not by the row it holds:
    // the row's size is set by hand each time the count changes.
    m_comments->setFixedSize(m_comments->layout()->sizeHint());
}

void MpArticleReaderSheet::showArticle(const MpArticle& article) {
    // Only a change of what the view shows builds it again; a like does not.
    const MpArticle fields = bodyFields(article);
    // Equal body fields leave the current view as it is, so its scroll position and loaded content
    // stay.
    if (m_shownBody && *m_shownBody == fields) return;
    m_shownBody = fields;
    // Where the web engine cannot start, the native column says so in its place.
    // So does the column's body where the engine's module could not be loaded.
    if (articleBodyIsHTML(article) && !WebEngineStart::problem()) {
        // The document is made lazily and only once; if makeArticleDocument returns null, the next
        // rebuild tries again, because m_document stays null.
        if (!m_document && m_web) {
            m_document = m_web->makeArticleDocument(m_articleHost);
            if (m_document) {
                m_documentView = m_document->widget();
                m_articleHost->addWidget(m_documentView);
            }
        }
        if (m_document) {
            m_articleHost->setCurrentWidget(m_documentView);
            // The one document is reused and given each new article in turn.
            m_document->setArticle(article);
            return;
        }
    }
    // Any earlier native column is removed and deleted later, and m_body is cleared because it
    // lived inside that column; fillBody sets it again for the new one.
    if (m_native) {
        m_articleHost->removeWidget(m_native);
        m_native->deleteLater();
        m_body = nullptr;
    }
    m_native = new QScrollArea(m_articleHost);
    // With a resizable widget and no horizontal scroll bar, the column follows the viewport's
    // width, so its text wraps rather than scrolling sideways.
    m_native->setWidgetResizable(true);
    m_native->setFrameShape(QFrame::NoFrame);
    m_native->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_native->setWidget(makeNativeColumn(article));
    m_articleHost->addWidget(m_native);
    m_articleHost->setCurrentWidget(m_native);
}

QWidget* MpArticleReaderSheet::makeNativeColumn(const MpArticle& article) {
    // The column has no parent until the scroll area's setWidget takes it.
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(StyleReader::kColumnPad, StyleReader::kColumnPad,
                               StyleReader::kColumnPad, StyleReader::kColumnPad);
    layout->setSpacing(StyleReader::kColumnSpacing);
    QLabel* title = makePlainLabel(article.title, StyleReader::kTitleSize, FontSizeUnit::pixel,
                                   QFont::Bold, Theme::text(), column);
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(title);
    auto* account = new QHBoxLayout;
    account->setSpacing(StyleReader::kAccountSpacing);
    // An avatar that cannot be resolved is given an empty URL; the name and time below fall back
    // to empty text.
    account->addWidget(new AvatarView(
        AppConfig::resolveResourceURL(article.mpAvatar).value_or(QUrl()),
        StyleReader::kAccountAvatar, StyleReader::kAccountAvatarRadius, QString(), column));
    account->addWidget(makePlainLabel(article.mpName.value_or(QString()),
                                      StyleReader::kAccountNameSize, FontSizeUnit::pixel,
                                      QFont::Normal, Theme::textSecondary(), column));
    account->addWidget(makePlainLabel(article.createTime.value_or(QString()),
                                      StyleReader::kAccountTimeSize, FontSizeUnit::pixel,
                                      QFont::Normal, Theme::textTertiary(), column));
    account->addStretch(1);
    layout->addLayout(account);
    // Articles marked needFollow get an orange banner under the account row.
    if (article.needFollow) {
        auto* lock = new QWidget(column);
        lock->setObjectName(QStringLiteral("mpLock"));
        lock->setAttribute(Qt::WA_StyledBackground);
        lock->setStyleSheet(
            QStringLiteral("#mpLock { background: %1; border-radius: %2px; }")
                .arg(OfficialAccountStyle::orangeAt(StyleReader::kLockFill).name(QColor::HexArgb))
                .arg(int(StyleReader::kLockRadius)));
        auto* row = new QHBoxLayout(lock);
        row->setContentsMargins(StyleReader::kLockPad, StyleReader::kLockPad, StyleReader::kLockPad,
                                StyleReader::kLockPad);
        auto* symbol = new QLabel(lock);
        symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("lock.fill"), StyleReader::kLockSize,
                                             OfficialAccountStyle::kLockOrange,
                                             devicePixelRatioF()));
        row->addWidget(symbol);
        row->addWidget(makePlainLabel(QStringLiteral("关注后可查看全文"), StyleReader::kLockSize,
                                      FontSizeUnit::pixel, QFont::Normal,
                                      OfficialAccountStyle::kLockOrange, lock),
                       1);
        layout->addWidget(lock);
    }
    // fillBody inserts the body at count() − 1, just before this trailing stretch, so the stretch
    // must be the column's last item.
    layout->addStretch(1);
    // The column is passed as a QPointer because a later showArticle may delete it before a long
    // body is ready. A short body takes no await, so it is already inserted when this function
    // returns.
    [[maybe_unused]] auto task = fillBody(article, QPointer<QWidget>(column));
    return column;
}

// Takes the article by value, so the copy lives on across the await. For example, content of 8000
// characters plus a 100-character summary gives a length of 8100, which is compared with
// kLongArticle.
QCoro::Task<> MpArticleReaderSheet::fillBody(MpArticle article, QPointer<QWidget> column) {
    QPointer<MpArticleReaderSheet> self(this);
    MpArticleBodyPlan plan;
    const qsizetype length =
        article.content.value_or(QString()).size() + article.summary.value_or(QString()).size();
    // A long body is taken apart on the thread pool.
    if (length > StyleReader::kLongArticle) {
        // Awaited from a named future: a temporary one is freed twice.
        QFuture<MpArticleBodyPlan> job =
            QtConcurrent::run([article] { return MpArticleBodyPlan::of(article); });
        plan = co_await job;
    } else {
        plan = MpArticleBodyPlan::of(article);
    }
    // By the time the plan is ready the dialog may be gone, or showArticle may have replaced this
    // column; either case ends here without touching widgets.
    if (!self || !column) co_return;
    // The cast relies on the QVBoxLayout that makeNativeColumn set on the column.
    auto* layout = static_cast<QVBoxLayout*>(column->layout());
    self->m_body =
        new MpArticleBodyView(plan, StyleReader::kInitialHTMLHeight, self->m_web, column);
    // Before the stretch that ends the column.
    layout->insertWidget(layout->count() - 1, self->m_body);
}

void MpArticleReaderSheet::openAccount() {
    const std::optional<MpAccount> account = m_state->publisher();
    // Does nothing when the state knows no publisher, or when an account sheet is still open; the
    // QPointer turns null once that sheet is deleted.
    if (!account || m_accountSheet) return;
    QPointer<MpArticleReaderSheet> self(this);
    // An article chosen there only closes that sheet; the reader keeps its own.
    auto* sheet = new MpAccountDetailSheet(
        m_store, *account,
        [self](const MpArticle&) {
            // The self pointer guards against the reader being gone before the callback runs.
            if (self && self->m_accountSheet) self->m_accountSheet->reject();
        },
        nullptr, m_web, this);
    sheet->setMinimumSize(OfficialAccountStyle::Detail::kFromReaderMinW,
                          OfficialAccountStyle::Detail::kFromReaderMinH);
    m_accountSheet = sheet;
    sheet->setWindowModality(Qt::WindowModal);
    // Deleting the sheet on finished nulls m_accountSheet, so the account button can open a new
    // sheet next time.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    // open() shows the sheet window-modal and returns at once, so this function does not block.
    sheet->open();
}

void MpArticleReaderSheet::openComments() {
    // At most one comment panel at a time; m_commentPanel nulls itself after the panel is deleted
    // on finished.
    if (m_commentPanel) return;
    // The panel gets this sheet's state, the same object whose commentCountChanged refreshes the
    // bar's count.
    auto* panel = new MpArticleCommentPanel(m_store, m_state->articleId(), m_state, this);
    m_commentPanel = panel;
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QDialog::finished, panel, &QObject::deleteLater);
    panel->open();
}

} // namespace kivo
