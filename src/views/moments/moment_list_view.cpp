// The moments list: its cards' view state, clicks, the text selection
// viewer, the video sheet and painting.

#include "views/moments/moment_list_view.h"

#include "services/avatars/remote_picture_loader.h"
#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/feed_store.h"
#include "services/store/lists/moment_list_model.h"
#include "views/common/keyboard_focus_ring.h"
#include "views/common/keyboard_row_cursor.h"
#include "views/common/theme.h"
#include "views/moments/delegates/moment_row_delegate.h"
#include "views/moments/moment_comment_box.h"
#include "views/moments/moment_video_player_sheet.h"
#include "views/moments/moments_cover_banner.h"
#include "views/moments/moments_style.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>

namespace kivo {

namespace {

namespace S = MomentsStyle;

// Gives the name a press would act on: "取消点赞" while the moment is liked, "点赞" otherwise. It serves
// as both the accessible name and the hover tooltip, so the two always agree.
QString likeTip(bool liked) {
    return liked ? QStringLiteral("取消点赞") : QStringLiteral("点赞");
}

// Used by the video cover's accessible name in rowControls and by its hover tooltip in
// mouseMoveEvent, so both read the same.
const QString kPlayVideoTip = QStringLiteral("播放视频");

} // namespace

// Joins the id, the like state, the like count and the comment count with hyphens. A liked moment
// 42 with 3 likes and 1 comment gives "42-true-3-1". reconcile compares this string with the one
// stored when the card's state was made, so a change in any of the four drops that state.
QString MomentListView::rowKey(const MomentItem& item) {
    return QString::number(item.id) + u'-' +
           (item.liked ? QStringLiteral("true") : QStringLiteral("false")) + u'-' +
           QString::number(item.likeCount) + u'-' + QString::number(item.commentCount);
}

// The delegate, banner, footer and store connections are all set up before setModel. That way the
// first rows the model hands over already have a delegate to measure them, and the footer starts
// from the store's current paging state.
MomentListView::MomentListView(AppState& state, RemotePictureLoader& pictures, QWidget* parent)
    : PaintedListView(parent)
    , m_state(state)
    , m_model(state.feeds()->moments())
    , m_pictures(pictures) {
    setObjectName(QStringLiteral("momentList"));
    setAccessibleName(QStringLiteral("生活录"));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    m_cursor = new KeyboardRowCursor(*this);
    // The delegate asks back for each card's view context through contextOf, by moment id. This is
    // how an open comment section and its box height reach the card's layout without the delegate
    // keeping view state of its own.
    m_delegate = new MomentRowDelegate(
        *m_model, [this](qint64 id) { return contextOf(id); }, this);
    m_delegate->setPictureLoader(&m_pictures);
    m_delegate->setView(this);
    setItemDelegate(m_delegate);

    // The banner and the footer are created on the viewport, like the comment boxes and the text
    // selection viewer, so they lie over the painted column rather than beside it.
    m_banner = new MomentsCoverBanner(m_pictures, viewport());
    m_footer = new QWidget(viewport());
    auto* footerRow = new QHBoxLayout(m_footer);
    footerRow->setContentsMargins(S::kFooterPadding, S::kFooterPadding, S::kFooterPadding,
                                  S::kFooterPadding);
    // The load-more button and the end label sit side by side between two stretches. updateFooter
    // runs whenever the store's loading or has-more state changes, and once more at the end of
    // construction.
    m_loadMore = new QPushButton(QStringLiteral("加载更多"), m_footer);
    m_loadMore->setFlat(true);
    m_loadMore->setCursor(Qt::PointingHandCursor);
    QPalette palette = m_loadMore->palette();
    palette.setColor(QPalette::ButtonText, Theme::primary());
    m_loadMore->setPalette(palette);
    m_endLabel = new QLabel(QStringLiteral("没有更多了"), m_footer);
    QFont endFont = m_endLabel->font();
    endFont.setPixelSize(S::kFooterEndTextSize);
    m_endLabel->setFont(endFont);
    QPalette endPalette = m_endLabel->palette();
    endPalette.setColor(QPalette::WindowText, Theme::textTertiary());
    m_endLabel->setPalette(endPalette);
    footerRow->addStretch(1);
    footerRow->addWidget(m_loadMore);
    footerRow->addWidget(m_endLabel);
    footerRow->addStretch(1);
    connect(m_loadMore, &QPushButton::clicked, this, [this] {
        // Disabled at once: a second press before the store marks the load
        // as running asks for nothing more.
        m_loadMore->setEnabled(false);
        // The task is not awaited, so the click handler returns at once. The store's loading and
        // has-more signals bring the footer up to date as the load moves on.
        [[maybe_unused]] auto task = m_state.feeds()->loadMoreMoments();
        updateFooter();
    });

    FeedStore* feeds = m_state.feeds();
    connect(feeds, &FeedStore::momentsLoadingChanged, this, &MomentListView::updateFooter);
    connect(feeds, &FeedStore::momentsHasMoreChanged, this, &MomentListView::updateFooter);
    // The context handed to the delegate carries the current uid, so a change of user drops every
    // cached layout and measures all rows again.
    connect(m_state.account(), &AccountStore::currentUserChanged, this, [this] {
        m_delegate->dropAll();
        remeasureAll();
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { onRowsRemoved(); });
    // Keys are looked up as moment ids. Only rows that are already laid out get a repaint. A key
    // whose moment is not in the model (rowOf below 0), or is not yet measured, is skipped; such a
    // row picks the picture up when it is painted later.
    connect(&m_pictures, &RemotePictureLoader::picturesArrived, this,
            [this](const QSet<qint64>& keys) {
                for (qint64 id : keys) {
                    const int row = m_model->rowOf(id);
                    if (row >= 0 && row < m_positions.laidOutCount())
                        viewport()->update(visualRect(m_model->index(row)));
                }
            });
    // A control of a card that takes the focus is brought into view: the
    // viewport's own widgets are not scrolled to by the list itself.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Only widgets under the viewport count, which means comment boxes, the banner and the
        // footer. The text selection viewer is left out.
        if (now && now != m_editor && viewport()->isAncestorOf(now)) revealFocused(now);
    });
    setModel(m_model);
    updateFooter();
}

