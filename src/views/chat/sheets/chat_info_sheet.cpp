// The information sheet's layout: header, the members card, the operations
// card, the one-to-one chat's extra card and the clear button.

#include "views/chat/sheets/chat_info_sheet.h"

#include "config/app_config.h"
#include "services/store/lists/session_list_model.h"
#include "services/store/session_store.h"
#include "settings/local_prefs.h"
#include "views/chat/sheets/chat_info_style.h"
#include "views/common/avatar_view.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/common/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivo {

using namespace ChatInfoStyle;

namespace {

// A white rounded card with a faint border.
class ChatInfoCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The box is inset by a quarter pixel on each side because half of the 0.5-pixel pen falls
    // outside the path. Without the inset, the outer half of the border would be clipped at the
    // widget's edge.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        painter.setPen(QPen(blackAt(kCardBorderOpacity), 0.5));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box, kCardRadius, kCardRadius);
    }
};

// The add cell's square: a faint fill, a dashed border and a plus.
class ChatInfoAddSquare : public QWidget {
public:
    explicit ChatInfoAddSquare(QWidget* parent)
        : QWidget(parent) {
        // The square is as large as the member avatar, so the add cell lines up with the member
        // cell beside it.
        setFixedSize(kCellAvatar, kCellAvatar);
        // Clicks pass through the square to the m_add button that contains it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
        painter.setBrush(blackAt(kAddFillOpacity));
        QColor dash = Theme::textTertiary();
        dash.setAlphaF(float(kAddDashOpacity));
        QPen pen(dash, kAddDashWidth);
        // Qt measures dash patterns in units of the pen width, so dividing by the width gives
        // 4-pixel dashes and 3-pixel gaps. For example, with a width of 2 the pattern is {2, 1.5},
        // which is drawn as 4 and 3 pixels.
        pen.setDashPattern({4 / kAddDashWidth, 3 / kAddDashWidth});
        painter.setPen(pen);
        painter.drawRoundedRect(box, kCellCorner, kCellCorner);
        const QPixmap plus = SymbolIcon::pixmap(QStringLiteral("plus"), kAddSymbolSize,
                                                Theme::textSecondary(), devicePixelRatioF());
        // Integer division centres the symbol. For example, a 44-pixel square with a 20-pixel
        // symbol draws it at (12, 12).
        painter.drawPixmap((width() - kAddSymbolSize) / 2, (height() - kAddSymbolSize) / 2, plus);
    }
};

// Returns a one-pixel line indented only on the left, so it starts after the row's leading space
// and runs to the card's right edge.
QWidget* chatInfoRowDivider(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(kRowDividerInset, 0, 0, 0);
    auto* line = new QWidget(holder);
    line->setFixedHeight(1);
    QColor colour = Theme::separator();
    colour.setAlphaF(float(kRowDividerOpacity));
    // HexArgb keeps the alpha set above; the default name() would drop it and give an opaque line.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name(QColor::HexArgb)));
    row->addWidget(line);
    return holder;
}

