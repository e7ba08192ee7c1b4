/*
 * Builds a modal sheet for choosing friends: a header with the title, the running count and a done
 * button, then a search field, a divider, and a stack that shows either the filtered friend list
 * or an empty-list label. Rows come from a MomentFriendFilterModel that wraps the store's friends
 * and reads the caller's selected set, and the local delegate paints each one. Clicks on a row,
 * and Space, Return or Enter caught by the event filter, all go through toggle(). toggle() edits
 * the caller's set in place, tells the filter model, updates the count label and emits
 * selectionChanged. The store's reset, insert and remove signals re-run refresh(), so the count
 * and the empty page stay current while the sheet is open.
 */
#include "views/moments/sheets/moment_friend_picker_sheet.h"

#include "config/app_config.h"
#include "services/store/lists/friend_list_model.h"
#include "views/common/plain_label.h"
#include "views/common/row_avatar.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/moments/moments_style.h"
#include "views/moments/sheets/moment_friend_filter_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kivo {

namespace {

namespace P = MomentsStyle::Picker;

// One friend: the chosen mark, the avatar and the display name.
class FriendPickRowDelegate : public QStyledItemDelegate {
public:
    // The view is both the Qt parent, so the delegate dies with the list, and the widget used for
    // the device pixel ratio and avatar loading.
    explicit FriendPickRowDelegate(QListView* view)
        : QStyledItemDelegate(view)
        , m_view(view) {}

    // As wide as the list makes it: the list never scrolls sideways.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Every row gets the same height, which matches setUniformItemSizes(true) in the sheet's
        // constructor.
        return {1, P::kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The painter is saved and restored around the hint, pen and font changes, so the next row
        // starts from the view's state.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Hover and keyboard focus share one tint. Focus also gets the outline below, so the
        // focused row stands out from a merely hovered one.
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
            painter->fillRect(option.rect, Theme::separator().lighter(115));
        if (option.state & QStyle::State_HasFocus) {
            // The keyboard's row.
            painter->setPen(QPen(Theme::primary(), 1));
            // The half-pixel inset puts the antialiased 1-pixel pen on whole pixel rows inside the
            // rect, rather than across the border with the neighbouring row.
            painter->drawRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        const QRect row = option.rect;
        int x = row.left() + P::kRowInset;
        // The chosen state comes from the filter model's SelectedRole, which reads the caller's
        // set. The view's own selection is turned off.
        const bool chosen = index.data(MomentFriendFilterModel::SelectedRole).toBool();
        // Icons and avatars are requested at device pixels so they stay sharp on high-density
        // screens.
        const qreal dpr = m_view->devicePixelRatioF();
        const QPixmap mark = chosen ? SymbolIcon::pixmap(QStringLiteral("checkmark.circle.fill"),
                                                         P::kCheckSize, Theme::primary(), dpr)
                                    : SymbolIcon::pixmap(QStringLiteral("circle"), P::kCheckSize,
                                                         Theme::textSecondary(), dpr);
        // The mark is centred on the row: with a 20-pixel mark and a row centred at y = 30, its
        // top lands at 20.
        painter->drawPixmap(QPoint(x, row.center().y() - P::kCheckSize / 2), mark);
        x += P::kCheckSize + P::kRowSpacing;

        const QRectF avatar(x, row.center().y() - P::kAvatarSize / 2.0, P::kAvatarSize,
                            P::kAvatarSize);
        // resolveResourceURL yields an optional. When it is empty, no avatar is requested and
        // paintRowAvatar receives a null QImage.
        const auto url =
            AppConfig::resolveResourceURL(index.data(FriendListModel::AvatarRole).value<QString>());
        const QImage image =
            url ? rowAvatar(m_view, m_loading, *url, qRound(P::kAvatarSize * dpr)) : QImage();
        paintRowAvatar(*painter, avatar, P::kAvatarCorner, image);
        x += P::kAvatarSize + P::kRowSpacing;

        QFont font = option.font;
        font.setPixelSize(P::kNameSize);
        painter->setFont(font);
        painter->setPen(Theme::text());
        // The name box runs from after the avatar to kRowInset short of the right edge. The name
        // is elided to that width, so a long name never runs under the edge.
        const QRect text(x, row.top(), row.right() - P::kRowInset - x, row.height());
        const QString name = index.data(FriendListModel::NameRole).toString();
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(font).elidedText(name, Qt::ElideRight, text.width()));
        painter->restore();
    }

private:
    // Not owned; the list is this delegate's parent.
    QListView* m_view = nullptr;
    mutable QSet<QUrl> m_loading;
};

} // namespace

