/*
 * Builds the channels tab: a header row, then a stacked area whose page 0 is the grid with its
 * load-more footer and page 1 the empty state. Every user action is passed to FeedStore, and the
 * task values it returns are discarded. render re-reads loading, paging and feed kind from the
 * store whenever it signals a change. The grid's signals open the player sheet, toggle likes and
 * record one view per entered card. At most one sheet is open at a time, held by a QPointer that
 * clears when the sheet deletes itself.
 */
#include "views/channels/channels_view.h"

#include "services/store/feed_store.h"
#include "views/channels/channel_grid_view.h"
#include "views/channels/channels_style.h"
#include "views/channels/sheets/channel_notify_sheet.h"
#include "views/channels/sheets/channel_player_sheet.h"
#include "views/channels/sheets/channel_publish_sheet.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/segmented_control.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/official_account/official_account_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {
namespace F = ChannelsStyle::Feed;
namespace W = OfficialAccountWidgets;
} // namespace

ChannelsView::ChannelsView(FeedStore& feeds, QWidget* parent)
    : QWidget(parent)
    , m_feeds(feeds) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::bg());
    setPalette(palette);
    // The default factory builds the real player sheet; setPlayerFactory replaces it for
    // openPlayer.
    m_playerFactory = [](FeedStore& store, const ChannelVideo& video, QWidget* parent) {
        return new ChannelPlayerSheet(store, video, parent);
    };

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(makeHeader());
    root->addWidget(W::divider(this));

    m_content = new QStackedWidget(this);
    auto* feedPage = new QWidget(m_content);
    auto* feedColumn = new QVBoxLayout(feedPage);
    feedColumn->setContentsMargins(0, 0, 0, 0);
    feedColumn->setSpacing(0);
    m_grid = new ChannelGridView(feedPage);
    // The grid shares the store's channel list model, so its rows follow the store directly.
    m_grid->setModel(m_feeds.channels());
    feedColumn->addWidget(m_grid, 1);
    m_loadMore = W::textButton(QStringLiteral("加载更多"), F::kFooterText, QFont::Normal,
                               Theme::primary(), feedPage);
    connect(m_loadMore, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = m_feeds.loadMoreChannels(); });
    feedColumn->addWidget(m_loadMore, 0, Qt::AlignHCenter);
    feedColumn->addSpacing(F::kFooterBottom);
    m_content->addWidget(feedPage);
    // Added second, so it is index 1, the index that showsEmptyState and render rely on.
    m_content->addWidget(makeEmptyState());
    root->addWidget(m_content, 1);

    connect(m_grid, &ChannelGridView::playRequested, this, &ChannelsView::openPlayer);
    connect(m_grid, &ChannelGridView::likeRequested, this, [this](const ChannelVideo& video) {
        [[maybe_unused]] auto task = m_feeds.toggleChannelLike(video);
    });
    connect(m_grid, &ChannelGridView::cardsEntered, this, [this](const QList<qint64>& ids) {
        // Each entered id is recorded separately, in the order the grid reported them.
        for (const qint64 id : ids)
            [[maybe_unused]] auto task = m_feeds.recordChannelView(id);
    });
    connect(&m_feeds, &FeedStore::channelsLoadingChanged, this, &ChannelsView::render);
    connect(&m_feeds, &FeedStore::channelsHasMoreChanged, this, &ChannelsView::render);
    connect(&m_feeds, &FeedStore::channelsFeedTypeChanged, this, &ChannelsView::render);
    // Model resets and inserted rows re-render, so the empty state switches as rows arrive.
    connect(m_feeds.channels(), &QAbstractItemModel::modelReset, this, &ChannelsView::render);
    connect(m_feeds.channels(), &QAbstractItemModel::rowsInserted, this, &ChannelsView::render);
    // Sets the spinner, page and footer from the store's state before any signal arrives.
    render();
}

