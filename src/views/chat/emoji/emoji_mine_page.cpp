/*
 * Builds the "mine" tab as two stacked pages and switches between them from the shared panel
 * state. The overview holds the installed pack row, the favourites grid and a hint; the browser
 * holds a back button over the opened pack's stickers. Every grid and the row read models owned by
 * the state. Any reset, insertion or removal in those models, and any change to loading or to the
 * browsed pack, reruns refresh. refresh picks the page and which overview pieces show.
 */
#include "views/chat/emoji/emoji_mine_page.h"

#include "services/store/emotions/emoji_panel_state.h"
#include "views/chat/emoji/delegates/emj_pack_card_delegate.h"
#include "views/chat/emoji/emoji_style.h"
#include "views/chat/emoji/sticker_grid.h"
#include "views/common/card_grid_view.h"
#include "views/common/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

namespace StyleMine = EmojiStyle::Mine;

// Plain-text section heading in the secondary colour, padded by the horizontal inset on both
// sides.
QLabel* mineHeading(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(StyleMine::kHeadingSize);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    label->setPalette(palette);
    label->setContentsMargins(StyleMine::kInsetH, 0, StyleMine::kInsetH, 0);
    return label;
}

// A button's text shows "&" as typed rather than as a shortcut mark.
QString literalButtonText(const QString& text) {
    QString escaped = text;
    // Each ampersand is doubled so Qt shows one literal ampersand: "A&B" becomes "A&&B" and
    // displays as A&B.
    return escaped.replace(u'&', QStringLiteral("&&"));
}

} // namespace

EmojiMinePage::EmojiMinePage(EmojiPanelState& state, RemotePictureLoader* loader,
                             std::function<void(const StickerEntry&)> onTap, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_loader(loader) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_overview = makeOverview(onTap);
    m_browser = makeBrowser(onTap);
    m_pages->addWidget(m_overview);
    m_pages->addWidget(m_browser);
    layout->addWidget(m_pages);

    // The favourites and the installed packs both decide what the overview shows, so resets,
    // insertions and removals on either rerun refresh. Changes to data inside existing rows do
    // not.
    for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(state.collects()),
                                      static_cast<QAbstractItemModel*>(state.myPacks())}) {
        connect(model, &QAbstractItemModel::modelReset, this, &EmojiMinePage::refresh);
        connect(model, &QAbstractItemModel::rowsInserted, this, &EmojiMinePage::refresh);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &EmojiMinePage::refresh);
    }
    connect(&state, &EmojiPanelState::loadingChanged, this, &EmojiMinePage::refresh);
    connect(&state, &EmojiPanelState::browsingPackChanged, this, &EmojiMinePage::refresh);
    // Runs once now so the first paint already matches the state.
    refresh();
}

