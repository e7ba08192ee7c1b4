#include "views/chat/sheets/collect_list_sheet.h"

#include "services/avatars/remote_picture_loader.h"
#include "services/store/emotion_store.h"
#include "services/store/emotions/collect_list_state.h"
#include "views/chat/emoji/emoji_style.h"
#include "views/chat/emoji/sticker_grid.h"
#include "views/chat/sheets/collect_row_delegate.h"
#include "views/common/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

namespace StyleSheetFavourites = EmojiStyle::Favourites;

// Returns a one-pixel strip in the theme's separator colour; autoFillBackground is needed, or the
// palette's Window colour is never painted.
QWidget* favouritesDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Theme::separator());
    line->setPalette(palette);
    return line;
}

} // namespace

CollectListSheet::CollectListSheet(EmotionStore& store, RemotePictureLoader* loader,
                                   QWidget* parent)
    : QDialog(parent)
    , m_state(store.makeCollectList(this)) {
    // A null loader falls back to the shared one, so the delegate never receives null.
    if (!loader) loader = &RemotePictureLoader::shared();
    setWindowTitle(QStringLiteral("收藏的消息"));
    setFixedSize(StyleSheetFavourites::kWidth, StyleSheetFavourites::kHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    const int margin = StyleSheetFavourites::kMargin;
    header->setContentsMargins(margin, margin, margin, margin);
    auto* title = new QLabel(QStringLiteral("收藏的消息"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(StyleSheetFavourites::kHeadlineSize);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    // With autoDefault off, Return does not press close when the button has focus.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_close);
    column->addLayout(header);
    column->addWidget(favouritesDivider(this));

    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    // The same margin as the header, so the error text lines up with the title.
    m_error->setContentsMargins(margin, margin, margin, margin);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, StyleSheetFavourites::kErrorRed);
    m_error->setPalette(red);
    // Stays hidden until the state reports an error through refreshError.
    m_error->hide();
    column->addWidget(m_error);

    m_list = new QListView(this);
    m_list->setAccessibleName(QStringLiteral("收藏的消息"));
    // Uniform sizes let the view take one size hint for all rows; this holds because the delegate
    // gives every row the same height.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setItemDelegate(new CollectRowDelegate(loader, m_list));
    m_list->setModel(m_state->items());
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    repaintOnPictures(loader, m_list->viewport());
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_list->indexAt(at);
        // A right-click below the last row hits no index and opens no menu.
        if (!index.isValid()) return;
        QMenu* menu = makeContextMenu(index.row());
        // A new menu is made on every request, and WA_DeleteOnClose frees each one once it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(at));
    });
    column->addWidget(m_list, 1);

    connect(m_state, &CollectListState::errorChanged, this, &CollectListSheet::refreshError);
}

QMenu* CollectListSheet::makeContextMenu(int row) {
    auto* menu = new QMenu(this);
    // The id is read when the menu is built, so the delete targets that item even if rows shift
    // before the action fires.
    const qint64 id = m_state->items()->at(row).id;
    QAction* remove = menu->addAction(QStringLiteral("删除"));
    connect(remove, &QAction::triggered, m_state,
            [state = m_state, id] { [[maybe_unused]] auto task = state->deleteItem(id); });
    return menu;
}

void CollectListSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag limits loading to the first show; later shows of the same dialog keep the list
    // already loaded.
    if (m_loaded) return;
    m_loaded = true;
    [[maybe_unused]] auto task = m_state->load();
}

void CollectListSheet::refreshError() {
    const std::optional<QString>& error = m_state->error();
    // An empty optional clears and hides the label; any value shows it, even an empty string.
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}

} // namespace kivo