MomentListView::~MomentListView() = default;

// --- Card state ----------------------------------------------------------------------

MomentRowContext MomentListView::contextOf(qint64 id) const {
    // Built fresh on every call from the account's current uid and the view's font. For a card
    // whose section is open, it also carries the box's size-hint height. A card with no state, or
    // with a closed section, gets the defaults.
    MomentRowContext context;
    context.currentUid = m_state.account()->currentUid();
    context.font = font();
    const auto found = m_rows.constFind(id);
    if (found != m_rows.cend() && found->showComments) {
        context.showComments = true;
        // box is a QPointer, so a box that has already been deleted leaves the editor height at
        // its default.
        if (found->box) context.editorHeight = found->box->sizeHint().height();
    }
    return context;
}

bool MomentListView::showsComments(qint64 id) const {
    // value() returns a default RowState for an unknown id. An untouched card therefore reads as
    // closed, and no entry is inserted.
    return m_rows.value(id).showComments;
}

MomentCommentBox* MomentListView::commentBox(qint64 id) const {
    const auto found = m_rows.constFind(id);
    // A closed section keeps its box, hidden, together with its draft, pictures and reply target;
    // the box is just not handed out.
    if (found == m_rows.cend() || !found->showComments) return nullptr;
    return found->box;
}

// Returns false both for a card with no state and for one whose key still matches. Only a changed
// key drops the state.
bool MomentListView::reconcile(const MomentItem& item) {
    const auto found = m_rows.constFind(item.id);
    if (found == m_rows.cend() || found->key == rowKey(item)) return false;
    dropState(item.id);
    return true;
}

