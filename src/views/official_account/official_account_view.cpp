/*
 * Builds the official-accounts tab as a header row over a stacked content area and keeps the two
 * in step with the store. The store's loading and tab signals, and a reset of any of the three
 * list models, all call render. render picks one stacked page from the loading flag, the chosen
 * tab and whether that tab's list is empty. The pages are added in the order of the Content enum,
 * so a page index and a Content value convert straight into each other. Clicks on cards and rows
 * open dialogs through present, which keeps at most one sheet up, and a sheet that leads to
 * another goes through handOver.
 */
#include "views/official_account/official_account_view.h"

#include "views/common/busy_spinner.h"
#include "views/common/card_grid_view.h"
#include "views/common/plain_label.h"
#include "views/common/segmented_control.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/official_account/delegates/mp_account_card_delegate.h"
#include "views/official_account/delegates/mp_article_row_delegate.h"
#include "views/official_account/mp_row_list_view.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"
#include "views/official_account/sheets/mp_account_detail_sheet.h"
#include "views/official_account/sheets/mp_article_reader_sheet.h"
#include "views/official_account/sheets/mp_scan_follow_sheet.h"
#include "views/official_account/sheets/mp_session_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kivo {

namespace {
namespace StyleHub = OfficialAccountStyle::Hub;
namespace W = OfficialAccountWidgets;
} // namespace

OfficialAccountView::OfficialAccountView(OfficialAccountsStore& store, WebViews* web,
                                         QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_web(web) {
    // A hub shown afresh starts on the first segment with nothing loaded.
    m_store.resetHub();
    // The Window colour is painted behind the children only when autoFillBackground is on.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::bg());
    setPalette(palette);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(makeHeader());
    root->addWidget(W::divider(this));

    // Created before makeGrid and makeEmptyState run, because both of them parent their pages to
    // it.
    m_content = new QStackedWidget(this);
    auto* spinnerPage = new QWidget(m_content);
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(
        new BusySpinner(StyleHub::kLargeSpinner, Theme::textSecondary(), spinnerPage), 0,
        Qt::AlignCenter);
    m_discover = makeGrid(m_store.recommended());
    m_discover->setAccessibleName(QStringLiteral("推荐公众号"));
    m_followed = makeGrid(m_store.followed());
    m_followed->setAccessibleName(QStringLiteral("已关注公众号"));
    m_articles = new MpRowListView(m_content);
    m_articles->setAccessibleName(QStringLiteral("文章"));
    // Parented to the list, so the delegate is destroyed along with it.
    m_articles->setRowDelegate(new MpArticleRowDelegate(m_articles));
    m_articles->setModel(m_store.articles());
    // Each row carries its whole MpArticle under ArticleRole. openArticle ignores the click while
    // another sheet is up.
    connect(m_articles, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        openArticle(index.data(MpArticleListModel::ArticleRole).value<MpArticle>());
    });
    // Page order must match the Content enum: largeSpinner 0, discoverGrid 1, followedGrid 2,
    // followedEmpty 3, articleList 4, articlesEmpty 5.
    m_content->addWidget(spinnerPage);
    m_content->addWidget(m_discover);
    m_content->addWidget(m_followed);
    m_content->addWidget(makeEmptyState(QStringLiteral("还没有关注公众号"),
                                        QStringLiteral("person.crop.rectangle")));
    m_content->addWidget(m_articles);
    m_content->addWidget(makeEmptyState(QStringLiteral("暂无文章"), QStringLiteral("doc.text")));
    root->addWidget(m_content, 1);

    connect(&m_store, &OfficialAccountsStore::hubLoadingChanged, this,
            &OfficialAccountView::render);
    connect(&m_store, &OfficialAccountsStore::hubTabChanged, this, &OfficialAccountView::render);
    // Each model is cast to the common base so that the braced list deduces a single element type.
    for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(m_store.recommended()),
                                      static_cast<QAbstractItemModel*>(m_store.followed()),
                                      static_cast<QAbstractItemModel*>(m_store.articles())})
        connect(model, &QAbstractItemModel::modelReset, this, &OfficialAccountView::render);
    // Only the viewport of the page now shown repaints. The spinner and empty-state pages are not
    // item views, so they fail the qobject_cast and are left alone.
    connect(&RemotePictureLoader::shared(), &RemotePictureLoader::picturesArrived, this, [this] {
        if (QWidget* shown = m_content->currentWidget())
            if (auto* view = qobject_cast<QAbstractItemView*>(shown)) view->viewport()->update();
    });
    // Picks the first page before any load has run, from the state resetHub left behind.
    render();
}