// Only references are kept, so the sheet, the filter model and the caller all work on one set and
// one store model.
MomentFriendPickerSheet::MomentFriendPickerSheet(const QString& title, FriendListModel& friends,
                                                 QSet<qint64>& selected, QWidget* parent)
    : QDialog(parent)
    , m_friends(friends)
    , m_selected(selected) {
    setObjectName(QStringLiteral("momentFriendPicker"));
    setWindowTitle(title);
    setMinimumSize(P::kMinWidth, P::kMinHeight);
    // The outer column has no margins so the divider and the list reach the dialog's edges. Each
    // row layout applies its own inset.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(P::kInset, P::kInset, P::kInset, P::kInset);
    m_title = makePlainLabel(title, P::kTitleSize, FontSizeUnit::pixel, QFont::DemiBold,
                             Theme::text(), this);
    m_count = makePlainLabel(QString(), P::kCountSize, FontSizeUnit::pixel, QFont::Normal,
                             Theme::textSecondary(), this);
    m_done = new QPushButton(QStringLiteral("完成"), this);
    m_done->setAccessibleName(QStringLiteral("完成"));
    // Buttons in a QDialog are auto-default by default, so Return pressed in the search field
    // would press done and close the sheet. Turning that off keeps Return for the list.
    m_done->setAutoDefault(false);
    m_done->setCursor(Qt::PointingHandCursor);
    m_done->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                       "padding:4px 12px;}")
            .arg(Theme::primary().name()));
    // accept() is the only button path out. Changes are already in the caller's set, so no
    // rollback exists for any way of closing.
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_count);
    header->addWidget(m_done);
    column->addLayout(header);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("搜索好友"));
    m_search->setAccessibleName(QStringLiteral("搜索好友"));
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(P::kInset, 0, P::kInset, P::kSearchBottom);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::separator().name()));
    column->addWidget(divider);

    // The filter model gets the same friends and selected references, which is what lets
    // SelectedRole reflect toggles.
    m_filtered = new MomentFriendFilterModel(friends, selected, this);
    m_stack = new QStackedWidget(this);
    m_list = new QListView(m_stack);
    m_list->setAccessibleName(QStringLiteral("好友"));
    m_list->setModel(m_filtered);
    m_list->setItemDelegate(new FriendPickRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Uniform sizes let the view take one size hint for all rows, which the delegate's
    // fixed-height sizeHint allows.
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Mouse tracking is needed for State_MouseOver to reach the delegate, which drives the hover
    // tint.
    m_list->setMouseTracking(true);
    // Choosing is tracked in the caller's set, not the view's selection, so view selection is off
    // and edits are disabled.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stack->addWidget(m_list);
    m_empty = makePlainLabel(QStringLiteral("暂无好友，请先同步通讯录"), P::kEmptyTextSize,
                             FontSizeUnit::pixel, QFont::Normal, Theme::textSecondary(), m_stack);
    m_empty->setAlignment(Qt::AlignCenter);
    // The list is the stack's page 0 and the empty label page 1. refresh() picks between them.
    m_stack->addWidget(m_empty);
    column->addWidget(m_stack, 1);

    // Each keystroke hands the full text to the filter model at once.
    connect(m_search, &QLineEdit::textChanged, m_filtered, &MomentFriendFilterModel::setKeyword);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Rows are mapped to uids through the filter model, because the view's row numbers are
        // filtered rows, not store rows. A click on empty space gives an invalid index and is
        // ignored.
        if (index.isValid()) toggle(m_filtered->uidAt(index.row()));
    });
    // The filter on the list supplies the keyboard path to toggle(). See eventFilter.
    m_list->installEventFilter(this);
    // The list follows the store's: a refresh finishing while the sheet is
    // open fills it.
    connect(&friends, &QAbstractItemModel::modelReset, this, &MomentFriendPickerSheet::refresh);
    // Insertions and removals are listened to as well as resets, so a list that goes from zero
    // rows to some rows switches from the empty label to the list. Data changes to existing rows
    // are not connected, since refresh() depends only on emptiness and the set's size.
    connect(&friends, &QAbstractItemModel::rowsInserted, this, &MomentFriendPickerSheet::refresh);
    connect(&friends, &QAbstractItemModel::rowsRemoved, this, &MomentFriendPickerSheet::refresh);
    // This first call sets the count text and the visible page before the sheet is shown.
    refresh();
    // Typing filters at once; Tab goes on to the list.
    m_search->setFocus();
}

MomentFriendPickerSheet::~MomentFriendPickerSheet() = default;

// Only key presses on the list with a valid current index are taken. Everything else falls through
// to QDialog's handling.
bool MomentFriendPickerSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = m_list->currentIndex();
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            current.isValid()) {
            toggle(m_filtered->uidAt(current.row()));
            // Returning true stops the list's own handling of the key, so one press toggles
            // exactly once.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MomentFriendPickerSheet::toggle(qint64 uid) {
    // QSet::remove reports whether the uid was present, so a single call tells the two cases
    // apart: uid 7 in the set is removed, and uid 7 absent is inserted.
    if (!m_selected.remove(uid)) m_selected.insert(uid);
    // The model is told before refresh() and the signal, so anything reacting to selectionChanged
    // sees rows that already match the set.
    m_filtered->selectionChanged(uid);
    refresh();
    Q_EMIT selectionChanged();
}

bool MomentFriendPickerSheet::showsEmptyText() const {
    // The result is true only while the empty label is the current stack page.
    return m_stack->currentWidget() == m_empty;
}

void MomentFriendPickerSheet::refresh() {
    // The count is the whole set's size. It includes chosen uids hidden by the search or no longer
    // in the store's list.
    m_count->setText(QStringLiteral("已选 ") + QString::number(m_selected.size()));
    // Emptiness is judged on the store's model, not the filtered one. A search with no matches
    // therefore shows an empty list, not the no-friends text. The cast gives the conditional a
    // common pointer type.
    m_stack->setCurrentWidget(m_friends.isEmpty() ? static_cast<QWidget*>(m_empty) : m_list);
}

} // namespace kivo