// Returns a borderless, transparent button whose content comes from a child layout or from text
// set later.
QPushButton* chatInfoPlainButton(const QString& accessibleName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    // autoDefault is off so that Enter inside the dialog does not press this button.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(accessibleName);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

// An entry row: symbol, title, and a chevron; the whole row is the button.
QPushButton* chatInfoNavRow(const QString& title, const QString& symbol, QWidget* parent) {
    // The button has no text of its own, so the title is given as its accessible name.
    QPushButton* button = chatInfoPlainButton(title, parent);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(kNavPadH, kNavPadV, kNavPadH, kNavPadV);
    row->setSpacing(kNavSpacing);
    auto* icon = new QLabel(button);
    icon->setFixedWidth(kNavSymbolFrame);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(SymbolIcon::pixmap(symbol, kNavSymbolSize, Theme::textSecondary(),
                                       button->devicePixelRatioF()));
    row->addWidget(icon);
    row->addWidget(makePlainLabel(title, kNavTitleSize, FontSizeUnit::pixel, QFont::Normal,
                                  Theme::text(), button));
    row->addStretch();
    auto* chevron = new QLabel(button);
    chevron->setPixmap(SymbolIcon::pixmap(QStringLiteral("chevron.right"), kNavChevronSize,
                                          Theme::textTertiary(), button->devicePixelRatioF()));
    row->addWidget(chevron);
    // The icon, title and chevron labels ignore the mouse, so a click anywhere on the row reaches
    // the button.
    for (QLabel* label : button->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button's own size hint does not account for its child layout, so the minimum height is
    // taken from the row's layout.
    button->setMinimumHeight(row->sizeHint().height());
    return button;
}

// A switch row: title and switch; an indented row reads "— " before its
// smaller, secondary title.
QWidget* chatInfoToggleRow(const QString& title, ToggleSwitch* toggle, bool indented,
                           QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(kTogglePadH, kTogglePadV, kTogglePadH, kTogglePadV);
    QLabel* label = indented ? makePlainLabel(QStringLiteral("— ") + title, kIndentedTitleSize,
                                              FontSizeUnit::pixel, QFont::Normal,
                                              Theme::textSecondary(), holder)
                             : makePlainLabel(title, kToggleTitleSize, FontSizeUnit::pixel,
                                              QFont::Normal, Theme::text(), holder);
    // The inset pushes an indented title further right than a plain one, on top of the leading
    // dash.
    if (indented) label->setContentsMargins(kIndentedInset, 0, 0, 0);
    row->addWidget(label);
    row->addStretch();
    // Switches are created without a parent in buildOpsCard, so they are adopted here into the row
    // that lays them out.
    toggle->setParent(holder);
    toggle->setTint(Theme::primary());
    row->addWidget(toggle);
    return holder;
}

} // namespace

ChatInfoSheet::ChatInfoSheet(Stores stores, ChatSession session, Links links, QWidget* parent)
    : QDialog(parent)
    , m_stores(stores)
    , m_links(std::move(links))
    , m_session(std::move(session)) {
    // Paints the dialog with the theme background through its palette; the scroll body below
    // reuses the same palette.
    setWindowTitle(QStringLiteral("聊天信息"));
    setFixedSize(kSheetWidth, kSheetHeight);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::bg());
    setPalette(background);

    // This layout must exist before buildHeader, because buildHeader fetches it through layout()
    // and casts it to QVBoxLayout.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(this);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable contents let the body take the viewport's width, so the cards fill it. Horizontal
    // scrolling is off, and only vertical overflow scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(true);
    body->setPalette(background);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(kBodyPadding, kBodyPadding, kBodyPadding, kBodyPadding);
    stack->setSpacing(kBodySpacing);
    stack->addWidget(buildMembersCard(body));
    stack->addWidget(buildOpsCard(body));
    // The card is kept in a member so refreshCards can hide it for group chats.
    m_extraCard = buildExtraCard(body);
    stack->addWidget(m_extraCard);

    auto* clearCard = new ChatInfoCard(body);
    auto* clearRow = new QVBoxLayout(clearCard);
    clearRow->setContentsMargins(0, 0, 0, 0);
    m_clear = chatInfoPlainButton(QStringLiteral("清空聊天记录"), clearCard);
    // Unlike the navigation rows, the clear button shows its label as button text.
    m_clear->setText(QStringLiteral("清空聊天记录"));
    QFont clearFont = m_clear->font();
    clearFont.setPixelSize(kClearSize);
    clearFont.setWeight(QFont::Medium);
    m_clear->setFont(clearFont);
    // This style sheet replaces the one chatInfoPlainButton set. It restates border and background
    // and adds the clear colour and vertical padding.
    m_clear->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: %1; "
                       "padding: %2px 0; }")
            .arg(clearColour().name())
            .arg(kClearPadV));
    clearRow->addWidget(m_clear);
    stack->addWidget(clearCard);
    // The trailing stretch keeps the cards at the top when they are shorter than the viewport.
    stack->addStretch();
    scroll->setWidget(body);
    // This is the outer column, so the scroll area follows the header and divider that buildHeader
    // added.
    layout()->addWidget(scroll);

    // These connections must come after the build calls, which assign every button and switch
    // connected here.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_member, &QPushButton::clicked, this, &ChatInfoSheet::openPartner);
    connect(m_add, &QPushButton::clicked, this, &ChatInfoSheet::openCreateGroup);
    connect(m_search, &QPushButton::clicked, this, &ChatInfoSheet::openSearch);
    connect(m_remark, &QPushButton::clicked, this, &ChatInfoSheet::openRemarkEditor);
    connect(m_report, &QPushButton::clicked, this, &ChatInfoSheet::confirmReport);
    connect(m_clear, &QPushButton::clicked, this, &ChatInfoSheet::confirmClear);
    connect(m_muteSwitch, &ToggleSwitch::clicked, this, &ChatInfoSheet::flipMute);
    connect(m_foldSwitch, &ToggleSwitch::clicked, this, &ChatInfoSheet::flipFold);
    connect(m_pinSwitch, &ToggleSwitch::clicked, this, &ChatInfoSheet::flipPin);
    connect(m_remindSwitch, &ToggleSwitch::clicked, this, &ChatInfoSheet::flipRemind);

    // The cards follow the chat's row in the list.
    SessionListModel* rows = m_stores.sessions->list();
    // Any change to the session list (edited data, a reset, or added or removed rows) redraws the
    // cards from whatever liveSession then returns.
    connect(rows, &QAbstractItemModel::dataChanged, this, &ChatInfoSheet::refreshCards);
    connect(rows, &QAbstractItemModel::modelReset, this, &ChatInfoSheet::refreshCards);
    connect(rows, &QAbstractItemModel::rowsInserted, this, &ChatInfoSheet::refreshCards);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &ChatInfoSheet::refreshCards);
    // updateFoldRow runs while m_muted is still false, so the fold row stays hidden until
    // bootstrap reads the real state on show.
    refreshCards();
    updateFoldRow();
}

