#pragma once

// The moments feed under the header: the cover banner, one painted card per
// moment with a divider under it, and the paging footer, in one scrolling
// column; no widget per card. The view keeps its own row geometry (each
// card's height from the delegate's cached layout, and their running
// offsets); a long feed is measured lazily, the cards near the viewport
// first, the others counted with an estimate until they come near it.
//
// Each card has view state of its own (comment section open, and while it
// is open its comment box with the typed text, pictures and reply target).
// It lasts while the card keeps its identity: the moment's id, like state,
// like count and comment count. When one of these changes, the state goes.
//
// Assistive technology finds each card's painted buttons (the video cover,
// delete, like, comment and each shown comment's reply) as its children.
// The keyboard reaches the list by Tab, moves among the cards with Up and
// Down and among the current card's buttons with Left and Right, and
// presses the button it is on with Space or Return, through the same path
// as assistive technology; the card or button it is on is outlined.

#include "models/moments/moment_item.h"
#include "views/common/painted_list_view.h"
#include "views/common/row_positions.h"
#include "views/moments/delegates/moment_row_layout.h"
#include "views/moments/moment_video_player_sheet.h"

#include <QHash>
#include <QListView>
#include <QPointer>

#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kivo {

class AppState;
class KeyboardRowCursor;
class MomentCommentBox;
class MomentListModel;
class MomentRowDelegate;
class MomentsCoverBanner;
class RemotePictureLoader;

class MomentListView : public PaintedListView {
    Q_OBJECT
public:
    MomentListView(AppState& state, RemotePictureLoader& pictures, QWidget* parent = nullptr);
    ~MomentListView() override;

    // The card's identity: "42-true-3-1" (id, liked, like count, comment count).
    static QString rowKey(const MomentItem& item);

    MomentRowDelegate* rowDelegate() const { return m_delegate; }
    MomentsCoverBanner* banner() const { return m_banner; }
    QPushButton* loadMoreButton() const { return m_loadMore; }
    QLabel* endLabel() const { return m_endLabel; }
    // The open comment box of a moment; null while its section is closed.
    MomentCommentBox* commentBox(qint64 id) const;
    bool showsComments(qint64 id) const;
    void setShowComments(qint64 id, bool show);
    // The player sheet of the last video opened, while it is open.
    MomentVideoPlayerSheet* videoSheet() const { return m_videoSheet; }
    QPlainTextEdit* selectionEditor() const { return m_editor; }

    // A part of a row, in viewport coordinates; empty when the row has none.
    QRect partRect(int row, MomentRowPart part, int comment = -1);
    // Does what a click on that part does.
    void activate(int row, MomentRowPart part, int comment = -1);

    // The cards as assistive technology finds them: their painted buttons,
    // named as their tooltips, and no context menu.
    QList<Control> rowControls(int row) override;
    void pressRowControl(int row, int key) override;
    QStringList rowActions(int) override { return {}; }
    void triggerRowAction(int, const QString&) override {}
    int keyboardRowControl() const override { return m_cursorKey; }

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;
    void reset() override;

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

    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // A reply button's key among a card's controls: past the card's own
    // parts, by its comment.
    static constexpr int kReplyKeyBase = 1000;

    struct RowState {
        QString key;
        bool showComments = false;
        QPointer<MomentCommentBox> box;
    };

    // Geometry (moment_list_view_rows.cpp).
    int rowWidth() const;
    int footerHeight() const;
    void measureRow(int row);
    void remeasureAll();
    bool measureNearViewport();
    void settleNearViewport();
    void recomputeTops();
    int rowAtContentY(int y) const;
    void placeWidgets();
    void updateFooter();
    void onRowsRemoved();

    // Card state.
    MomentRowContext contextOf(qint64 id) const;
    // Drops the state of a card whose identity changed; true when it did.
    bool reconcile(const MomentItem& item);
    void dropState(qint64 id);
    MomentCommentBox* ensureBox(qint64 id);
    void invalidateRow(qint64 id);

    struct Hit {
        int row = -1;
        qint64 id = 0;
        MomentRowHit part;
    };
    Hit hitAt(const QPoint& point) const;
    // The keyboard (moment_list_view_keys.cpp): the current card's button
    // it is on, or none.
    std::optional<Control> keyboardControl();
    int firstShownRow() const;
    void stepControl(int delta);
    void pressKeyboardControl();
    void revealInViewport(const QRect& rect);
    // Scrolls a widget laid over the cards (a comment box's field or
    // button) into view when it takes the focus, and once more when the
    // card's layout has settled.
    void revealFocused(QWidget* focused);
    QRect keyboardMark();
    // Tab goes from the list into a card's comment box and back.
    void chainAfterList(QWidget* box);
    void openVideo(const MomentItem& item);
    void openSelectionEditor(int row, QMouseEvent* press);
    void closeSelectionEditor();

    AppState& m_state;
    MomentListModel* m_model = nullptr;
    RemotePictureLoader& m_pictures;
    MomentRowDelegate* m_delegate = nullptr;
    MomentsCoverBanner* m_banner = nullptr;
    QWidget* m_footer = nullptr;
    QPushButton* m_loadMore = nullptr;
    QLabel* m_endLabel = nullptr;
    QPointer<MomentVideoPlayerSheet> m_videoSheet;
    KeyboardRowCursor* m_cursor = nullptr;
    int m_cursorKey = -1; // the current card's button the keyboard is on; none below 0

    QHash<qint64, RowState> m_rows;
    RowPositions m_positions;
    int m_measuredWidth = -1;
    bool m_settling = false;

    Hit m_press;
    QPlainTextEdit* m_editor = nullptr;
    qint64 m_editorId = 0;
    bool m_forwardingToEditor = false;
};

} // namespace kivo
