/*
 * Shows who has and has not read one group message, in a dialog with a header, a two-tab bar and a
 * stacked area. The constructor builds every widget once and renders the loading page. The first
 * showEvent, or an earlier reload, starts load, a coroutine that asks the ConversationStore and
 * stores either the payload or an error text. render alone chooses the visible page, the tab
 * checks, the counts and the grid rows, so every change (load start, load end, tab click) ends in
 * a call to it. A generation counter and a QPointer drop answers that arrive stale or after the
 * sheet is gone.
 */
#include "views/chat/sheets/group_read_users_sheet.h"

#include "config/app_config.h"
#include "services/store/conversation_store.h"
#include "util/api_error.h"
#include "views/chat/sheets/read_user_grid_delegate.h"
#include "views/chat/sheets/read_users_style.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kivo {

namespace {

namespace S = ReadUsersStyle;

// One half of the tab bar: the title and count over an underline.
class TabButton : public QPushButton {
public:
    TabButton(const QString& title, QWidget* parent)
        : QPushButton(title, parent)
        , m_title(title) {
        setCheckable(true);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The button's own text becomes title plus count, e.g. "已读 3". paintEvent draws from m_title
    // and m_count instead, so update() is what refreshes the screen.
    void setCount(qint64 count) {
        m_count = count;
        setText(m_title + u' ' + QString::number(count));
        update();
    }
    // The height is one title line, then the gap, then the underline, which is the stack that
    // paintEvent draws. The width of 80 is only a hint, because the Expanding policy lets the two
    // tabs share the bar.
    QSize sizeHint() const override {
        const int h = QFontMetrics(pixelFont(font(), S::kTabTitleSize)).height() +
                      S::kTabStackSpacing + S::kUnderlineHeight;
        return QSize(80, h);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool on = isChecked();
        const QFont titleFont =
            pixelFont(font(), S::kTabTitleSize, on ? QFont::DemiBold : QFont::Medium);
        QFont countFont = pixelFont(font(), S::kTabCountSize, QFont::Medium);
        countFont.setStyleHint(QFont::Monospace);
        const QString count = QString::number(m_count);
        const int titleW = QFontMetrics(titleFont).horizontalAdvance(m_title);
        const int countW = QFontMetrics(countFont).horizontalAdvance(count);
        const int lineH = QFontMetrics(titleFont).height();
        // Centres title, gap and count as one run. E.g. width 200, title 30, gap 4 and count 16
        // give x = (200 − 30 − 4 − 16) / 2 = 75, and the count then starts at 75 + 30 + 4 = 109.
        int x = (width() - titleW - S::kTabRowSpacing - countW) / 2;
        painter.setFont(titleFont);
        painter.setPen(on ? Theme::text() : Theme::textSecondary());
        painter.drawText(QRect(x, 0, titleW, lineH), Qt::AlignCenter, m_title);
        x += titleW + S::kTabRowSpacing;
        painter.setFont(countFont);
        painter.setPen(on ? Theme::primary() : Theme::textTertiary());
        painter.drawText(QRect(x, 0, countW, lineH), Qt::AlignCenter, count);
        // Only the checked tab gets the underline, a pill inset on both sides whose corner radius
        // is half its height.
        if (on) {
            const QRectF line(S::kUnderlineInset, lineH + S::kTabStackSpacing,
                              width() - 2 * S::kUnderlineInset, S::kUnderlineHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::primary());
            painter.drawRoundedRect(line, S::kUnderlineHeight / 2.0, S::kUnderlineHeight / 2.0);
        }
    }

private:
    QString m_title;
    qint64 m_count = 0;
};

// Lays the grid out in five flexible columns whatever the sheet's width.
class ReadUsersGrid : public QListView {
public:
    using QListView::QListView;
    void setPadding(int h, int v) { setViewportMargins(h, v, h, v); }

protected:
    // Sets the grid cell before the base class lays out. Say the inner width is 300, with 5
    // columns and a spacing of 10: (300 − 4 × 10) / 5 = 52, so each cell is 62 wide. The floor of
    // 10 keeps a very narrow view from giving a zero or negative width. The row height is the
    // delegate's size hint plus the row spacing.
    void resizeEvent(QResizeEvent* event) override {
        const int inner = viewport()->width() - 2 * S::kGridPadH;
        const int column =
            std::max(10, (inner - (S::kColumns - 1) * S::kColumnSpacing) / S::kColumns);
        const QSize cell = itemDelegate()->sizeHint(viewOptions(), QModelIndex());
        setGridSize(QSize(column + S::kColumnSpacing, cell.height() + S::kRowSpacing));
        QListView::resizeEvent(event);
    }

private:
    // A bare option carrying only the view's font, which is enough for the delegate's sizeHint to
    // measure a cell without a real index.
    QStyleOptionViewItem viewOptions() const {
        QStyleOptionViewItem option;
        option.font = font();
        return option;
    }
};

// A centred label showing a named symbol. The pixmap is rendered at the parent's device pixel
// ratio, so parent must not be null.
QLabel* symbolLabel(const QString& name, int size, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(SymbolIcon::pixmap(name, size, colour, parent->devicePixelRatioF()));
    return label;
}

} // namespace

GroupReadUsersSheet::GroupReadUsersSheet(ConversationStore& store, qint64 groupid, qint64 mid,
                                         QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_groupid(groupid)
    , m_mid(mid) {
    setWindowTitle(QStringLiteral("消息已读详情"));
    setFixedSize(S::kWidth, S::kHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::bg());
    setPalette(palette);
    setAutoFillBackground(true);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(S::kHeaderPadH, S::kHeaderPadV, S::kHeaderPadH, S::kHeaderPadV);
    header->setSpacing(S::kHeaderSpacing);
    auto* title = new QLabel(QStringLiteral("消息已读详情"), this);
    title->setFont(pixelFont(font(), S::kTitleSize, QFont::DemiBold));
    m_close = new QPushButton(this);
    m_close->setFlat(true);
    m_close->setFixedSize(S::kCloseFrame, S::kCloseFrame);
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setAccessibleName(QStringLiteral("关闭"));
    m_close->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("xmark"), S::kCloseSymbolSize,
                                              Theme::textSecondary(), devicePixelRatioF())));
    // Makes a round button: the radius is half the square frame, and the fill alpha is the opacity
    // scaled to 0–255, e.g. 0.1 gives 25.
    m_close->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: %1px; "
                                          "background: rgba(0, 0, 0, %2); }")
                               .arg(S::kCloseFrame / 2)
                               .arg(int(S::kCloseFillOpacity * 255)));
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_close);
    root->addLayout(header);

    // This must exist before makeTabButton runs, because both tab buttons are created as its
    // children.
    m_tabBar = new QWidget(this);
    auto* tabColumn = new QVBoxLayout(m_tabBar);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    tabColumn->setSpacing(0);
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(S::kTabPadH, 0, S::kTabPadH, S::kTabPadBottom);
    tabs->setSpacing(0);
    m_readTab = makeTabButton(ReadUsersTab::read);
    m_unreadTab = makeTabButton(ReadUsersTab::unread);
    tabs->addWidget(m_readTab);
    tabs->addWidget(m_unreadTab);
    tabColumn->addLayout(tabs);
    auto* separator = new QWidget(m_tabBar);
    separator->setFixedHeight(1);
    QColor line = Theme::separator();
    // Scales the theme separator's own alpha, e.g. 0.8 × 0.5 = 0.4. The HexArgb name keeps that
    // alpha in the style sheet.
    line.setAlphaF(float(line.alphaF() * S::kSeparatorOpacity));
    separator->setStyleSheet(QStringLiteral("background: %1;").arg(line.name(QColor::HexArgb)));
    tabColumn->addWidget(separator);
    root->addWidget(m_tabBar);

    // This must exist before makeErrorView and makeEmptyView run, because they parent their pages
    // to m_stack.
    m_stack = new QStackedWidget(this);
    m_spinnerPage = new QWidget(m_stack);
    auto* spinnerLayout = new QVBoxLayout(m_spinnerPage);
    spinnerLayout->addWidget(
        new BusySpinner(S::kSpinnerSize, Theme::textSecondary(), m_spinnerPage), 0,
        Qt::AlignCenter);
    m_errorPage = makeErrorView();
    m_emptyPage = makeEmptyView();
    auto* grid = new ReadUsersGrid(m_stack);
    grid->setPadding(S::kGridPadH, S::kGridPadV);
    m_grid = grid;
    m_grid->setAccessibleName(QStringLiteral("成员"));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setWrapping(true);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setUniformItemSizes(true);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    auto* delegate = new ReadUserGridDelegate(m_grid);
    m_grid->setItemDelegate(delegate);
    // Avatars can arrive after rows are painted. Repainting the viewport on each arrival shows
    // them without rebuilding the model.
    connect(delegate, &ReadUserGridDelegate::avatarArrived, m_grid->viewport(),
            qOverload<>(&QWidget::update));
    m_users = new QStandardItemModel(this);
    m_grid->setModel(m_users);
    // The cast gives the initializer list a single element type. render selects pages by pointer,
    // so their order here does not matter.
    for (QWidget* page : {m_spinnerPage, m_errorPage, m_emptyPage, static_cast<QWidget*>(m_grid)})
        m_stack->addWidget(page);
    root->addWidget(m_stack, 1);
    // m_loading starts true, so this first render shows the spinner with the tab bar hidden.
    render();
}

