/*
 * Builds the store tab as two stacked pages driven by the shared panel state. The list page has a
 * search bar over a body showing a spinner, an empty text or the pack card grid. The detail page
 * has a back button, the pack title, an install button and the pack's sticker grid. refresh picks
 * the page and body from the packs, loading and the open detail pack. refreshInstallButton follows
 * the installed flag and the busy id. Clicks only call into the state, and display changes come
 * back through its signals.
 */
#include "views/chat/emoji/sticker_store_page.h"

#include "services/store/emotions/emoji_panel_state.h"
#include "views/chat/emoji/delegates/emj_pack_card_delegate.h"
#include "views/chat/emoji/emoji_style.h"
#include "views/chat/emoji/sticker_grid.h"
#include "views/common/busy_spinner.h"
#include "views/common/card_grid_view.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

namespace StyleStore = EmojiStyle::Store;

QPushButton* storePlainButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    return button;
}

// The disabled colour is always the tertiary text colour, so a disabled install button greys out
// whatever its normal colour is.
void setStoreButtonColour(QPushButton* button, const QColor& colour) {
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }"
                                         "QPushButton:disabled { color: %2; }")
                              .arg(colour.name(), Theme::textTertiary().name()));
}

} // namespace

StickerStorePage::StickerStorePage(EmojiPanelState& state, RemotePictureLoader* loader,
                                   std::function<void(const StickerEntry&)> onTap, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_loader(loader) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_list = makeList();
    m_detail = makeDetail(std::move(onTap));
    m_pages->addWidget(m_list);
    m_pages->addWidget(m_detail);
    layout->addWidget(m_pages);

    EmjPackListModel* packs = state.storePacks();
    // Pack list changes, loading and the detail pack all feed refresh, which decides the page and
    // the body.
    connect(packs, &QAbstractItemModel::modelReset, this, &StickerStorePage::refresh);
    connect(packs, &QAbstractItemModel::rowsInserted, this, &StickerStorePage::refresh);
    connect(packs, &QAbstractItemModel::rowsRemoved, this, &StickerStorePage::refresh);
    connect(&state, &EmojiPanelState::loadingChanged, this, &StickerStorePage::refresh);
    connect(&state, &EmojiPanelState::storeDetailChanged, this, &StickerStorePage::refresh);
    // The installed flag and the busy id only restyle the install button and do not switch pages.
    connect(&state, &EmojiPanelState::storeInstalledChanged, this,
            &StickerStorePage::refreshInstallButton);
    connect(&state, &EmojiPanelState::busyIdChanged, this, &StickerStorePage::refreshInstallButton);
    // The field is updated only when it differs from the keyword. Typing has already set the
    // keyword, so this does not reset the text and move the cursor.
    connect(&state, &EmojiPanelState::keywordChanged, this, [this] {
        if (m_search->text() != m_state.keyword()) m_search->setText(m_state.keyword());
    });
    // Runs once so the starting page and body match the state.
    refresh();
}

QWidget* StickerStorePage::makeList() {
    auto* page = new QWidget(this);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("stickerSearchBar"));
    // WA_StyledBackground makes this plain QWidget paint the style sheet's background and radius.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("#stickerSearchBar { background: white; border-radius: %1px; }")
            .arg(StyleStore::kSearchRadius));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(StyleStore::kSearchInset, StyleStore::kSearchInset,
                            StyleStore::kSearchInset, StyleStore::kSearchInset);
    auto* glass = new QLabel(bar);
    glass->setPixmap(SymbolIcon::pixmap(QStringLiteral("magnifyingglass"),
                                        StyleStore::kSearchSymbolSize, Theme::textSecondary(),
                                        devicePixelRatioF()));
    row->addWidget(glass);
    m_search = new QLineEdit(bar);
    m_search->setPlaceholderText(QStringLiteral("搜索表情包"));
    m_search->setAccessibleName(QStringLiteral("搜索表情包"));
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // textEdited fires only for user edits, not for setText, so the keyword sync in the
    // constructor cannot loop back here.
    connect(m_search, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.setKeyword(text); });
    // Return starts a store reload; typing alone only sets the keyword.
    connect(m_search, &QLineEdit::returnPressed, this,
            [this] { [[maybe_unused]] auto task = m_state.reloadStore(); });
    row->addWidget(m_search, 1);
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(StyleStore::kSearchMarginH, StyleStore::kSearchTop,
                               StyleStore::kSearchMarginH, 0);
    barRow->addWidget(bar);
    stack->addLayout(barRow);

    // The body holds a spinner page, the empty text and the pack grid; refresh chooses among them
    // by widget.
    m_listBody = new QStackedWidget(page);
    m_spinnerPage = new QWidget(m_listBody);
    auto* spinnerColumn = new QVBoxLayout(m_spinnerPage);
    spinnerColumn->setContentsMargins(0, StyleStore::kEmptyTop, 0, 0);
    m_spinner = new BusySpinner(StyleStore::kSpinnerSize, Theme::textSecondary(), m_spinnerPage);
    spinnerColumn->addWidget(m_spinner, 0, Qt::AlignHCenter);
    spinnerColumn->addStretch(1);
    m_empty = new QLabel(emptyText(), m_listBody);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_empty->setContentsMargins(0, StyleStore::kEmptyTop, 0, 0);
    QPalette palette = m_empty->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    m_empty->setPalette(palette);
    m_packGrid = new CardGridView(StyleStore::kMinColumn, StyleStore::kGridSpacing,
                                  StyleStore::kGridSpacing, StyleStore::kGridInset, m_listBody);
    m_packGrid->setAccessibleName(QStringLiteral("表情包商店"));
    m_packGrid->setItemDelegate(
        new EmjPackCardDelegate(EmjPackCardDelegate::Look::store, m_loader, m_packGrid));
    // The card height comes from the delegate for the store look and this page's font.
    m_packGrid->setCardHeight(
        EmjPackCardDelegate::cardHeight(EmjPackCardDelegate::Look::store, font()));
    m_packGrid->setModel(m_state.storePacks());
    m_packGrid->setCursor(Qt::PointingHandCursor);
    repaintOnPictures(m_loader, m_packGrid->viewport());
    connect(m_packGrid, &CardGridView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) return;
        const auto pack = index.data(EmjPackListModel::PackRole).value<EmjPack>();
        // Only asks the state to open the detail; the page switches in refresh when storeDetail
        // holds a pack.
        [[maybe_unused]] auto task = m_state.openStoreDetail(pack);
    });
    m_listBody->addWidget(m_spinnerPage);
    m_listBody->addWidget(m_empty);
    m_listBody->addWidget(m_packGrid);
    stack->addWidget(m_listBody, 1);
    return page;
}

