/*
 * Builds the chat tab's session list: a top bar with a search field and the round "+" menu button,
 * a separator line, then a stacked body that shows either the painted session list or an empty
 * state. Rows come from a SessionSectionModel over the store's session list. A click, or Return on
 * the keyboard cursor's row, goes through activate, which either toggles the folded group or asks
 * the conversation store to select the session. The glass preference is read at construction and
 * followed through applyGlass, which drives what the top bar, the separator, the body and the "+"
 * button paint. The "+" menu opens its sheets from factories, and each open sheet is tracked
 * through a QPointer that clears when the dialog deletes itself on close.
 */
#include "views/chat/chat_list_view.h"

#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
#include "util/log.h"
#include "views/chat/chat_style.h"
#include "views/chat/delegates/session_row_delegate.h"
#include "views/chat/painted_panel.h"
#include "views/chat/session_section_model.h"
#include "views/common/glass_preference.h"
#include "views/common/keyboard_row_cursor.h"
#include "views/common/kivo_visual_effect.h"
#include "views/common/list_search_field.h"
#include "views/common/painted_list_view.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kivo {

using namespace ChatStyle;

namespace {

// The "+" button: a ringed circle with the plus symbol; the circle is its
// hit area.
class PlusButton : public QToolButton {
public:
    explicit PlusButton(QWidget* parent)
        : QToolButton(parent) {
        setFixedSize(kPlusFrame, kPlusFrame);
        setCursor(Qt::PointingHandCursor);
        // InstantPopup makes a press open the menu straight away, with no separate click action.
        // The style sheet below hides the menu arrow so that only the painted circle shows.
        setPopupMode(QToolButton::InstantPopup);
        setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    }
    bool glass = false;

protected:
    // Only presses inside the inscribed circle count. At kPlusFrame 28 the radius is 14: a press
    // at the corner (0,0) is at offset (-14,-14) from the centre, and 392 > 196 rejects it.
    bool hitButton(const QPoint& pos) const override {
        const QPointF centre = QRectF(rect()).center();
        const QPointF d = QPointF(pos) - centre;
        return d.x() * d.x() + d.y() * d.y() <= (width() / 2.0) * (width() / 2.0);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The circle is inset by half the pen width so that the ring's stroke stays inside the
        // widget's rectangle.
        const QRectF circle =
            QRectF(rect()).adjusted(kPlusRing / 2, kPlusRing / 2, -kPlusRing / 2, -kPlusRing / 2);
        QColor ring = Theme::textTertiary();
        ring.setAlphaF(float(kPlusRingPlain));
        painter.setPen(QPen(glass ? whiteAt(kPlusRingGlass) : ring, kPlusRing));
        painter.setBrush(glass ? whiteAt(kPlusFillGlass) : Theme::fieldFill());
        painter.drawEllipse(circle);
        const QPixmap symbol = SymbolIcon::pixmap(
            QStringLiteral("plus"), kPlusSymbolSize,
            glass ? whiteAt(kPlusSymbolGlass) : Theme::textSecondary(), devicePixelRatioF());
        painter.drawPixmap(
            QPointF((width() - kPlusSymbolSize) / 2.0, (height() - kPlusSymbolSize) / 2.0), symbol);
    }
};

} // namespace