QWidget* OfficialAccountView::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(StyleHub::kHeaderPad, StyleHub::kHeaderPad, StyleHub::kHeaderPad,
                            StyleHub::kHeaderPad);
    row->setSpacing(StyleHub::kHeaderSpacing);
    row->addWidget(makePlainLabel(QStringLiteral("公众号"), StyleHub::kTitleSize,
                                  FontSizeUnit::pixel, QFont::Bold, Theme::text(), header));
    QStringList titles;
    // The titles must follow HubTab order. The chosen segment index is cast straight back with
    // HubTab(index), and render turns the tab into an index the same way.
    for (HubTab tab : {HubTab::discover, HubTab::followed, HubTab::articles})
        titles.append(OfficialAccountsStore::hubTabTitle(tab));
    m_segments = new SegmentedControl(titles, header);
    m_segments->setFixedWidth(StyleHub::kSegmentWidth);
    m_segments->setAccessibleName(QStringLiteral("公众号列表"));
    connect(m_segments, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { m_store.setHubTab(HubTab(index)); });
    row->addWidget(m_segments);
    row->addStretch(1);

    m_scan = W::textButton(QStringLiteral("扫码关注"), OfficialAccountStyle::Text::kBody,
                           QFont::Normal, Theme::text(), header);
    m_scan->setIcon(
        QIcon(SymbolIcon::pixmap(QStringLiteral("qrcode.viewfinder"), StyleHub::kButtonSymbol,
                                 Theme::text(), devicePixelRatioF())));
    m_scan->setToolTip(QStringLiteral("粘贴公众号二维码内容关注"));
    connect(m_scan, &QPushButton::clicked, this, &OfficialAccountView::openScan);
    row->addWidget(m_scan);
    m_smallSpinner = new BusySpinner(StyleHub::kSmallSpinner, Theme::textSecondary(), header);
    row->addWidget(m_smallSpinner);
    // Not disabled while loading: another load simply starts.
    m_refresh = W::symbolButton(QStringLiteral("arrow.clockwise"), StyleHub::kButtonSymbol,
                                Theme::text(), QStringLiteral("刷新"), header);
    // The value reload returns is dropped, and the view follows the load only through the store's
    // signals.
    connect(m_refresh, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = m_store.reload(); });
    row->addWidget(m_refresh);
    return header;
}