QPushButton* GroupReadUsersSheet::makeTabButton(ReadUsersTab tab) {
    auto* button = new TabButton(
        tab == ReadUsersTab::read ? QStringLiteral("已读") : QStringLiteral("未读"), m_tabBar);
    button->setAccessibleName(tab == ReadUsersTab::read ? QStringLiteral("已读")
                                                        : QStringLiteral("未读"));
    // A click only records the tab and re-renders. render then sets both buttons' checked state
    // from m_tab, which also restores a checked tab that the click toggled off.
    connect(button, &QPushButton::clicked, this, [this, tab] { setTab(tab); });
    return button;
}

QWidget* GroupReadUsersSheet::makeErrorView() {
    auto* page = new QWidget(m_stack);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(S::kErrorSpacing);
    column->addStretch(1);
    column->addWidget(symbolLabel(QStringLiteral("exclamationmark.circle"), S::kErrorSymbolSize,
                                  Theme::textTertiary(), page));
    m_errorLabel = new QLabel(page);
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    m_errorLabel->setFont(pixelFont(font(), S::kErrorTextSize));
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1; padding: 0 %2px;")
                                    .arg(Theme::textSecondary().name())
                                    .arg(S::kErrorPadH));
    column->addWidget(m_errorLabel);
    m_retry = new QPushButton(QStringLiteral("重试"), page);
    m_retry->setFlat(true);
    m_retry->setAutoDefault(false);
    m_retry->setFont(pixelFont(font(), S::kErrorTextSize, QFont::Medium));
    m_retry->setStyleSheet(
        QStringLiteral("QPushButton { border: none; color: %1; }").arg(Theme::primary().name()));
    connect(m_retry, &QPushButton::clicked, this, &GroupReadUsersSheet::reload);
    column->addWidget(m_retry, 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

QWidget* GroupReadUsersSheet::makeEmptyView() {
    auto* page = new QWidget(m_stack);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(S::kEmptySpacing);
    column->addStretch(1);
    m_emptySymbol = new QLabel(page);
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_emptySymbol);
    m_emptyText = new QLabel(page);
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setFont(pixelFont(font(), S::kEmptyTextSize));
    m_emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::textSecondary().name()));
    column->addWidget(m_emptyText);
    column->addStretch(1);
    return page;
}

