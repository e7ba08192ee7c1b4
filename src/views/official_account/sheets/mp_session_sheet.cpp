/*
 * Shows a conversation with one account: a header with avatar and name, a feed stack (loading
 * spinner, bubble list, empty label), and a bottom stack that switches between the custom menu bar
 * and a text input bar. The MpConversationState made by the store owns the feed model, menus,
 * draft and busy flag. The sheet re-renders from the state's signals and from the model's reset
 * and insert signals, and it reloads on every non-spontaneous show. Top-level menu entries with
 * children open a submenu sheet and the rest go to clickMenu. Article rows in the feed and the
 * state's openArticleRequested both open one article reader at a time.
 */
#include "views/official_account/sheets/mp_session_sheet.h"

#include "config/app_config.h"
#include "services/store/lists/mp_feed_item_list_model.h"
#include "services/store/official_accounts/mp_conversation_state.h"
#include "services/store/official_accounts_store.h"
#include "views/common/avatar_view.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"
#include "views/official_account/delegates/mp_bubble_delegate.h"
#include "views/official_account/mp_row_list_view.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"
#include "views/official_account/sheets/mp_article_reader_sheet.h"
#include "views/official_account/sheets/mp_submenu_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

namespace StyleSession = OfficialAccountStyle::Session;
namespace W = OfficialAccountWidgets;

// A menu entry: the button's name on one line, elided to the room it gets,
// so that the entries share the bar's width whatever their names.
class MenuEntryButton : public QPushButton {
public:
    // The Ignored horizontal policy makes the layout share the bar's width by stretch alone,
    // whatever the name's length; the height is fixed to one text line plus kMenuPadV above and
    // below.
    MenuEntryButton(const QString& name, QWidget* parent)
        : QPushButton(name, parent) {
        setFlat(true);
        setAutoDefault(false);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(name);
        setToolTip(name);
        setFont(pixelFont(font(), StyleSession::kMenuTextSize, QFont::Medium));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(fontMetrics().height() + 2 * StyleSession::kMenuPadV);
    }

protected:
    // Paints only the text, with no button frame; a pressed entry turns the primary colour.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(isDown() ? Theme::primary() : Theme::text());
        // Leaves 4px on each side and elides to width − 8; for example an 80px entry fits its name
        // into 72px and ends it with an ellipsis.
        painter.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width() - 8));
    }
};

// A 1px-wide line kMenuDividerH tall, placed between neighbouring menu entries.
QWidget* verticalDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedSize(1, StyleSession::kMenuDividerH);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(Theme::separator().name(QColor::HexArgb)));
    return line;
}

} // namespace

// Builds the header, feed stack and bottom stack, wires the state and model signals, then renders
// once and starts in menu mode.
MpSessionSheet::MpSessionSheet(OfficialAccountsStore& store, const MpAccount& account,
                               WebViews* web, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_web(web)
    , m_state(store.makeConversation(account, this)) {
    setWindowTitle(account.name);
    setMinimumSize(OfficialAccountStyle::Hub::kSessionMinW,
                   OfficialAccountStyle::Hub::kSessionMinH);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    W::SheetHeader header = W::sheetHeader(account.name, this);
    auto* headerLayout = static_cast<QHBoxLayout*>(header.row->layout());
    // Index 0 puts the avatar in front of the header's title.
    headerLayout->insertWidget(
        0, new AvatarView(AppConfig::resolveResourceURL(account.avatar).value_or(QUrl()),
                          StyleSession::kHeaderAvatar, StyleSession::kHeaderAvatarRadius, QString(),
                          header.row));
    m_close = header.close;
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(header.row);
    root->addWidget(W::divider(this));

    m_feedStack = new QStackedWidget(this);
    auto* loading = new QWidget(m_feedStack);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(
        new BusySpinner(OfficialAccountStyle::Hub::kLargeSpinner, Theme::textSecondary(), loading),
        0, Qt::AlignHCenter | Qt::AlignTop);
    loadingLayout->addStretch(1);
    m_feed = new MpRowListView(m_feedStack);
    m_feed->setAccessibleName(QStringLiteral("会话消息"));
    m_feed->setRowDelegate(new MpBubbleDelegate(m_feed));
    m_feed->setPadding(StyleSession::kFeedPad, StyleSession::kFeedPad, StyleSession::kFeedPad);
    m_feed->setRowSpacing(StyleSession::kFeedSpacing);
    m_feed->setFollowsEnd(true);
    m_feed->setModel(m_state->feed());
    auto* empty = new QWidget(m_feedStack);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(0, StyleSession::kEmptyTop, 0, 0);
    emptyLayout->addWidget(makePlainLabel(QStringLiteral("暂无会话消息"),
                                          OfficialAccountStyle::Text::kBody, FontSizeUnit::pixel,
                                          QFont::Normal, Theme::textSecondary(), empty),
                           0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_feedStack->addWidget(loading);
    m_feedStack->addWidget(m_feed);
    // The order here must match the FeedPage values that renderFeed sets and that feedPage() casts
    // the index back to.
    m_feedStack->addWidget(empty);
    root->addWidget(m_feedStack, 1);
    root->addWidget(W::divider(this));

    m_bottom = new QStackedWidget(this);
    m_bottom->addWidget(makeMenuBar());
    // Menu bar at index 0 and input bar at index 1; setInputMode relies on this order.
    m_bottom->addWidget(makeInputBar());
    // The vertical size is fixed, and setInputMode sets the exact height for the page being shown.
    m_bottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    root->addWidget(m_bottom);

    connect(m_feed, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Clicks on non-article rows do nothing; so does an article row from which articleIdOf
        // gets no id.
        if (!index.data(MpFeedItemListModel::IsArticleRole).toBool()) return;
        const auto item = index.data(MpFeedItemListModel::ItemRole).value<MpSessionFeedItem>();
        if (const auto id = MpConversationState::articleIdOf(item)) openArticle(*id);
    });
    connect(m_state, &MpConversationState::openArticleRequested, this,
            &MpSessionSheet::openArticle);
    // The feed page, the menu hint and the send button all depend on busy, so a busy change
    // refreshes all three.
    connect(m_state, &MpConversationState::busyChanged, this, [this] {
        renderFeed();
        renderMenus();
        updateSend();
    });
    connect(m_state, &MpConversationState::menusChanged, this, &MpSessionSheet::renderMenus);
    // Rows arriving in an empty feed move the stack from the loading or empty page to the bubbles.
    connect(m_state->feed(), &QAbstractItemModel::modelReset, this, &MpSessionSheet::renderFeed);
    connect(m_state->feed(), &QAbstractItemModel::rowsInserted, this, &MpSessionSheet::renderFeed);
    // Remote pictures arriving repaint the bubbles; using m_feed as the context ends the
    // connection when the feed is destroyed.
    connect(&RemotePictureLoader::shared(), &RemotePictureLoader::picturesArrived, m_feed,
            [this] { m_feed->viewport()->update(); });
    renderFeed();
    renderMenus();
    setInputMode(false);
}

void MpSessionSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Unlike the article reader, the conversation reloads on every non-spontaneous show.
    if (event->spontaneous()) return;
    [[maybe_unused]] auto task = m_state->reload();
}

