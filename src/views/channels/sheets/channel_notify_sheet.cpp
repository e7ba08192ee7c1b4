/*
 * Shows the notice dialog over a ChannelNotifyState that FeedStore makes for it. The header's
 * segmented control sets the state's filter by index, a stacked widget switches between the row
 * list and an empty page, and a footer button asks for the next page. Every loading, has-more,
 * reset and insert signal runs the one render method, which derives the spinner, the page and the
 * footer from the state alone. Construction starts the first reload and then renders once.
 */
#include "views/channels/sheets/channel_notify_sheet.h"

#include "services/store/channels/channel_notify_state.h"
#include "services/store/feed_store.h"
#include "views/channels/channels_style.h"
#include "views/channels/delegates/channel_notify_row_delegate.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/segmented_control.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/official_account/mp_row_list_view.h"
#include "views/official_account/official_account_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {
namespace N = ChannelsStyle::Notify;
namespace W = OfficialAccountWidgets;
} // namespace

ChannelNotifySheet::ChannelNotifySheet(FeedStore& feeds, QWidget* parent)
    : QDialog(parent)
    , m_state(feeds.makeChannelNotify(this)) {
    setWindowTitle(QStringLiteral("通知中心"));
    setMinimumSize(ChannelsStyle::Feed::kNotifyMinW, ChannelsStyle::Feed::kNotifyMinH);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::bg());
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->addWidget(makePlainLabel(QStringLiteral("通知中心"), 13, FontSizeUnit::pixel,
                                  QFont::DemiBold, Theme::text(), header));
    QStringList labels;
    // Labels are listed in filter order, so a segment's index is exactly the filter value that
    // setFilter receives.
    for (int filter = 0; filter < ChannelNotifyState::kFilterCount; ++filter)
        labels << ChannelNotifyState::filterLabel(filter);
    m_filter = new SegmentedControl(labels, header);
    m_filter->setFixedWidth(N::kSegmentWidth);
    m_filter->setAccessibleName(QStringLiteral("通知类型"));
    connect(m_filter, &SegmentedControl::currentIndexChanged, m_state,
            &ChannelNotifyState::setFilter);
    row->addWidget(m_filter);
    row->addStretch(1);
    m_spinner = new BusySpinner(14, Theme::textSecondary(), header);
    row->addWidget(m_spinner);
    m_close = W::textButton(QStringLiteral("关闭"), 13, QFont::Normal, Theme::primary(), header);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(m_close);
    column->addWidget(header);
    column->addWidget(W::divider(this));

    m_content = new QStackedWidget(this);
    m_list = new MpRowListView(m_content);
    m_list->setAccessibleName(QStringLiteral("通知"));
    // The list measures and paints its rows with ChannelNotifyRowDelegate, which is given the list
    // as its view.
    m_list->setRowDelegate(new ChannelNotifyRowDelegate(m_list));
    m_list->setModel(m_state->items());
    // Page 0 is the list and page 1 is the empty state. Both render and showsEmptyState depend on
    // this order.
    m_content->addWidget(m_list);
    auto* empty = new QWidget(m_content);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(N::kEmptySpacing);
    emptyColumn->addStretch(1);
    auto* symbol = new QLabel(empty);
    symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("bell.slash"), N::kEmptySymbol,
                                         Theme::textTertiary(), devicePixelRatioF()));
    emptyColumn->addWidget(symbol, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(makePlainLabel(QStringLiteral("暂无通知"), 13, FontSizeUnit::pixel,
                                          QFont::Normal, Theme::textSecondary(), empty),
                           0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_content->addWidget(empty);
    column->addWidget(m_content, 1);

    m_footer = W::textButton(QStringLiteral("加载更多"), 13, QFont::Normal, Theme::primary(), this);
    m_footer->setContentsMargins(N::kFooterPad, N::kFooterPad, N::kFooterPad, N::kFooterPad);
    connect(m_footer, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = m_state->loadMore(); });
    column->addWidget(m_footer, 0, Qt::AlignHCenter);
    column->addSpacing(N::kFooterPad);

    connect(m_state, &ChannelNotifyState::loadingChanged, this, &ChannelNotifySheet::render);
    connect(m_state, &ChannelNotifyState::hasMoreChanged, this, &ChannelNotifySheet::render);
    // Model resets and inserts re-run render because the choice of the empty page reads the item
    // count.
    connect(m_state->items(), &QAbstractItemModel::modelReset, this, &ChannelNotifySheet::render);
    connect(m_state->items(), &QAbstractItemModel::rowsInserted, this, &ChannelNotifySheet::render);
    // The reload task is not kept. Its results and loading flag reach the sheet only through the
    // connections above.
    [[maybe_unused]] auto loading = m_state->reload();
    render();
}

bool ChannelNotifySheet::showsEmptyState() const {
    return m_content->currentIndex() == 1;
}

void ChannelNotifySheet::render() {
    const bool loading = m_state->loading();
    m_spinner->setVisible(loading);
    // The empty page shows only when there are no items and nothing is loading. For example, an
    // empty list mid-load stays on the list page with the spinner showing.
    m_content->setCurrentIndex(m_state->items()->isEmpty() && !loading ? 1 : 0);
    // Visibility follows hasMore alone. While loading, only the label changes to "加载中…" and the
    // button stays clickable.
    m_footer->setVisible(m_state->hasMore());
    const QString footer = loading ? QStringLiteral("加载中…") : QStringLiteral("加载更多");
    m_footer->setText(footer);
    m_footer->setAccessibleName(footer);
}

} // namespace kivo