// Loading takes precedence over a stored error. "loaded" only means neither flag is set; it does
// not by itself mean m_payload holds data.
GroupReadUsersSheet::State GroupReadUsersSheet::state() const {
    if (m_loading) return State::loading;
    if (m_errorText) return State::failed;
    return State::loaded;
}

QPushButton* GroupReadUsersSheet::tabButton(ReadUsersTab tab) const {
    return tab == ReadUsersTab::read ? m_readTab : m_unreadTab;
}

void GroupReadUsersSheet::setTab(ReadUsersTab tab) {
    m_tab = tab;
    render();
}

void GroupReadUsersSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // std::exchange returns the old flag, so only the first show loads, and even that is skipped
    // if reload has already run.
    if (!std::exchange(m_started, true)) reload();
}

void GroupReadUsersSheet::reload() {
    m_started = true;
    // The task handle is not kept. The load runs on its own, and its QPointer and generation
    // checks govern what happens when it resumes.
    [[maybe_unused]] auto task = load();
}

QCoro::Task<> GroupReadUsersSheet::load() {
    QPointer<GroupReadUsersSheet> self(this);
    // Each load takes a new number. E.g. two quick retries make generations 1 and 2; when answer 1
    // arrives, m_generation is already 2, so that answer is dropped.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_errorText.reset();
    render();
    try {
        auto request = m_store.readUsers(m_groupid, m_mid);
        GroupMsgReadUsers answer = co_await std::move(request);
        // This check comes before any member is touched, because the dialog may have been
        // destroyed during the await.
        if (!self || generation != m_generation) co_return;
        m_payload = std::move(answer);
        // Opens on the first non-empty list: readers if there are any, otherwise non-readers, and
        // the read tab when both are empty. E.g. no readers and three non-readers selects unread.
        m_tab = !m_payload->reads.isEmpty()     ? ReadUsersTab::read
                : !m_payload->unreads.isEmpty() ? ReadUsersTab::unread
                                                : ReadUsersTab::read;
    } catch (const std::exception& error) {
        // Only std::exception is caught. A payload from an earlier load stays in place, but the
        // error page hides it.
        if (!self || generation != m_generation) co_return;
        m_errorText = kivo::errorText(error);
    }
    // This runs after both success and failure. A dropped answer returns before reaching it,
    // leaving m_loading to the newer load.
    m_loading = false;
    render();
}