ChatListView::ChatListView(AppState& state, Sheets sheets, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_sheets(std::move(sheets))
    , m_glass(GlassPreference::enabled()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_topBar = new PaintedPanel(
        [this](QPainter& painter, const QRect& rect) {
            // Outside glass mode the top bar paints nothing, so the panel fill from this widget's
            // own paintEvent shows through.
            if (m_glass) LiquidGlassHeaderBackground::paint(painter, rect);
        },
        this);
    buildTopBar(m_topBar);
    layout->addWidget(m_topBar);

    m_separator = new PaintedPanel(
        [this](QPainter& painter, const QRect& rect) {
            QColor line = Theme::separator();
            line.setAlphaF(float(kTopSeparatorPlain));
            painter.fillRect(rect, m_glass ? whiteAt(kTopSeparatorGlass) : line);
        },
        this);
    m_separator->setFixedHeight(kTopSeparatorHeight);
    layout->addWidget(m_separator);

    auto* bodyBackground = new PaintedPanel(
        [this](QPainter& painter, const QRect& rect) {
            QColor panel = Theme::panel();
            if (m_glass) panel.setAlphaF(float(kListBodyGlass));
            // Source mode writes the colour with its alpha as it is, without blending. In glass
            // mode the body therefore becomes exactly 92% opaque instead of building up over
            // whatever is beneath it.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(rect, panel);
        },
        this);
    auto* bodyLayout = new QVBoxLayout(bodyBackground);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(bodyBackground);
    bodyLayout->addWidget(m_body);
    layout->addWidget(bodyBackground, 1);

    m_rows = new SessionSectionModel(state.sessions()->list(), this);
    m_list = new PaintedListView(m_body);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view keeps no selection of its own. The highlighted row comes from the delegate's
    // callback, which asks the store for the selected session ID.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    m_list->setAccessibleName(QStringLiteral("会话列表"));
    m_list->setModel(m_rows);
    // Through the QPointer, the callback gives nullopt instead of reaching a store that is already
    // gone.
    const QPointer<ConversationStore> conversation = state.conversation();
    m_delegate = new SessionRowDelegate(
        [conversation]() -> std::optional<qint64> {
            return conversation ? conversation->selectedSessionID() : std::nullopt;
        },
        *m_rows, *m_list);
    m_list->setItemDelegate(m_delegate);
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex& index) { activate(index.row()); });
    // The filter intercepts Return and Enter in eventFilter below.
    m_list->installEventFilter(this);
    m_cursor = new KeyboardRowCursor(*m_list);
    m_delegate->setKeyboardCursor(m_cursor);

    m_empty = new QWidget(m_body);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setSpacing(kEmptySpacing);
    emptyLayout->addStretch(1);
    m_emptySymbol = new QLabel(m_empty);
    m_emptySymbol->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_emptySymbol);
    m_emptyText = new QLabel(m_empty);
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setAlignment(Qt::AlignCenter);
    QFont emptyFont = m_emptyText->font();
    emptyFont.setPixelSize(kEmptyTextSize);
    m_emptyText->setFont(emptyFont);
    QPalette emptyPalette = m_emptyText->palette();
    emptyPalette.setColor(QPalette::WindowText, Theme::textSecondary());
    m_emptyText->setPalette(emptyPalette);
    emptyLayout->addWidget(m_emptyText);
    emptyLayout->addStretch(1);

    // The list is page 0 and the empty state is page 1; updateBody switches between them by
    // widget, not by index.
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);

    // Any change in the row count can move the body between the list and the empty state.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &ChatListView::updateBody);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &ChatListView::updateBody);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, &ChatListView::updateBody);
    // The tint follows the open chat, which the store changes on its own
    // schedule.
    connect(state.conversation(), &ConversationStore::selectedSessionIDChanged, m_list->viewport(),
            qOverload<>(&QWidget::update));
    connect(&GlassPreference::shared(), &GlassPreference::changed, this, &ChatListView::applyGlass);
    // Both calls run once here so the first frame already matches the glass setting and the row
    // count.
    applyGlass(m_glass);
    updateBody();
}

void ChatListView::buildTopBar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(kTopBarPadH, 0, kTopBarPadH, 0);
    row->setSpacing(kTopBarSpacing);
    m_search = new ListSearchField(QStringLiteral("搜索"), false, m_glass, bar);
    row->addWidget(m_search, 1);
    // textEdited fires only for the user's own edits. updateBody runs here as well so the empty
    // state's wording follows the filter even when the row count stays at zero.
    connect(m_search, &ListSearchField::textEdited, this, [this](const QString& text) {
        m_rows->setFilter(text);
        updateBody();
    });

    auto* plus = new PlusButton(bar);
    m_plus = plus;
    plus->setToolTip(QStringLiteral("加好友 / 发起群聊"));
    plus->setAccessibleName(QStringLiteral("加好友 / 发起群聊"));
    auto* menu = new QMenu(plus);
    // The menu icons are rendered once, at the device pixel ratio the widget has while it is being
    // built.
    const qreal ratio = devicePixelRatioF();
    QAction* addFriend =
        menu->addAction(QIcon(SymbolIcon::pixmap(QStringLiteral("person.badge.plus"),
                                                 kMenuSymbolSize, Theme::text(), ratio)),
                        QStringLiteral("加好友"));
    // Both menu actions only show their sheet. setShowAddFriend and setShowCreateGroup return
    // early if that sheet is already open.
    connect(addFriend, &QAction::triggered, this, [this] { setShowAddFriend(true); });
    QAction* createGroup =
        menu->addAction(QIcon(SymbolIcon::pixmap(QStringLiteral("person.3"), kMenuSymbolSize,
                                                 Theme::text(), ratio)),
                        QStringLiteral("发起群聊"));
    connect(createGroup, &QAction::triggered, this, [this] { setShowCreateGroup(true); });
    plus->setMenu(menu);
    row->addWidget(plus, 0, Qt::AlignVCenter);
}