void MomentListView::dropState(qint64 id) {
    // take removes the entry before the box goes, so contextOf already sees the card as closed
    // when it is measured again.
    const RowState state = m_rows.take(id);
    // The keyboard in the box (a comment just sent) goes back to the card.
    if (state.box && state.box->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    if (state.box) {
        state.box->hide();
        // deleteLater defers destruction to the event loop, so anything still running on this
        // box's behalf finishes first.
        state.box->deleteLater();
    }
}

MomentCommentBox* MomentListView::ensureBox(qint64 id) {
    const int row = m_model->rowOf(id);
    // A moment that is not in the model gets no state and no box.
    if (row < 0) return nullptr;
    RowState& state = m_rows[id];
    // The key is recorded only when the state is first made. Later reconcile calls therefore
    // compare against the identity the card had when its section was first opened.
    if (state.key.isEmpty()) state.key = rowKey(m_model->at(row));
    if (!state.box) {
        auto* box = new MomentCommentBox(id, *m_state.feeds(), *m_state.account(),
                                         *m_state.emotions(), viewport());
        // The connection captures the id rather than the row. Each height change then re-measures
        // just this card, and still finds the right row after rows above it are inserted or
        // removed.
        connect(box, &MomentCommentBox::heightChanged, this, [this, id] { invalidateRow(id); });
        chainAfterList(box);
        state.box = box;
    }
    return state.box;
}

void MomentListView::setShowComments(qint64 id, bool show) {
    if (show) {
        ensureBox(id);
        m_rows[id].showComments = true;
    } else if (m_rows.contains(id)) {
        m_rows[id].showComments = false;
        if (MomentCommentBox* box = m_rows[id].box) {
            // Focus is taken back to the list before the box is hidden, so the keyboard does not
            // stay inside a hidden field.
            if (box->isAncestorOf(QApplication::focusWidget())) setFocus(Qt::OtherFocusReason);
            box->hide();
        }
    }
    // Runs on both opening and closing, since either one changes the card's height by the box's
    // height.
    invalidateRow(id);
}

void MomentListView::invalidateRow(qint64 id) {
    const int row = m_model->rowOf(id);
    // Rows past m_positions.count() are not known to the geometry yet and are skipped. The steps
    // below must run in order: this row's height, then every row's top, then the scroll range,
    // then the overlaid widgets' positions, then a repaint.
    if (row < 0 || row >= m_positions.count()) return;
    measureRow(row);
    recomputeTops();
    updateGeometries();
    placeWidgets();
    viewport()->update();
}

// --- Clicks ------------------------------------------------------------------------

MomentListView::Hit MomentListView::hitAt(const QPoint& point) const {
    // A point on empty space, or outside any card, returns the defaults: row -1, id 0, and part
    // none.
    Hit hit;
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return hit;
    hit.row = index.row();
    hit.id = m_model->at(hit.row).id;
    // Layouts work in card coordinates. The point is moved to the card's origin for hitTest, and
    // the found part's rect is moved back into viewport coordinates.
    const auto layout = m_delegate->layoutFor(hit.row, rowWidth());
    if (!layout) return hit;
    const QRect rect = visualRect(index);
    hit.part = layout->hitTest(point - rect.topLeft());
    hit.part.rect.translate(rect.topLeft());
    return hit;
}

QRect MomentListView::partRect(int row, MomentRowPart part, int comment) {
    if (row < 0 || row >= m_model->count()) return {};
    // Scrolls first so that visualRect, read at the end, gives the card's position after the
    // scroll and not before it.
    scrollTo(m_model->index(row));
    const auto layout = m_delegate->layoutFor(row, rowWidth());
    if (!layout) return {};
    const MomentRowLayout& l = *layout;
    QRect rect;
    switch (part) {
    case MomentRowPart::none:
        break;
    case MomentRowPart::text:
        rect = l.textRect;
        break;
    case MomentRowPart::video:
        rect = l.video;
        break;
    case MomentRowPart::deleteButton:
        rect = l.deleteButton;
        break;
    case MomentRowPart::likeButton:
        rect = l.likeButton;
        break;
    case MomentRowPart::commentButton:
        rect = l.commentButton;
        break;
    case MomentRowPart::replyButton:
        // A reply rect is taken only for a comment index the layout has; any other index leaves
        // the rect empty.
        if (comment >= 0 && comment < l.comments.size()) rect = l.comments.at(comment).reply;
        break;
    }
    if (rect.isEmpty()) return {};
    return rect.translated(visualRect(m_model->index(row)).topLeft());
}

void MomentListView::activate(int row, MomentRowPart part, int comment) {
    if (row < 0 || row >= m_model->count()) return;
    // Every action reads the store's copy of the moment when it starts.
    const MomentItem item = m_delegate->liveItem(row);
    FeedStore* feeds = m_state.feeds();
    switch (part) {
    case MomentRowPart::likeButton: {
        // Not awaited. Once the store updates the moment, its changed like state and count give it
        // a new rowKey, and reconcile drops the card's view state.
        [[maybe_unused]] auto like = feeds->toggleMomentLike(item);
        return;
    }
    case MomentRowPart::deleteButton: {
        [[maybe_unused]] auto removal = feeds->deleteMoment(item);
        return;
    }
    case MomentRowPart::commentButton:
        // Acts as a toggle. A second press closes the section but keeps the hidden box and its
        // draft for the next opening.
        setShowComments(item.id, !showsComments(item.id));
        return;
    case MomentRowPart::replyButton:
        // The index is checked against the live item's comments, which may differ from the layout
        // that was pressed.
        if (comment < 0 || comment >= item.comments.size()) return;
        // The section is opened first so that the box exists. commentBox is null here only when
        // the moment is not in the model.
        setShowComments(item.id, true);
        if (MomentCommentBox* box = commentBox(item.id))
            box->setReplyTarget(item.comments.at(comment));
        return;
    case MomentRowPart::video:
        openVideo(item);
        return;
    case MomentRowPart::text:
    case MomentRowPart::none:
        return;
    }
}

// Adds one control per non-empty part rect, in a fixed order: video, delete, like, comment, then
// each comment's reply. A control's key is its MomentRowPart value; a reply's key is kReplyKeyBase
// plus the comment index, so the third comment's reply is 1002.
QList<PaintedRows::Control> MomentListView::rowControls(int row) {
    if (row < 0 || row >= m_model->count()) return {};
    const auto layout = m_delegate->layoutFor(row, rowWidth());
    if (!layout) return {};
    const MomentRowLayout& l = *layout;
    const QPoint origin = visualRect(m_model->index(row)).topLeft();
    QList<Control> controls;
    // name is what assistive technology reads, and shown is the visible text. Parts the card lacks
    // have empty rects and are skipped.
    const auto add = [&](int key, const QString& name, const QString& shown, const QRect& rect) {
        if (!rect.isEmpty()) controls.append({key, name, shown, rect.translated(origin)});
    };
    add(int(MomentRowPart::video), kPlayVideoTip, QString(), l.video);
    add(int(MomentRowPart::deleteButton), QStringLiteral("删除"), QString(), l.deleteButton);
    add(int(MomentRowPart::likeButton), likeTip(l.liked), l.likeText, l.likeButton);
    add(int(MomentRowPart::commentButton), QStringLiteral("评论"), l.commentText, l.commentButton);
    for (int i = 0; i < l.comments.size(); ++i)
        add(kReplyKeyBase + i, QStringLiteral("回复"), l.comments.at(i).runText,
            l.comments.at(i).reply);
    return controls;
}

void MomentListView::pressRowControl(int row, int key) {
    // Key 1002 becomes comment 2's reply. Any key below 1000 is cast straight back to a
    // MomentRowPart.
    if (key >= kReplyKeyBase)
        activate(row, MomentRowPart::replyButton, key - kReplyKeyBase);
    else
        activate(row, MomentRowPart(key));
}

void MomentListView::openVideo(const MomentItem& item) {
    const std::optional<QUrl> url = item.resolvedVideoURL();
    if (!url) return;
    // Only one sheet is open at a time. The earlier sheet is closed, and with WA_DeleteOnClose it
    // deletes itself; the QPointer then reads null.
    if (m_videoSheet) m_videoSheet->close();
    auto* sheet = new MomentVideoPlayerSheet(*url, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_videoSheet = sheet;
    sheet->open();
}

void MomentListView::mousePressEvent(QMouseEvent* event) {
    // Cleared on every press. A right-button press, or a press on text, therefore leaves no
    // pending click for the release.
    m_press = {};
    if (event->button() != Qt::LeftButton) return;
    const Hit hit = hitAt(event->position().toPoint());
    // A press on a card's text is not a click. It opens the selection viewer over the text and
    // hands the press on to it, so the drag that follows selects.
    if (hit.part.part == MomentRowPart::text) {
        openSelectionEditor(hit.row, event);
        return;
    }
    m_press = hit;
}

void MomentListView::mouseMoveEvent(QMouseEvent* event) {
    // The viewport took the press, so it keeps receiving the drag's moves. They are re-sent to the
    // viewer's viewport in its own coordinates.
    if (m_forwardingToEditor && m_editor) {
        QWidget* target = m_editor->viewport();
        QMouseEvent copy(event->type(), target->mapFrom(viewport(), event->position()),
                         event->globalPosition(), event->button(), event->buttons(),
                         event->modifiers());
        QApplication::sendEvent(target, &copy);
        return;
    }
    const Hit hit = hitAt(event->position().toPoint());
    // A hand cursor over buttons and the video cover; text and empty space keep the arrow.
    const bool pointing =
        hit.part.part != MomentRowPart::none && hit.part.part != MomentRowPart::text;
    viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QString tip;
    switch (hit.part.part) {
    case MomentRowPart::deleteButton:
        tip = QStringLiteral("删除");
        break;
    case MomentRowPart::likeButton:
        // Read from the live item, so the tip follows a like toggled since the layout was built.
        tip = likeTip(m_delegate->liveItem(hit.row).liked);
        break;
    case MomentRowPart::commentButton:
        tip = QStringLiteral("评论");
        break;
    case MomentRowPart::video:
        tip = kPlayVideoTip;
        break;
    default:
        break;
    }
    viewport()->setToolTip(tip);
}

void MomentListView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_forwardingToEditor && m_editor) {
        QWidget* target = m_editor->viewport();
        QMouseEvent copy(event->type(), target->mapFrom(viewport(), event->position()),
                         event->globalPosition(), event->button(), event->buttons(),
                         event->modifiers());
        QApplication::sendEvent(target, &copy);
        // The release ends the forwarding, and later moves are handled as usual.
        m_forwardingToEditor = false;
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // Reads and clears the press in one step, so a single press can activate at most once.
    const Hit press = std::exchange(m_press, Hit{});
    const Hit release = hitAt(event->position().toPoint());
    // A click counts only when press and release fall on the same moment, part and comment.
    // Pressing like and releasing on comment does nothing. Comparing ids rather than rows keeps
    // rows that shift in between from sending the click to another moment.
    if (press.row < 0 || press.id != release.id || press.part.part != release.part.part ||
        press.part.comment != release.part.comment)
        return;
    activate(release.row, release.part.part, release.part.comment);
}

// --- Text selection ------------------------------------------------------------------

void MomentListView::openSelectionEditor(int row, QMouseEvent* press) {
    // Any earlier viewer is closed first, so there is at most one.
    closeSelectionEditor();
    const auto layout = m_delegate->layoutFor(row, rowWidth());
    // A card with no text layout gets no viewer.
    if (!layout || !layout->text) return;
    // A read-only plain text editor is laid over the painted text. It uses the same font,
    // wrapping, zero margin and background, so the text stays in place while it becomes
    // selectable.
    auto* editor = new QPlainTextEdit(viewport());
    editor->setObjectName(QStringLiteral("momentTextSelection"));
    editor->setReadOnly(true);
    editor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    editor->document()->setDocumentMargin(0);
    editor->setFont(layout->text->font());
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, viewport()->palette().color(QPalette::Base));
    palette.setColor(QPalette::Text, Theme::text());
    editor->setPalette(palette);
    editor->setPlainText(layout->text->text());
    const QRect rect = layout->textRect.translated(visualRect(m_model->index(row)).topLeft());
    editor->setGeometry(
        QRect(rect.left(), rect.top(), layout->nick.width() + 4, rect.height() + 2));
    editor->installEventFilter(this);
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
    m_editor = editor;
    m_editorId = m_model->at(row).id;
    // The opening press is re-sent to the viewer's viewport, in its coordinates, so the selection
    // starts where the pointer went down. Moves and the release are forwarded until the button
    // comes up.
    m_forwardingToEditor = true;
    QWidget* target = editor->viewport();
    QMouseEvent copy(press->type(), target->mapFrom(viewport(), press->position()),
                     press->globalPosition(), press->button(), press->buttons(),
                     press->modifiers());
    QApplication::sendEvent(target, &copy);
}

