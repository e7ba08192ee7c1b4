#pragma once

// The open conversation's messages, oldest first, under the "load earlier"
// button: one painted row per message, no widget per row. The view keeps
// its own row geometry (each row's height from the delegate's cached
// layout, and their running offsets). A long chat is measured lazily: rows
// near the viewport are laid out, the others count with an estimated height
// until they come near it, so an appended message, an older page or a merged
// one costs about what the screen shows, however long the chat. It scrolls to the
// newest message when messages arrive at the end, keeps the reading position
// when an older page arrives in front, and tells the store each time a row
// comes into view. Assistive technology finds each message with its context
// menu's items as actions. The keyboard reaches the list by Tab and moves
// among the messages with Up and Down, the current one outlined; the Menu
// key or Shift+F10 opens its context menu at it, and Return does what a
// click on it does.

#include "views/chat/bubbles/bubble_rules.h"
#include "views/chat/bubbles/message_bubble_delegate.h"
#include "views/chat/bubbles/message_list_context.h"
#include "views/common/painted_list_view.h"
#include "views/common/row_positions.h"

#include <QListView>
#include <QSet>
#include <QTimer>

#include <optional>
#include <vector>

class QMenu;
class QPlainTextEdit;
class QVariantAnimation;

namespace kivo {

class AppState;
class KeyboardRowCursor;
class MessageListActions;
class MessagePaneState;
class PaneSheetOpener;
class FileRevealer;
class VoicePlayer;
class RemotePictureLoader;

class MessageListView : public PaintedListView {
    Q_OBJECT
public:
    MessageListView(AppState& store, MessagePaneState& pane, PaneSheetOpener& sheets,
                    VoicePlayer& player, FileRevealer& revealer, QWidget* parent = nullptr);
    ~MessageListView() override;

    MessageBubbleDelegate* bubbleDelegate() const { return m_delegate; }
    MessageListActions* actions() const { return m_actions; }
    void setPictureLoader(RemotePictureLoader* loader);
    // Repaints the row a body named by its context's rowKey (a picture came).
    void repaintRowKey(qint64 rowKey);

    // Where things are, in viewport coordinates (also for tests and tools).
    bool showsLoadEarlier() const;
    QRect loadEarlierRect() const;
    // The rectangle of one part of a row; empty when the row has no such part.
    QRect partRect(const QModelIndex& index, BubblePart part) const;
    // The right-click menu of a row, owned by the caller; null where a row
    // has none (system lines).
    QMenu* createContextMenu(const QModelIndex& index);

    // The rows as assistive technology finds them: no painted buttons, and
    // the context menu's items as each row's actions.
    QStringList rowActions(int row) override;
    void triggerRowAction(int row, const QString& action) override;
    // The read-only text field laid over a text body while selecting in it.
    QPlainTextEdit* selectionEditor() const { return m_editor; }
    // The ids of the rows on screen now.
    const QSet<QString>& visibleRowIds() const { return m_visibleIds; }
    bool isAtBottom() const;
    // A scroll to the newest message is due or under way.
    bool isScrollAnimating() const;
    // How long a single click on an avatar waits for a second one before it
    // opens the profile (the desktop's double-click interval); tests shorten
    // it so that they need not wait out the desktop's setting.
    void setClickIntervalForTesting(int ms) { m_profileTimer.setInterval(ms); }

    QRect visualRect(const QModelIndex& index) const override;

    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;
    void reset() override;

Q_SIGNALS:
    // A message row came into view (again after it left); the store was told.
    void rowAppeared(const QString& rowId);

protected:
    void updateGeometries() override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    // The keys that move the current row are handled here (keyPressEvent),
    // none by the base view.
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return {}; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    QSize viewportSizeHint() const override;

    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // Row geometry.
    int rowWidth() const;
    int headerHeight() const;
    QFont loadEarlierFont() const;
    int loadEarlierHeight() const;
    int rowHeight(int row) const;
    void recomputeTops();
    // Measures every row again (cached layouts answer when their inputs
    // hold), keeping the reading position: all of a short list, the rows
    // near the viewport of a long one.
    void remeasureAll();
    void measureRow(int row);
    // Room for rows put in at `start`, with estimated heights (measured at
    // once in a short list).
    void insertUnmeasured(int start, int count);
    // Measures the rows near the viewport still counted with an estimate;
    // whether a height changed.
    bool measureNearViewport();
    // Measures the rows near the viewport, keeping the first row shown in
    // its place; now, or on the next turn of the event loop.
    void settleNearViewport();
    void settleLater();
    int rowAtContentY(int y) const; // the row at or after y; count when none
    struct Anchor {
        QString rowId;
        int delta = 0; // row top minus scroll value
        bool atBottom = false;
        int row = -1; // where the row was, looked at first when restoring
    };
    std::optional<Anchor> anchor() const;
    void restore(const std::optional<Anchor>& anchor);
    // remeasureAll, keeping this reading position.
    void remeasureKeeping(const std::optional<Anchor>& kept);

    // Scrolling and visibility.
    void onRowsAboutToBeInserted(int start, int end);
    void onRowsRemoved();
    void onLayoutAboutToBeChanged();
    void onLayoutChanged();
    void afterCountOrLastChange(bool keptPosition = false);
    void scheduleScrollToBottom(bool animated);
    void scrollToBottomNow(bool animated);
    void updateVisibleRows();

    // The items of a row's context menu; none for a system line.
    QList<BubbleRules::MenuItem> menuItemsAt(int row) const;

    // Clicks.
    struct Hit {
        int row = -1;
        QString rowId;
        BubbleHit hit;
        bool loadEarlier = false;
    };
    Hit hitAt(const QPoint& viewportPoint) const;
    void act(const Hit& hit);
    // The keyboard: what its outline goes round (the message's bubble, or a
    // system line's text, in viewport coordinates), the lowest row on
    // screen, the current row's menu at its bubble, and the click on it that
    // does something.
    QRect cursorRect(const QModelIndex& index) const;
    int lastShownRow() const;
    void openCurrentMenu();
    void pressCurrent();
    void openSelectionEditor(int row, const QRect& rect, QMouseEvent* press);
    void closeSelectionEditor();
    void forwardToEditor(QMouseEvent* event);

    AppState& m_store;
    // What the rows' painter reads of the user and the open chat.
    StoreMessageListContext m_paintContext;
    MessageBubbleDelegate* m_delegate = nullptr;
    MessageListActions* m_actions = nullptr;
    KeyboardRowCursor* m_cursor = nullptr;

    RowPositions m_positions;
    bool m_settling = false;
    bool m_settlePending = false;
    std::optional<Anchor> m_layoutAnchor; // the rows are being reordered
    int m_measuredWidth = -1;
    bool m_showedLoadEarlier = false;

    std::optional<Anchor> m_insertAnchor; // an older page arrives in front
    bool m_scrollPending = false;
    bool m_scrollAnimated = false;
    QVariantAnimation* m_scrollAnimation = nullptr;
    int m_lastCount = 0;
    QString m_lastRowId;
    QSet<QString> m_visibleIds;

    Hit m_press;
    bool m_suppressRelease = false;
    QTimer m_profileTimer; // a single click on an avatar waits out a double click
    std::optional<ChatMessage> m_profileMessage;

    QPlainTextEdit* m_editor = nullptr;
    QString m_editorRowId;
    bool m_forwardingToEditor = false;
};

} // namespace kivo