void GroupReadUsersSheet::render() {
    // Every path shows exactly one stack page. The tab bar is visible only in the loaded state
    // with a payload.
    const State now = state();
    const bool loaded = now == State::loaded && m_payload;
    m_tabBar->setVisible(loaded);
    if (now == State::loading) {
        m_stack->setCurrentWidget(m_spinnerPage);
        return;
    }
    if (now == State::failed) {
        m_errorLabel->setText(*m_errorText);
        m_stack->setCurrentWidget(m_errorPage);
        return;
    }
    if (!m_payload) return;
    // The casts hold because both tab buttons come from makeTabButton. The counts come from the
    // payload's readcount and unreadcount, not from the list lengths.
    static_cast<TabButton*>(m_readTab)->setCount(m_payload->readcount);
    static_cast<TabButton*>(m_unreadTab)->setCount(m_payload->unreadcount);
    m_readTab->setChecked(m_tab == ReadUsersTab::read);
    m_unreadTab->setChecked(m_tab == ReadUsersTab::unread);
    const QList<GroupMsgReadUser>& users =
        m_tab == ReadUsersTab::read ? m_payload->reads : m_payload->unreads;
    // The symbol name is also kept in m_emptySymbolName so that emptySymbolName() can report it.
    if (users.isEmpty()) {
        const bool read = m_tab == ReadUsersTab::read;
        m_emptySymbolName = read ? QStringLiteral("eye") : QStringLiteral("eye.slash");
        m_emptySymbol->setPixmap(SymbolIcon::pixmap(m_emptySymbolName, S::kEmptySymbolSize,
                                                    Theme::textTertiary(), devicePixelRatioF()));
        m_emptyText->setText(read ? QStringLiteral("暂无已读成员")
                                  : QStringLiteral("暂无未读成员"));
        m_stack->setCurrentWidget(m_emptyPage);
        return;
    }
    // The model is rebuilt on every render, tab switches included, so the rows always match the
    // current tab's list.
    m_users->clear();
    for (const GroupMsgReadUser& user : users) {
        auto* item = new QStandardItem;
        item->setData(user.nick, ReadUserGridDelegate::NickRole);
        item->setData(user.nick, Qt::AccessibleTextRole);
        item->setData(user.uid, ReadUserGridDelegate::UidRole);
        // The avatar role is set only when the resource URL resolves; otherwise the row carries
        // just the nick and uid.
        if (const auto url = AppConfig::resolveResourceURL(user.avatar))
            item->setData(*url, ReadUserGridDelegate::AvatarRole);
        item->setEditable(false);
        m_users->appendRow(item);
    }
    m_stack->setCurrentWidget(m_grid);
}

} // namespace kivo