// The keyboard button comes first and the hint takes the remaining room; renderMenus appends the
// menu entries after the hint in the same row.
QWidget* MpSessionSheet::makeMenuBar() {
    auto* bar = new QWidget(m_bottom);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setObjectName(QStringLiteral("mpMenuBar"));
    bar->setStyleSheet(
        QStringLiteral("#mpMenuBar { background: %1; }")
            .arg(OfficialAccountStyle::greyAt(StyleSession::kBarFill).name(QColor::HexArgb)));
    m_menuRow = new QHBoxLayout(bar);
    m_menuRow->setContentsMargins(StyleSession::kBarPadH, StyleSession::kBarPadV,
                                  StyleSession::kBarPadH, StyleSession::kBarPadV);
    m_menuRow->setSpacing(0);
    m_keyboard = W::symbolButton(QStringLiteral("keyboard"), StyleSession::kBarSymbol,
                                 Theme::textSecondary(), QStringLiteral("键盘输入"), bar);
    m_keyboard->setFixedSize(StyleSession::kKeyboardW, StyleSession::kKeyboardH);
    connect(m_keyboard, &QPushButton::clicked, this, [this] { setInputMode(true); });
    m_menuRow->addWidget(m_keyboard);
    m_menuHint = makePlainLabel(QString(), StyleSession::kBarHintSize, FontSizeUnit::pixel,
                                QFont::Normal, Theme::textSecondary(), bar);
    m_menuHint->setAlignment(Qt::AlignCenter);
    m_menuRow->addWidget(m_menuHint, 1);
    return bar;
}

// Builds the menu-mode button, the text field and the send button; the draft lives in the state,
// and the field mirrors it.
QWidget* MpSessionSheet::makeInputBar() {
    auto* bar = new QWidget(m_bottom);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(StyleSession::kInputPad, StyleSession::kInputPad,
                            StyleSession::kInputPad, StyleSession::kInputPad);
    row->setSpacing(StyleSession::kInputSpacing);
    m_menuMode = W::symbolButton(QStringLiteral("list.bullet"), StyleSession::kBarSymbol,
                                 Theme::textSecondary(), QStringLiteral("切换菜单"), bar);
    connect(m_menuMode, &QPushButton::clicked, this, [this] { setInputMode(false); });
    m_input = new QLineEdit(bar);
    m_input->setPlaceholderText(QStringLiteral("发私信…"));
    m_input->setAccessibleName(QStringLiteral("发私信"));
    m_input->setClearButtonEnabled(false);
    m_send = new QPushButton(QStringLiteral("发送"), bar);
    m_send->setAccessibleName(QStringLiteral("发送"));
    m_send->setAutoDefault(false);
    row->addWidget(m_menuMode);
    row->addWidget(m_input, 1);
    row->addWidget(m_send);
    // textEdited fires only for the user's own edits, not for setText, so echoing the draft back
    // below does not loop.
    connect(m_input, &QLineEdit::textEdited, m_state, &MpConversationState::setDraft);
    connect(m_state, &MpConversationState::draftChanged, this, [this] {
        // The text is set only when it differs, so the cursor is not reset while the user is
        // typing.
        if (m_input->text() != m_state->draft()) m_input->setText(m_state->draft());
        updateSend();
    });
    // Return sends even while something else is under way; the button waits.
    connect(m_input, &QLineEdit::returnPressed, this,
            [this] { [[maybe_unused]] auto task = m_state->sendText(); });
    // The button follows canSend through updateSend; the field's Return key above is not gated.
    connect(m_send, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = m_state->sendText(); });
    updateSend();
    return bar;
}