// Builds a page with the symbol and title centred near the top; the trailing stretch holds them
// there instead of letting them sit mid-page.
QWidget* OfficialAccountView::makeEmptyState(const QString& title, const QString& symbol) {
    auto* page = new QWidget(m_content);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(StyleHub::kEmptySpacing);
    column->addSpacing(StyleHub::kEmptyTop);
    auto* icon = new QLabel(page);
    icon->setPixmap(SymbolIcon::pixmap(symbol, StyleHub::kEmptySymbol, Theme::textTertiary(),
                                       devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(makePlainLabel(title, StyleHub::kEmptyTitle, FontSizeUnit::pixel,
                                     QFont::Normal, Theme::textSecondary(), page),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

CardGridView* OfficialAccountView::makeGrid(MpAccountListModel* model) {
    namespace C = OfficialAccountStyle::Card;
    // The card height is fixed from this view's font when the grid is built.
    auto* grid =
        new CardGridView(C::kMinColumn, C::kColumnSpacing, C::kRowSpacing, C::kGridPad, m_content);
    grid->setItemDelegate(new MpAccountCardDelegate(grid));
    grid->setCardHeight(MpAccountCardDelegate::cardHeight(font()));
    grid->setModel(model);
    // Clicking a card opens the account's profile from its AccountRole value.
    connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        openAccount(index.data(MpAccountListModel::AccountRole).value<MpAccount>());
    });
    return grid;
}

void OfficialAccountView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show loads. Later shows keep what is already there, and the refresh button
    // reloads on demand.
    if (m_loadedOnce) return;
    m_loadedOnce = true;
    [[maybe_unused]] auto task = m_store.reload();
}

OfficialAccountView::Content OfficialAccountView::content() const {
    // This cast is valid only because the pages were added in Content order.
    return Content(m_content->currentIndex());
}

void OfficialAccountView::render() {
    const bool loading = m_store.hubLoading();
    m_smallSpinner->setVisible(loading);
    m_segments->setCurrentIndex(int(m_store.hubTab()));
    Content shown;
    // The large spinner replaces the content only when hubListsEmpty is true; otherwise the
    // current lists stay on screen with the small header spinner. For example, a load on the
    // followed tab with three followed accounts shows followedGrid and the small spinner.
    if (loading && m_store.hubListsEmpty()) {
        shown = Content::largeSpinner;
    } else {
        switch (m_store.hubTab()) {
        case HubTab::discover:
            // Discover has no empty page, so an empty recommended list shows an empty grid.
            shown = Content::discoverGrid;
            break;
        case HubTab::followed:
            shown = m_store.followed()->isEmpty() ? Content::followedEmpty : Content::followedGrid;
            break;
        case HubTab::articles:
        // A tab value outside the three named ones falls back to the article pages.
        default:
            shown = m_store.articles()->isEmpty() ? Content::articlesEmpty : Content::articleList;
            break;
        }
    }
    m_content->setCurrentIndex(int(shown));
}

void OfficialAccountView::present(QDialog* sheet) {
    // m_sheet is a QPointer, so it turns null by itself once the dialog is deleted after it
    // finishes.
    m_sheet = sheet;
    // Window modality blocks only this window. open() returns at once, and deleteLater frees the
    // dialog however it finishes.
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->open();
}

void OfficialAccountView::handOver(std::function<void()> next) {
    // m_sheet is cleared before reject so that the guard in the open methods already lets `next`
    // through. This holds even if the rejected dialog has not been deleted by the time the timer
    // fires.
    if (m_sheet) {
        QDialog* closing = m_sheet;
        m_sheet = nullptr;
        closing->reject();
    }
    // The delay runs whether or not a sheet was up. The timer is bound to this view, so `next` is
    // dropped if the view is destroyed first.
    QTimer::singleShot(StyleHub::kHandOverMs, this, std::move(next));
}

void OfficialAccountView::openAccount(const MpAccount& account) {
    // A second request while a sheet is up is dropped, not queued.
    if (m_sheet) return;
    // Both callbacks go through handOver, so the profile closes before the reader or the
    // conversation opens.
    auto* sheet = new MpAccountDetailSheet(
        m_store, account,
        [this](const MpArticle& article) { handOver([this, article] { openArticle(article); }); },
        [this](const MpAccount& chosen) { handOver([this, chosen] { openSession(chosen); }); },
        m_web, this);
    present(sheet);
}

void OfficialAccountView::openArticle(const MpArticle& article) {
    if (m_sheet) return;
    // The reader gets the article itself along with its id, so it has the row's data from the
    // start.
    present(new MpArticleReaderSheet(m_store, article.id, article, m_web, this));
}

void OfficialAccountView::openSession(const MpAccount& account) {
    if (m_sheet) return;
    present(new MpSessionSheet(m_store, account, m_web, this));
}

void OfficialAccountView::openScan() {
    if (m_sheet) return;
    present(new MpScanFollowSheet(m_store, this));
}

} // namespace kivo