// The header places the back button at the left, the title centred between two stretches and the
// install button at the right. Below it is the sticker grid over the state's storeItems.
QWidget* StickerStorePage::makeDetail(std::function<void(const StickerEntry&)> onTap) {
    auto* page = new QWidget(this);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(StyleStore::kHeaderPadH, StyleStore::kHeaderPadV,
                               StyleStore::kHeaderPadH, StyleStore::kHeaderPadV);
    m_back = storePlainButton(QStringLiteral("← 返回"), page);
    setStoreButtonColour(m_back, Theme::primary());
    connect(m_back, &QPushButton::clicked, this, [this] { m_state.closeStoreDetail(); });
    m_title = new QLabel(page);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(StyleStore::kTitleSize);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_install = storePlainButton(QStringLiteral("安装"), page);
    connect(m_install, &QPushButton::clicked, this, [this] {
        // With no detail pack there is nothing to toggle, so the click is ignored.
        if (!m_state.storeDetail()) return;
        [[maybe_unused]] auto task = m_state.toggleInstall(*m_state.storeDetail());
    });
    header->addWidget(m_back);
    header->addStretch(1);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_install);
    stack->addLayout(header);
    m_itemGrid = makeStickerGrid(m_state.storeItems(), m_loader, std::move(onTap), page);
    m_itemGrid->setAccessibleName(QStringLiteral("表情包"));
    stack->addWidget(m_itemGrid, 1);
    return page;
}

bool StickerStorePage::showingDetail() const {
    return m_pages->currentWidget() == m_detail;
}

// The detail page wins: while storeDetail holds a pack, the list page is not shown whatever the
// pack list holds.
void StickerStorePage::refresh() {
    if (const std::optional<EmjPack>& pack = m_state.storeDetail()) {
        m_title->setText(pack->name);
        m_pages->setCurrentWidget(m_detail);
        // Refreshed here too, since opening a pack changes the id that busyId is compared against.
        refreshInstallButton();
        return;
    }
    m_pages->setCurrentWidget(m_list);
    QWidget* body = m_packGrid;
    // A non-empty list always shows the grid, even while loading. An empty list shows the spinner
    // while loading and the empty text otherwise.
    if (m_state.storePacks()->isEmpty()) body = m_state.loading() ? m_spinnerPage : m_empty;
    m_listBody->setCurrentWidget(body);
}

void StickerStorePage::refreshInstallButton() {
    const bool installed = m_state.storeInstalled();
    const QString text = installed ? QStringLiteral("卸载") : QStringLiteral("安装");
    m_install->setText(text);
    m_install->setAccessibleName(text);
    // An installed pack gets "卸载" in the secondary colour; any other pack gets "安装" in the primary
    // colour.
    setStoreButtonColour(m_install, installed ? Theme::textSecondary() : Theme::primary());
    const std::optional<EmjPack>& pack = m_state.storeDetail();
    // Disabled only while the busy id equals the open pack's id. Work on another pack leaves this
    // button enabled, and with no detail pack it stays enabled.
    m_install->setEnabled(!(pack && m_state.busyId() == pack->id));
}

} // namespace kivo
