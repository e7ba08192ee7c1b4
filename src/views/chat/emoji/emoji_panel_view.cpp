/*
 * Builds the panel as a content stack over a one-point divider and a tab bar. The stack holds the
 * emoji grid, the mine page and the store page. They share one EmojiPanelState from
 * store.makePanel(this) and one picture loader. refreshTabs restyles the tab buttons and picks the
 * stack page whenever the state's tab changes. Emoji clicks insert their alt code through the host
 * callback, sticker taps from both pages come back to tapSticker, and the first show triggers the
 * reload of "mine".
 */
#include "views/chat/emoji/emoji_panel_view.h"

#include "services/avatars/remote_picture_loader.h"
#include "services/store/emotion_store.h"
#include "views/chat/emoji/delegates/emoji_glyph_delegate.h"
#include "views/chat/emoji/emoji_catalog_model.h"
#include "views/chat/emoji/emoji_mine_page.h"
#include "views/chat/emoji/emoji_style.h"
#include "views/chat/emoji/sticker_store_page.h"
#include "views/common/card_grid_view.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

namespace StylePanel = EmojiStyle::Panel;
namespace StyleGrid = EmojiStyle::Grid;

// The kind a sticker is sent as.
constexpr int kStickerKind = 1;

} // namespace

EmojiPanelView::EmojiPanelView(EmotionStore& store, InsertText onInsertText,
                               SendSticker onSendSticker, Close onClose,
                               RemotePictureLoader* loader, QWidget* parent)
    : QWidget(parent)
    , m_state(store.makePanel(this))
    , m_onInsertText(std::move(onInsertText))
    , m_onSendSticker(std::move(onSendSticker))
    , m_onClose(std::move(onClose))
    , m_loader(loader ? loader : &RemotePictureLoader::shared()) {
    setFixedHeight(StylePanel::kHeight);
    setAccessibleName(QStringLiteral("表情"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_content = new QStackedWidget(this);
    m_emojiGrid = new CardGridView(StyleGrid::kMinColumn, StyleGrid::kColumnSpacing,
                                   StyleGrid::kRowSpacing, StyleGrid::kInset, m_content);
    m_emojiGrid->setAccessibleName(QStringLiteral("表情"));
    m_emojiGrid->setItemDelegate(new EmojiGlyphDelegate(m_emojiGrid));
    m_emojiGrid->setCardHeight(StyleGrid::kEmojiCell);
    m_emojiGrid->setModel(new EmojiCatalogModel(m_emojiGrid));
    m_emojiGrid->setCursor(Qt::PointingHandCursor);
    m_emojiGrid->setMouseTracking(true);
    // Inserts the AltRole code, not the glyph, and leaves the panel open.
    connect(m_emojiGrid, &CardGridView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_onInsertText)
            m_onInsertText(index.data(EmojiCatalogModel::AltRole).toString());
    });
    // One tap handler serves both pages, so sending and closing behave the same from "mine" and
    // from the store.
    const auto onTap = [this](const StickerEntry& entry) { tapSticker(entry); };
    m_mine = new EmojiMinePage(*m_state, m_loader, onTap, m_content);
    m_store = new StickerStorePage(*m_state, m_loader, onTap, m_content);
    // Stack order is emoji, mine, store. refreshTabs selects by widget, so this order only sets
    // which page shows before it runs.
    m_content->addWidget(m_emojiGrid);
    m_content->addWidget(m_mine);
    m_content->addWidget(m_store);
    column->addWidget(m_content, 1);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, Theme::separator());
    divider->setPalette(line);
    column->addWidget(divider);
    column->addWidget(makeTabBar());

    connect(m_state, &EmojiPanelState::tabChanged, this, &EmojiPanelView::refreshTabs);
    // Runs once so the initial tab's page and button styles are set without waiting for a signal.
    refreshTabs();
}

// Makes one expanding button per tab in allTabs order, then the fixed-width close button at the
// right end. tabButton and refreshTabs index m_tabButtons by the tab's integer value. That relies
// on allTabs listing the tabs in their integer order from 0.
QWidget* EmojiPanelView::makeTabBar() {
    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, EmojiStyle::greyAt(StylePanel::kTabBarBackground));
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (Tab tab : EmojiPanelState::allTabs()) {
        auto* button = new QPushButton(EmojiPanelState::tabTitle(tab), bar);
        button->setAccessibleName(EmojiPanelState::tabTitle(tab));
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The button only asks the state to switch; restyling and the page change happen in
        // refreshTabs through tabChanged.
        connect(button, &QPushButton::clicked, this, [this, tab] { m_state->setTab(tab); });
        m_tabButtons.append(button);
        row->addWidget(button, 1);
    }
    m_close = new QToolButton(bar);
    m_close->setToolTip(QStringLiteral("收起"));
    m_close->setAccessibleName(QStringLiteral("收起"));
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setFixedWidth(StylePanel::kCloseWidth);
    m_close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_close->setIcon(
        QIcon(SymbolIcon::pixmap(QStringLiteral("keyboard"), StylePanel::kCloseSymbolSize,
                                 Theme::textSecondary(), devicePixelRatioF())));
    m_close->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_onClose) m_onClose();
    });
    row->addWidget(m_close);
    return bar;
}

QPushButton* EmojiPanelView::tabButton(Tab tab) const {
    // QList::value returns nullptr for a tab with no button instead of failing.
    return m_tabButtons.value(int(tab));
}

void EmojiPanelView::refreshTabs() {
    const Tab current = m_state->tab();
    for (Tab tab : EmojiPanelState::allTabs()) {
        // at() is used here, so every tab in allTabs must have a button, which makeTabBar
        // provides.
        QPushButton* button = m_tabButtons.at(int(tab));
        const bool on = tab == current;
        QFont font = button->font();
        font.setPixelSize(StylePanel::kTabTitleSize);
        font.setWeight(on ? QFont::DemiBold : QFont::Normal);
        button->setFont(font);
        // The style sheet is rebuilt for each button on each call. With kTabPadV 10, each title
        // gets 10 px above and below. The current tab uses the primary colour on white; the others
        // use the secondary colour on a transparent background.
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; padding: %1px 0; color: %2; "
                           "background: %3; }")
                .arg(StylePanel::kTabPadV)
                .arg((on ? Theme::primary() : Theme::textSecondary()).name(),
                     on ? QStringLiteral("white") : QStringLiteral("transparent")));
    }
    switch (current) {
    case Tab::emoji:
        m_content->setCurrentWidget(m_emojiGrid);
        break;
    case Tab::mine:
        m_content->setCurrentWidget(m_mine);
        break;
    case Tab::store:
        m_content->setCurrentWidget(m_store);
        break;
    }
}

void EmojiPanelView::tapSticker(const StickerEntry& entry) {
    // A sticker that is not sendable is ignored entirely: it is neither sent nor closed.
    if (!entry.sendable()) return;
    // Sending may make the host take the panel away.
    QPointer<EmojiPanelView> self(this);
    if (m_onSendSticker) m_onSendSticker(kStickerKind, entry.emotion, int(entry.w), int(entry.h));
    if (self && m_onClose) m_onClose();
}

void EmojiPanelView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show reloads; later hide and show cycles of the same panel do not.
    if (m_shown) return;
    m_shown = true;
    [[maybe_unused]] auto task = m_state->reloadMine();
}

void EmojiPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills the whole panel with the 0.97 grey on every paint, beneath the child widgets.
    painter.fillRect(rect(), EmojiStyle::greyAt(StylePanel::kBackground));
}

} // namespace kivo