bool ChatListView::showsEmptyState() const {
    return m_body->currentWidget() == m_empty;
}

QString ChatListView::emptyText() const {
    return m_emptyText->text();
}

void ChatListView::updateBody() {
    // The empty state's symbol and text are updated only while there are no rows; otherwise only
    // the page switch at the end runs.
    const bool empty = m_rows->rowCount() == 0;
    if (empty) {
        // The raw text decides: a filter of only spaces searches nothing but
        // still says that nothing matched.
        const bool filtered = !m_rows->filter().isEmpty();
        const QString symbol =
            filtered ? QStringLiteral("magnifyingglass") : QStringLiteral("tray");
        // The pixmap is rendered again only when the symbol name changes, not on every row change.
        if (symbol != m_emptySymbolName) {
            m_emptySymbolName = symbol;
            m_emptySymbol->setPixmap(SymbolIcon::pixmap(
                symbol, kEmptySymbolSize, Theme::textTertiary(), devicePixelRatioF()));
        }
        m_emptyText->setText(filtered ? QStringLiteral("无匹配结果") : QStringLiteral("暂无会话"));
    }
    m_body->setCurrentWidget(empty ? m_empty : m_list);
}

void ChatListView::applyGlass(bool glass) {
    m_glass = glass;
    m_search->setGlass(glass);
    // The cast holds because buildTopBar always creates m_plus as a PlusButton.
    static_cast<PlusButton*>(m_plus)->glass = glass;
    // Each painted part reads m_glass in its own paint code, so each one is repainted here.
    update();
    m_topBar->update();
    m_separator->update();
    m_plus->update();
}

void ChatListView::activate(int row) {
    // A row index outside the model, for example one from a list that has just shrunk, is ignored.
    if (row < 0 || row >= m_rows->rowCount()) return;
    // The folded row does not open a chat; it shows or hides the folded chats instead.
    if (m_rows->kindAt(row) == SessionSectionModel::RowKind::Folded) {
        m_rows->setShowFolded(!m_rows->showFolded());
        return;
    }
    const SessionRow* session = m_rows->sessionRowAt(row);
    // Rows that carry no session do nothing.
    if (!session) return;
    logLine(QStringLiteral("[chat] select ") + session->displayName);
    // Also for the open chat: the store decides whether anything is due.
    m_state.conversation()->selectSession(session->session);
}

bool ChatListView::eventFilter(QObject* watched, QEvent* event) {
    // The list's own answer to Return (its activated signal) also comes with
    // a double click, or a single one under some styles; the row opens once.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list->currentIndex().isValid()) {
            activate(m_list->currentIndex().row());
            // Returning true consumes the key, so the row is opened once and the view does not
            // also handle the key.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatListView::setShowAddFriend(bool show) {
    // The open state is whether the QPointer is still set. Because the dialog deletes itself on
    // close, the pointer clears and the state reads false again.
    if (show == showAddFriend()) return;
    if (show)
        presentSheet(m_addFriend, m_sheets.addFriend, "AddFriendSheet");
    else if (m_addFriend)
        m_addFriend->reject();
}

void ChatListView::setShowCreateGroup(bool show) {
    if (show == showCreateGroup()) return;
    if (show)
        presentSheet(m_createGroup, m_sheets.createGroup, "CreateGroupSheet");
    else if (m_createGroup)
        m_createGroup->reject();
}

void ChatListView::presentSheet(QPointer<QDialog>& slot, const SheetFactory& factory,
                                const char* name) {
    // An empty factory, or one that returns null, leaves the slot unset, so the sheet counts as
    // not shown and the failure is only logged.
    QDialog* dialog = factory ? factory(m_state, this) : nullptr;
    if (!dialog) {
        logLine(QStringLiteral("[chat] no sheet registered: ") + QLatin1String(name));
        return;
    }
    slot = dialog;
    // With delete-on-close, the QPointer in the slot clears as soon as the user dismisses the
    // sheet.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Window modality blocks only the window under the sheet, and open() returns at once instead
    // of running a nested loop as exec() would.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
}

void ChatListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the list becomes visible it refreshes the folded row and asks the store for the
    // sessions, with false passed so the store decides whether a reload is due.
    m_rows->refreshFolded();
    // The store decides whether a reload is due.
    m_state.sessions()->refreshSessions(false);
}

void ChatListView::paintEvent(QPaintEvent*) {
    // In glass mode nothing is painted here, so what lies behind the widget shows through the top
    // bar.
    if (m_glass) return;
    QPainter painter(this);
    painter.fillRect(rect(), Theme::panel());
}

} // namespace kivo