void MpSessionSheet::setInputMode(bool on) {
    m_inputMode = on;
    m_bottom->setCurrentIndex(on ? 1 : 0);
    // A stacked widget's hint covers its tallest page, so the height is set from the current page
    // alone.
    m_bottom->setFixedHeight(m_bottom->currentWidget()->sizeHint().height());
    if (on) m_input->setFocus();
}

void MpSessionSheet::updateSend() {
    m_send->setEnabled(m_state->canSend());
}

MpSessionSheet::FeedPage MpSessionSheet::feedPage() const {
    return FeedPage(m_feedStack->currentIndex());
}

void MpSessionSheet::renderFeed() {
    // A non-empty feed shows its bubbles even while busy; an empty feed shows the spinner while
    // busy and the empty label otherwise.
    if (!m_state->feed()->isEmpty())
        m_feedStack->setCurrentIndex(int(FeedPage::bubbles));
    else if (m_state->busy())
        m_feedStack->setCurrentIndex(int(FeedPage::loading));
    else
        m_feedStack->setCurrentIndex(int(FeedPage::empty));
}

void MpSessionSheet::renderMenus() {
    // The entries' accessible names hold their menu names; for example ["A","B"] shown and
    // ["A","B"] wanted skips the rebuild, while ["A","C"] rebuilds every entry.
    const QList<MpMenuButton>& menus = m_state->menus();
    // Rebuilt only when the buttons themselves change, not on every busy flip.
    QStringList names;
    for (const MpMenuButton& button : menus)
        names.append(button.name);
    QStringList shown;
    for (QPushButton* button : std::as_const(m_menuButtons))
        shown.append(button->accessibleName());
    // With no menus the branch always runs, only clearing whatever is left.
    if (names != shown || menus.isEmpty()) {
        for (QWidget* widget : std::as_const(m_menuWidgets))
            widget->deleteLater();
        m_menuWidgets.clear();
        m_menuButtons.clear();
        // n entries get n − 1 dividers; for example 3 entries give 2.
        m_menuDividers = 0;
        for (qsizetype i = 0; i < menus.size(); ++i) {
            // Copied so each entry's lambda keeps its own button, children included.
            const MpMenuButton button = menus.at(i);
            // Parenting to the hint's parent places the entries in the menu bar itself.
            auto* entry = new MenuEntryButton(button.name, m_menuHint->parentWidget());
            connect(entry, &QPushButton::clicked, this, [this, button] { pressMenu(button); });
            m_menuRow->addWidget(entry, 1);
            m_menuWidgets.append(entry);
            m_menuButtons.append(entry);
            if (i + 1 < menus.size()) {
                QWidget* line = verticalDivider(m_menuHint->parentWidget());
                m_menuRow->addWidget(line, 0, Qt::AlignVCenter);
                m_menuWidgets.append(line);
                ++m_menuDividers;
            }
        }
    }
    // The hint shows only when there are no menus, reading as loading while busy.
    m_menuHint->setVisible(menus.isEmpty());
    m_menuHint->setText(m_state->busy() ? QStringLiteral("加载菜单…")
                                        : QStringLiteral("暂无自定义菜单"));
}

void MpSessionSheet::pressMenu(const MpMenuButton& button) {
    // Entries with children open a submenu instead of being sent.
    if (!button.children.isEmpty()) {
        openSubmenu(button);
        return;
    }
    [[maybe_unused]] auto task = m_state->clickMenu(button);
}

void MpSessionSheet::openSubmenu(const MpMenuButton& button) {
    // Only one submenu at a time; m_submenu nulls itself after the sheet is deleted on finished.
    if (m_submenu) return;
    // The callback holds the state through a QPointer and does nothing once the state is gone.
    QPointer<MpConversationState> state(m_state);
    auto* sheet = new MpSubmenuSheet(
        button,
        [state](const MpMenuButton& child) {
            // Only two levels show: a child is sent even when it has children.
            if (!state) return;
            [[maybe_unused]] auto task = state->clickMenu(child);
        },
        this);
    m_submenu = sheet;
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->open();
}

void MpSessionSheet::openArticle(qint64 articleId) {
    // Only one reader at a time; a second request while one is open is dropped.
    if (m_reader) return;
    // No seed is passed, so the reader shows an article only from what the state fetches by id.
    auto* sheet = new MpArticleReaderSheet(m_store, articleId, std::nullopt, m_web, this);
    m_reader = sheet;
    sheet->setWindowModality(Qt::WindowModal);
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->open();
}

} // namespace kivo