QWidget* ChannelsView::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(F::kHeaderPad, F::kHeaderPad, F::kHeaderPad, F::kHeaderPad);
    row->setSpacing(F::kHeaderSpacing);
    row->addWidget(makePlainLabel(QStringLiteral("视频号"), F::kTitleSize, FontSizeUnit::pixel,
                                  QFont::Bold, Theme::text(), header));
    m_feedControl = new SegmentedControl(
        {QStringLiteral("推荐"), QStringLiteral("关注"), QStringLiteral("朋友")}, header);
    m_feedControl->setFixedWidth(F::kSegmentWidth);
    m_feedControl->setAccessibleName(QStringLiteral("视频类型"));
    // The control starts at the feed the store holds, so that it never names
    // one feed while the grid shows another.
    m_feedControl->setCurrentIndex(m_feeds.channelsFeedType());
    // Connected after the initial index is set, so building the header does not ask the store to
    // switch feeds.
    connect(m_feedControl, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { [[maybe_unused]] auto task = m_feeds.setChannelsFeedType(index); });
    row->addWidget(m_feedControl);
    row->addStretch(1);
    m_notify = W::symbolButton(QStringLiteral("bell"), F::kButtonSymbol, Theme::text(),
                               QStringLiteral("通知中心"), header);
    connect(m_notify, &QPushButton::clicked, this, &ChannelsView::openNotify);
    row->addWidget(m_notify);
    m_publish = W::symbolButton(QStringLiteral("plus.circle"), F::kButtonSymbol, Theme::text(),
                                QStringLiteral("发布视频"), header);
    connect(m_publish, &QPushButton::clicked, this, &ChannelsView::openPublish);
    row->addWidget(m_publish);
    m_spinner = new BusySpinner(F::kSmallSpinner, Theme::textSecondary(), header);
    row->addWidget(m_spinner);
    m_refresh = W::symbolButton(QStringLiteral("arrow.clockwise"), F::kButtonSymbol, Theme::text(),
                                QStringLiteral("刷新"), header);
    // The refresh button and the empty state's reload both call refreshChannels(true, true), while
    // entering the tab passes false as the second argument.
    connect(m_refresh, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = m_feeds.refreshChannels(true, true); });
    row->addWidget(m_refresh);
    return header;
}

QWidget* ChannelsView::makeEmptyState() {
    auto* page = new QWidget(m_content);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(F::kEmptySpacing);
    column->addStretch(1);
    auto* symbol = new QLabel(page);
    symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("play.rectangle"), F::kEmptySymbol,
                                         Theme::textTertiary(), devicePixelRatioF()));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(makePlainLabel(QStringLiteral("暂无视频"), F::kEmptyText, FontSizeUnit::pixel,
                                     QFont::Normal, Theme::textSecondary(), page),
                      0, Qt::AlignHCenter);
    m_reload = new QPushButton(QStringLiteral("重新加载"), page);
    m_reload->setAutoDefault(false);
    m_reload->setAccessibleName(QStringLiteral("重新加载"));
    connect(m_reload, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = m_feeds.refreshChannels(true, true); });
    column->addWidget(m_reload, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

bool ChannelsView::showsEmptyState() const {
    return m_content->currentIndex() == 1;
}

void ChannelsView::render() {
    const bool loading = m_feeds.channelsLoading();
    m_spinner->setVisible(loading);
    // The empty page shows only when the list is empty and nothing is loading; an empty list
    // during a load keeps the grid page with the spinner on.
    m_content->setCurrentIndex(m_feeds.channels()->isEmpty() && !loading ? 1 : 0);
    // The footer is shown while the store reports more pages and is disabled during a load, with
    // its text switched to the loading label.
    m_loadMore->setVisible(m_feeds.channelsHasMore());
    m_loadMore->setEnabled(!loading);
    const QString footer = loading ? QStringLiteral("加载中…") : QStringLiteral("加载更多");
    m_loadMore->setText(footer);
    m_loadMore->setAccessibleName(footer);
    if (m_feedControl->currentIndex() != m_feeds.channelsFeedType()) {
        // Signals are blocked so that syncing the control to the store does not echo back as a
        // setChannelsFeedType call.
        const QSignalBlocker quiet(m_feedControl);
        m_feedControl->setCurrentIndex(m_feeds.channelsFeedType());
    }
}

void ChannelsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only an entry to the tab refreshes, not the window's restoring.
    if (event->spontaneous()) return;
    [[maybe_unused]] auto task = m_feeds.refreshChannels(true, false);
}

void ChannelsView::present(QDialog* sheet) {
    m_sheet = sheet;
    // Window-modal, so the rest of this window takes no input while the sheet is up.
    sheet->setWindowModality(Qt::WindowModal);
    // The sheet deletes itself once finished, which nulls m_sheet and lets the next open go
    // through.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->open();
}

void ChannelsView::openPlayer(const ChannelVideo& video) {
    // A request made while any sheet is up is dropped, not queued.
    if (m_sheet) return;
    present(m_playerFactory(m_feeds, video, this));
}

void ChannelsView::openPublish() {
    if (m_sheet) return;
    present(new ChannelPublishSheet(m_feeds, this));
}

void ChannelsView::openNotify() {
    if (m_sheet) return;
    present(new ChannelNotifySheet(m_feeds, this));
}

} // namespace kivo
