/*
 * Turns the viewport's mouse presses, releases, double clicks, keys, tooltip requests and
 * context-menu requests into calls on MessageListActions. hitAt finds which row and which part of
 * it a point lies on, and a click acts only when its press and release find the same message and
 * the same part. A single click on an avatar waits on m_profileTimer, so that a double click can
 * cancel it and pat instead. A press on a message's text lays a read-only QPlainTextEdit over the
 * bubble and forwards the mouse to it until the editor closes. Right-click menus and
 * assistive-technology actions are both built from menuItemsAt, and Return goes through hitAt and
 * act as a click would.
 */
#include "views/chat/message_list_view.h"

#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/lists/message_list_model.h"
#include "views/chat/bubbles/bubble_style.h"
#include "views/chat/message_list_actions.h"
#include "views/chat/message_list_style.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolTip>

// Clicks, keys, tooltips and the context menu of the message list.

namespace kivo {

namespace {

// Shown by viewportEvent while the pointer rests on an avatar.
const QString kAvatarTip = QStringLiteral("单击查看资料，双击拍一拍");

} // namespace

// --- Clicks ----------------------------------------------------------------------------

MessageListView::Hit MessageListView::hitAt(const QPoint& point) const {
    // The load-earlier button is tested before the rows; a hit on it carries no row.
    Hit hit;
    if (loadEarlierRect().contains(point)) {
        hit.loadEarlier = true;
        return hit;
    }
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return hit;
    hit.row = index.row();
    hit.rowId = m_store.conversation()->messages()->rowAt(hit.row).rowId;
    const QRect rect = visualRect(index);
    // The delegate tests in row coordinates, so the point is moved by the row's top-left and the
    // part's rect moved back, leaving hit.hit.rect in viewport coordinates.
    hit.hit = m_delegate->hitTest(hit.row, rowWidth(), point - rect.topLeft());
    hit.hit.rect.translate(rect.topLeft());
    return hit;
}

QRect MessageListView::partRect(const QModelIndex& index, BubblePart part) const {
    const auto layout = m_delegate->layoutFor(index.row(), rowWidth());
    if (!layout) return {};
    const BubbleLayout& l = *layout;
    QRect rect;
    switch (part) {
    case BubblePart::None:
        break;
    case BubblePart::CheckMark:
        rect = l.check;
        break;
    case BubblePart::Avatar:
        rect = l.system ? QRect() : l.avatar;
        break;
    // Any other receipt kind has no clickable count, so the rect stays empty.
    case BubblePart::ReadCount:
        if (l.receipt.kind == BubbleRules::ReceiptKind::ReadCount) rect = l.receiptText.rect;
        break;
    case BubblePart::Body:
    case BubblePart::Text:
        rect = l.system ? QRect() : l.body;
        break;
    case BubblePart::Bubble:
        rect = l.system ? QRect() : l.bubble;
        break;
    }
    // An empty part becomes a null QRect, so callers can test isEmpty; any other part is moved
    // from row to viewport coordinates.
    return rect.isEmpty() ? QRect() : rect.translated(visualRect(index).topLeft());
}

void MessageListView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // The editor is a child of the viewport, so a press that reaches the view lies outside it and
    // closes it.
    if (m_editor && !m_editor->geometry().contains(point)) closeSelectionEditor();
    // Cleared on every press, so a release after a right or middle press finds no row and does
    // nothing.
    m_press = {};
    m_suppressRelease = false;
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    const Hit hit = hitAt(point);
    // A text press is not stored in m_press: its moves and release go to the editor instead of
    // act.
    if (hit.hit.part == BubblePart::Text) {
        openSelectionEditor(hit.row, hit.hit.rect, event);
        return;
    }
    m_press = hit;
}

void MessageListView::mouseMoveEvent(QMouseEvent* event) {
    if (m_forwardingToEditor) forwardToEditor(event);
}

void MessageListView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_forwardingToEditor) {
        forwardToEditor(event);
        m_forwardingToEditor = false;
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // The press is consumed by each left release. m_suppressRelease, set by an avatar double
    // click, swallows the release that ends it.
    const Hit press = std::exchange(m_press, Hit{});
    if (std::exchange(m_suppressRelease, false)) return;
    const Hit release = hitAt(event->position().toPoint());
    if (press.loadEarlier && release.loadEarlier) {
        m_actions->loadEarlier();
        return;
    }
    // Rows are compared by id, so a message that moved between press and release still counts. A
    // press on row 5's body released on its avatar has differing parts and does nothing.
    if (press.row < 0 || press.rowId != release.rowId || press.hit.part != release.hit.part) return;
    act(release);
}

void MessageListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const Hit hit = hitAt(event->position().toPoint());
    if (hit.hit.part == BubblePart::Avatar) {
        // The double click wins over the single click that started it.
        m_profileTimer.stop();
        m_profileMessage.reset();
        // Without this the closing release would start the profile timer again.
        m_suppressRelease = true;
        m_actions->patAvatar(m_store.conversation()->messages()->at(hit.row));
        return;
    }
    // Anything else counts as a second click.
    m_press = hit;
}