void ChatInfoSheet::buildHeader(QWidget* host) {
    auto* header = new QHBoxLayout;
    // The header row goes onto the outer column directly; buildHeader does not create its own
    // holder widget.
    header->setContentsMargins(kInfoHeaderPadH, kInfoHeaderPadV, kInfoHeaderPadH, kInfoHeaderPadV);
    header->addWidget(makePlainLabel(QStringLiteral("聊天信息"), kSheetTitleSize,
                                     FontSizeUnit::pixel, QFont::DemiBold, Theme::text(), host));
    header->addStretch();
    m_close = chatInfoPlainButton(QStringLiteral("关闭"), host);
    m_close->setText(QStringLiteral("关闭"));
    m_close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; "
                                          "color: %1; }")
                               .arg(Theme::primary().name()));
    header->addWidget(m_close);
    // This relies on the constructor having installed a QVBoxLayout before calling this method.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->addLayout(header);
    auto* divider = new QWidget(host);
    divider->setFixedHeight(1);
    QColor colour = Theme::separator();
    colour.setAlphaF(float(kDividerOpacity));
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name(QColor::HexArgb)));
    outer->addWidget(divider);
}

QWidget* ChatInfoSheet::buildMembersCard(QWidget* host) {
    auto* card = new ChatInfoCard(host);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(kMembersPadding, kMembersPadding, kMembersPadding, kMembersPadding);
    row->setSpacing(kMembersSpacing);

    // The member cell starts with an empty accessible name, avatar and title; refreshCards fills
    // all three from the live row.
    m_member = chatInfoPlainButton(QString(), card);
    auto* memberColumn = new QVBoxLayout(m_member);
    memberColumn->setContentsMargins(0, 0, 0, 0);
    memberColumn->setSpacing(kMemberCellSpacing);
    m_avatar = new AvatarView(QUrl(), kCellAvatar, kCellCorner, QString(), m_member);
    // The avatar and title ignore the mouse, so clicks on them reach the member button.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    memberColumn->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_memberTitle = makePlainLabel(QString(), kCellTitleSize, FontSizeUnit::pixel, QFont::Normal,
                                   Theme::text(), m_member);
    m_memberTitle->setFixedWidth(kCellWidth);
    m_memberTitle->setAlignment(Qt::AlignHCenter);
    m_memberTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    memberColumn->addWidget(m_memberTitle, 0, Qt::AlignHCenter);
    // The cell is fixed to its column's size hint, so the row cannot stretch it wider than the
    // avatar and the title width.
    m_member->setFixedSize(memberColumn->sizeHint());
    row->addWidget(m_member, 0, Qt::AlignTop);

    m_add = chatInfoPlainButton(QStringLiteral("发起群聊"), card);
    m_add->setToolTip(QStringLiteral("发起群聊"));
    auto* addColumn = new QVBoxLayout(m_add);
    addColumn->setContentsMargins(0, 0, 0, 0);
    addColumn->setSpacing(kMemberCellSpacing);
    addColumn->addWidget(new ChatInfoAddSquare(m_add), 0, Qt::AlignHCenter);
    QLabel* addTitle = makePlainLabel(QStringLiteral("添加"), kCellTitleSize, FontSizeUnit::pixel,
                                      QFont::Normal, Theme::textSecondary(), m_add);
    addTitle->setFixedWidth(kCellWidth);
    addTitle->setAlignment(Qt::AlignHCenter);
    addTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    addColumn->addWidget(addTitle, 0, Qt::AlignHCenter);
    // The add cell is sized like the member cell, from its own column of square and title.
    m_add->setFixedSize(addColumn->sizeHint());
    row->addWidget(m_add, 0, Qt::AlignTop);
    row->addStretch();
    return card;
}