// Builds the overview top to bottom: installed heading, pack row, favourites heading, favourites
// grid and hint. The grid and the hint both take stretch 1, and refresh shows exactly one of the
// two.
QWidget* EmojiMinePage::makeOverview(std::function<void(const StickerEntry&)> onTap) {
    auto* page = new QWidget(this);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, StyleMine::kStackInsetV, 0, StyleMine::kStackInsetV);
    stack->setSpacing(StyleMine::kStackSpacing);

    m_installedHeading = mineHeading(QStringLiteral("已安装"), page);
    stack->addWidget(m_installedHeading);
    m_packRow = new QListView(page);
    m_packRow->setAccessibleName(QStringLiteral("已安装"));
    m_packRow->setFlow(QListView::LeftToRight);
    m_packRow->setWrapping(false);
    m_packRow->setUniformItemSizes(true);
    // Qt's list spacing pads every side of each item, so half the card gap on each side adds up to
    // a full gap between neighbours: 5 + 5 = 10.
    m_packRow->setSpacing(StyleMine::kCardSpacing / 2);
    m_packRow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_packRow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_packRow->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_packRow->setFrameShape(QFrame::NoFrame);
    m_packRow->setSelectionMode(QAbstractItemView::NoSelection);
    m_packRow->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_packRow->setContentsMargins(0, 0, 0, 0);
    m_packRow->viewport()->setAutoFillBackground(false);
    m_packRow->setAutoFillBackground(false);
    m_packRow->setCursor(Qt::PointingHandCursor);
    m_packRow->setItemDelegate(
        new EmjPackCardDelegate(EmjPackCardDelegate::Look::installedRow, m_loader, m_packRow));
    m_packRow->setFixedHeight(
        EmjPackCardDelegate::cardHeight(EmjPackCardDelegate::Look::installedRow, font()) +
        StyleMine::kCardSpacing);
    m_packRow->setModel(m_state.myPacks());
    // Without this, covers painted as placeholders would stay grey until something else repainted
    // the row.
    repaintOnPictures(m_loader, m_packRow->viewport());
    // The click only asks the state to open the pack; the page follows browsingPack in refresh,
    // and the returned task is not awaited.
    connect(m_packRow, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        const auto pack = index.data(EmjPackListModel::PackRole).value<EmjPack>();
        [[maybe_unused]] auto task = m_state.openMyPack(pack);
    });
    // The cards' own spacing pads each end; the row makes up the inset.
    auto* packRowInset = new QHBoxLayout;
    // With kInsetH 12 and kCardSpacing 10, each end gets 12 − 5 = 7 points of margin plus the 5
    // from item spacing. The first card therefore starts 12 points in, like the headings.
    const int packRowPad = StyleMine::kInsetH - StyleMine::kCardSpacing / 2;
    packRowInset->setContentsMargins(packRowPad, 0, packRowPad, 0);
    packRowInset->addWidget(m_packRow);
    stack->addLayout(packRowInset);

    stack->addWidget(mineHeading(QStringLiteral("收藏"), page));
    m_collectGrid = makeStickerGrid(m_state.collects(), m_loader, onTap, page);
    m_collectGrid->setAccessibleName(QStringLiteral("收藏的表情"));
    // Stretch 1 lets the grid take the free height; when the grid is hidden, the hint (also
    // stretched) takes that height.
    stack->addWidget(m_collectGrid, 1);

    m_hint = new QLabel(page);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont hintFont = m_hint->font();
    hintFont.setPixelSize(StyleMine::kHintSize);
    m_hint->setFont(hintFont);
    QPalette palette = m_hint->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    m_hint->setPalette(palette);
    m_hint->setContentsMargins(0, StyleMine::kHintTop, 0, 0);
    stack->addWidget(m_hint, 1);
    return page;
}

QWidget* EmojiMinePage::makeBrowser(std::function<void(const StickerEntry&)> onTap) {
    auto* page = new QWidget(this);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(StyleMine::kInsetH, StyleMine::kHeaderInsetV, StyleMine::kInsetH,
                               StyleMine::kHeaderInsetV);
    m_back = new QPushButton(page);
    m_back->setFlat(true);
    m_back->setAccessibleName(QStringLiteral("返回"));
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; padding: 0; }")
                              .arg(Theme::primary().name()));
    // Closing goes through the state; the return to the overview happens in refresh once the state
    // has no browsed pack.
    connect(m_back, &QPushButton::clicked, this, [this] { m_state.closeMyPack(); });
    header->addWidget(m_back);
    header->addStretch(1);
    stack->addLayout(header);
    m_packGrid = makeStickerGrid(m_state.packItems(), m_loader, std::move(onTap), page);
    m_packGrid->setAccessibleName(QStringLiteral("表情包"));
    stack->addWidget(m_packGrid, 1);
    return page;
}

bool EmojiMinePage::browsing() const {
    return m_pages->currentWidget() == m_browser;
}

// Derives everything from the state each time, so any of the connected signals can call it in any
// order with the same result.
void EmojiMinePage::refresh() {
    if (const std::optional<EmjPack>& pack = m_state.browsingPack()) {
        // Only the button text goes through literalButtonText. The accessible name keeps the raw
        // title: pack "Cats & Dogs" shows "← Cats & Dogs" and is named the same.
        const QString title = QStringLiteral("← ") + pack->name;
        m_back->setText(literalButtonText(title));
        m_back->setAccessibleName(title);
        m_pages->setCurrentWidget(m_browser);
        return;
    }
    m_pages->setCurrentWidget(m_overview);
    // With packs and no favourites, the heading, row and grid show. With favourites only, the grid
    // shows without the pack heading and row. With neither, only the hint shows.
    const bool hasPacks = !m_state.myPacks()->isEmpty();
    const bool hasAny = hasPacks || !m_state.collects()->isEmpty();
    m_installedHeading->setVisible(hasPacks);
    m_packRow->setVisible(hasPacks);
    m_collectGrid->setVisible(hasAny);
    m_hint->setVisible(!hasAny);
    m_hint->setText(m_state.loading() ? loadingText() : emptyText());
}

} // namespace kivo