void MessageListView::act(const Hit& hit) {
    MessageListModel* model = m_store.conversation()->messages();
    // The row may have gone between press and release.
    if (hit.row < 0 || hit.row >= model->count()) return;
    const ChatMessage& message = model->at(hit.row);
    switch (hit.hit.part) {
    case BubblePart::CheckMark:
        m_actions->toggleSelected(message);
        return;
    case BubblePart::ReadCount:
        m_actions->openReadUsers(message);
        return;
    case BubblePart::Body:
        m_actions->perform(hit.hit.action, message);
        return;
    case BubblePart::Avatar:
        // The message is held by value until m_profileTimer fires; a double click in the meantime
        // stops the timer and drops it.
        m_profileMessage = message;
        m_profileTimer.start();
        return;
    case BubblePart::None:
    case BubblePart::Text:
    case BubblePart::Bubble:
        return;
    }
}

void MessageListView::contextMenuEvent(QContextMenuEvent* event) {
    // The Menu key: the desktop places it at the pointer, wherever that is.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        openCurrentMenu();
        return;
    }
    const Hit hit = hitAt(event->pos());
    // Only the message itself opens a menu; an avatar, a check mark or empty space opens none.
    if (hit.hit.part != BubblePart::Body && hit.hit.part != BubblePart::Text &&
        hit.hit.part != BubblePart::Bubble)
        return;
    QMenu* menu = createContextMenu(m_store.conversation()->messages()->index(hit.row));
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// --- Keys ------------------------------------------------------------------------------

QRect MessageListView::cursorRect(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    const QRect bubble = partRect(index, BubblePart::Bubble);
    if (!bubble.isEmpty()) return bubble;
    const auto layout = m_delegate->layoutFor(index.row(), rowWidth());
    if (!layout || !layout->system) return {};
    return layout->systemText.rect.translated(visualRect(index).topLeft());
}

int MessageListView::lastShownRow() const {
    // rowAtContentY gives the row at or after y, which may start below the viewport. For example,
    // if the bottom falls in the spacing before row 8, the loop steps back to row 7.
    const int count = m_positions.laidOutCount();
    if (count == 0) return -1;
    const int bottom = verticalOffset() + viewport()->height() - 1;
    int row = std::min(rowAtContentY(bottom), count - 1);
    while (row > 0 && m_positions.top(row) > bottom)
        --row;
    return row;
}

void MessageListView::keyPressEvent(QKeyEvent* event) {
    // A key the text selection's editor left unused is not for the list.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    const int key = event->key();
    // The keypad flag is dropped, so the keypad's Enter and arrows count as unmodified.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        openCurrentMenu();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        pressCurrent();
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && modifiers == Qt::NoModifier) {
        m_cursor->step(key == Qt::Key_Up ? -1 : 1, m_positions.laidOutCount(), lastShownRow());
        return;
    }
    QListView::keyPressEvent(event);
}

void MessageListView::focusInEvent(QFocusEvent* event) {
    // The keyboard starts at the newest message on screen.
    m_cursor->enter(event->reason(), lastShownRow());
    QListView::focusInEvent(event);
}

void MessageListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    PaintedListView::currentChanged(current, previous);
    // The outline reaches past its row's rectangle.
    viewport()->update();
}

void MessageListView::openCurrentMenu() {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return;
    scrollTo(index);
    QMenu* menu = createContextMenu(index);
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Clipped to the viewport, so a tall bubble partly scrolled off still gets its menu on screen.
    const QRect shown = cursorRect(index) & viewport()->rect();
    menu->popup(viewport()->mapToGlobal(shown.center()));
}

void MessageListView::pressCurrent() {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return;
    scrollTo(index);
    // In multi-select the check mark is what a message's click picks.
    const QRect check = partRect(index, BubblePart::CheckMark);
    // The row is pressed through hitAt at the part's centre, because a body's action depends on
    // the point hit. The act call only follows if that point lands on the same row's check mark or
    // body.
    const QRect target = check.isEmpty() ? partRect(index, BubblePart::Body) : check;
    if (target.isEmpty()) return;
    const Hit hit = hitAt(target.center());
    if (hit.row == index.row() &&
        (hit.hit.part == BubblePart::CheckMark || hit.hit.part == BubblePart::Body))
        act(hit);
}

QList<BubbleRules::MenuItem> MessageListView::menuItemsAt(int row) const {
    MessageListModel* model = m_store.conversation()->messages();
    // An empty list here makes createContextMenu return null and rowActions return no names.
    if (row < 0 || row >= model->count()) return {};
    const ChatMessage& message = model->at(row);
    if (message.isSystem()) return {};
    const bool mine = BubbleRules::isMine(message, m_store.account()->currentUser());
    return BubbleRules::menuItems(message, mine);
}