QWidget* ChatInfoSheet::buildOpsCard(QWidget* host) {
    auto* card = new ChatInfoCard(host);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_search =
        chatInfoNavRow(QStringLiteral("查找聊天内容"), QStringLiteral("magnifyingglass"), card);
    column->addWidget(m_search);
    column->addWidget(chatInfoRowDivider(card));
    // Each switch carries its title as well, and chatInfoToggleRow reparents it into its row.
    m_muteSwitch = new ToggleSwitch(QStringLiteral("消息免打扰"));
    column->addWidget(chatInfoToggleRow(QStringLiteral("消息免打扰"), m_muteSwitch, false, card));
    // The fold divider and row are kept in members so updateFoldRow can show them only while
    // do-not-disturb is on.
    m_foldDivider = chatInfoRowDivider(card);
    column->addWidget(m_foldDivider);
    m_foldSwitch = new ToggleSwitch(QStringLiteral("折叠该聊天"));
    // The fold row is the one indented row, shown under the do-not-disturb row it depends on.
    m_foldRow = chatInfoToggleRow(QStringLiteral("折叠该聊天"), m_foldSwitch, true, card);
    column->addWidget(m_foldRow);
    column->addWidget(chatInfoRowDivider(card));
    m_pinSwitch = new ToggleSwitch(QStringLiteral("置顶聊天"));
    column->addWidget(chatInfoToggleRow(QStringLiteral("置顶聊天"), m_pinSwitch, false, card));
    column->addWidget(chatInfoRowDivider(card));
    m_remindSwitch = new ToggleSwitch(QStringLiteral("消息提醒"));
    column->addWidget(chatInfoToggleRow(QStringLiteral("消息提醒"), m_remindSwitch, false, card));
    return card;
}

QWidget* ChatInfoSheet::buildExtraCard(QWidget* host) {
    auto* card = new ChatInfoCard(host);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This card holds the entries that apply only to a one-to-one chat. refreshCards hides it for
    // groups.
    m_remark = chatInfoNavRow(QStringLiteral("设置备注"), QStringLiteral("pencil"), card);
    column->addWidget(m_remark);
    column->addWidget(chatInfoRowDivider(card));
    m_report =
        chatInfoNavRow(QStringLiteral("投诉"), QStringLiteral("exclamationmark.bubble"), card);
    column->addWidget(m_report);
    return card;
}

ChatSession ChatInfoSheet::liveSession() const {
    // Looks the chat up by id in the store's list. If the row is gone, for example after it was
    // removed, the copy the sheet was opened with is returned.
    if (auto row = m_stores.sessions->list()->find(m_session.id)) return *row;
    return m_session;
}

void ChatInfoSheet::refreshCards() {
    const ChatSession live = liveSession();
    const QString title = live.displayName();
    m_memberTitle->setText(
        m_memberTitle->fontMetrics().elidedText(title, Qt::ElideRight, kCellWidth));
    m_member->setAccessibleName(title);
    m_avatar->setPlaceholderText(title);
    // When the avatar path does not resolve, an empty URL is used, leaving the placeholder text
    // built from the title.
    m_avatar->setUrl(AppConfig::resolveResourceURL(live.avatar).value_or(QUrl()));
    const bool group = live.isGroup();
    // In a group chat the member cell stays visible but disabled, and the add cell and extra card
    // are hidden.
    m_member->setEnabled(!group);
    m_add->setVisible(!group);
    m_extraCard->setVisible(!group);
}

void ChatInfoSheet::updateFoldRow() {
    // The fold divider and row are shown only while do-not-disturb is on, and they share its
    // value.
    m_foldDivider->setVisible(m_muted);
    m_foldRow->setVisible(m_muted);
}

void ChatInfoSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // bootstrap runs on every showing; its task is started here and is not awaited.
    bootstrap();
}

QCoro::Task<> ChatInfoSheet::bootstrap() {
    const ChatSession live = liveSession();
    // The mute and pin flags count as on only when they equal 1; any other value reads as off.
    m_muted = live.msgfreeflag == 1;
    m_pinned = live.topflag == 1;
    m_folded = m_stores.sessions->foldedChatIds().contains(live.id);
    m_muteSwitch->setChecked(m_muted);
    m_pinSwitch->setChecked(m_pinned);
    m_foldSwitch->setChecked(m_folded);
    // The reminder switch first shows the last known value (true before any load) until the store
    // answers below.
    m_remindSwitch->setChecked(m_remindOn);
    updateFoldRow();
    // The loading belongs to this showing: a newer one or a closed sheet
    // drops its answer.
    const quint64 generation = ++m_loadGeneration;
    // The QPointer turns null if the sheet is deleted while the coroutine is suspended, so it is
    // checked before any member is touched.
    const QPointer<ChatInfoSheet> self(this);
    SessionStore* sessions = m_stores.sessions;
    const std::optional<bool> remind = co_await sessions->sessionRemindOn(live.id);
    if (!self || self->m_loadGeneration != generation) co_return;
    // An empty answer leaves reminders on.
    self->m_remindOn = remind.value_or(true);
    self->m_remindSwitch->setChecked(self->m_remindOn);
}

} // namespace kivo