void MomentListView::closeSelectionEditor() {
    // With no viewer open, this only resets the forwarding flag and the id.
    m_forwardingToEditor = false;
    m_editorId = 0;
    if (!m_editor) return;
    // The filter is removed and m_editor cleared before hiding. A FocusOut sent by the hide
    // therefore schedules no second close.
    QPlainTextEdit* editor = std::exchange(m_editor, nullptr);
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
}

bool MomentListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            closeSelectionEditor();
            return true;
        }
        // Losing focus to a popup, such as the editor's own context menu, keeps the viewer open.
        // Any other focus loss closes it on the next event-loop turn, but only if the viewer still
        // lacks focus by then.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            QTimer::singleShot(0, this, [this] {
                if (m_editor && !m_editor->hasFocus()) closeSelectionEditor();
            });
        }
    }
    return QListView::eventFilter(watched, event);
}

// --- Painting ------------------------------------------------------------------------

void MomentListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // The exposed area is always filled with the background. When no rows are laid out, nothing
    // else is drawn.
    painter.fillRect(event->rect(), Theme::bg());
    if (m_positions.laidOutCount() == 0) return;
    painter.setClipRect(event->rect());
    // The exposed rect is turned into content coordinates by adding the scroll offset. Painting
    // starts at the row under the top edge and stops at the first row starting below the bottom
    // edge, or when the laid-out rows run out.
    const int offset = verticalOffset();
    const int top = offset + event->rect().top();
    const int bottom = offset + event->rect().bottom();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = rowAtContentY(top);
         row < m_positions.laidOutCount() && m_positions.top(row) <= bottom; ++row) {
        option.rect = visualRect(m_model->index(row));
        m_delegate->paint(&painter, option, m_model->index(row));
    }
    // The keyboard outline is drawn last, over the cards, and only when it meets the exposed rect.
    const QRect mark = keyboardMark();
    if (mark.intersects(event->rect())) KeyboardFocusRing::paint(painter, QRectF(mark));
}

} // namespace kivo