QMenu* MessageListView::createContextMenu(const QModelIndex& index) {
    if (!index.isValid()) return nullptr;
    const QList<BubbleRules::MenuItem> items = menuItemsAt(index.row());
    if (items.isEmpty()) return nullptr;
    // A copy, which each action's lambda captures.
    const ChatMessage message = m_store.conversation()->messages()->at(index.row());
    auto* menu = new QMenu(this);
    // The menu can outlive the actions object, so each trigger checks the guarded pointer first.
    QPointer<MessageListActions> actions(m_actions);
    for (const BubbleRules::MenuItem item : items) {
        QAction* action = menu->addAction(BubbleRules::menuText(item));
        action->setProperty("destructive", BubbleRules::isDestructive(item));
        // The message as shown when the menu opened, whatever arrives since.
        connect(action, &QAction::triggered, this, [actions, item, message] {
            if (actions) actions->perform(item, message);
        });
    }
    return menu;
}

QStringList MessageListView::rowActions(int row) {
    QStringList names;
    // Actions are named by their menu text, and triggerRowAction finds them by that text; with two
    // equal texts, the first item wins.
    for (const BubbleRules::MenuItem item : menuItemsAt(row))
        names << BubbleRules::menuText(item);
    return names;
}

void MessageListView::triggerRowAction(int row, const QString& action) {
    for (const BubbleRules::MenuItem item : menuItemsAt(row)) {
        if (BubbleRules::menuText(item) != action) continue;
        // A copy: the action may remove the row it reads.
        const ChatMessage message = m_store.conversation()->messages()->at(row);
        m_actions->perform(item, message);
        return;
    }
}

bool MessageListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Every tooltip event is consumed. Over anything but an avatar the tooltip is hidden, so
        // the base view's tooltips never show.
        if (hitAt(help->pos()).hit.part == BubblePart::Avatar)
            QToolTip::showText(help->globalPos(), kAvatarTip, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

// --- Text selection ------------------------------------------------------------------

void MessageListView::openSelectionEditor(int row, const QRect& rect, QMouseEvent* press) {
    // Only one editor exists at a time.
    closeSelectionEditor();
    const auto layout = m_delegate->layoutFor(row, rowWidth());
    // A body with no text layout gets no editor, and its press then acts on nothing, since
    // mousePressEvent returned before storing it.
    if (!layout || !layout->text.layout) return;
    auto* editor = new QPlainTextEdit(viewport());
    editor->setObjectName(QStringLiteral("messageTextSelection"));
    editor->setReadOnly(true);
    editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    editor->setContextMenuPolicy(Qt::NoContextMenu); // the bubble's own menu answers
    editor->document()->setDocumentMargin(0);
    // Font, colours and text come from the painted layout, so the overlay matches the bubble
    // beneath it.
    editor->setFont(layout->text.layout->font());
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base,
                     layout->inputs.isMine ? Theme::bubbleMine() : Theme::bubbleOther());
    palette.setColor(QPalette::Text, layout->text.colour);
    editor->setPalette(palette);
    editor->setPlainText(layout->text.layout->text());
    // A little wider than the painted text, so the lines break alike.
    editor->setGeometry(rect.adjusted(0, 0, 4, 2));
    // eventFilter watches it for Escape and for losing focus.
    editor->installEventFilter(this);
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
    m_editor = editor;
    // rowsAboutToBeRemoved and dataChanged close the editor when this row goes or changes.
    m_editorRowId = m_store.conversation()->messages()->rowAt(row).rowId;
    // The opening press is forwarded so the selection starts where the user pressed. Moves and the
    // release follow while this flag holds.
    m_forwardingToEditor = true;
    forwardToEditor(press);
}

void MessageListView::forwardToEditor(QMouseEvent* event) {
    if (!m_editor) {
        m_forwardingToEditor = false;
        return;
    }
    QWidget* target = m_editor->viewport();
    // The event is rebuilt at the editor viewport's local position and delivered synchronously.
    const QPointF local = target->mapFrom(viewport(), event->position());
    QMouseEvent copy(event->type(), local, event->globalPosition(), event->button(),
                     event->buttons(), event->modifiers());
    QApplication::sendEvent(target, &copy);
}

void MessageListView::closeSelectionEditor() {
    m_forwardingToEditor = false;
    m_editorRowId.clear();
    if (!m_editor) return;
    QPlainTextEdit* editor = std::exchange(m_editor, nullptr);
    editor->removeEventFilter(this);
    editor->hide();
    // Deleted later, because this can run inside the editor's own event handling (Escape in the
    // filter, or focus loss).
    editor->deleteLater();
}

bool MessageListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            closeSelectionEditor();
            return true;
        }
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            QTimer::singleShot(0, this, [this] {
                if (m_editor && !m_editor->hasFocus()) closeSelectionEditor();
            });
        }
    }
    return QListView::eventFilter(watched, event);
}

} // namespace kivo
