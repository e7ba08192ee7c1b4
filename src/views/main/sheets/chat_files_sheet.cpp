/*
 * A dialog that lists chat media files by kind. Each time it is shown, refresh starts reload,
 * which awaits ChatMediaPromotion::promote over the conversation's messages, then lists the media
 * files and, if it is still the newest reload, stores them. rebuildList rebuilds the rows from the
 * stored files under the picker's filter and switches between the list and the empty page. A
 * double click opens a file. The context menu opens, reveals or deletes a file, and a delete
 * triggers another refresh.
 */
#include "views/main/sheets/chat_files_sheet.h"

#include "platform/file_revealer.h"
#include "platform/local_file_opener.h"
#include "services/store/conversation_store.h"
#include "views/common/segmented_control.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/main/sheets/chat_file_row_delegate.h"
#include "views/main/sheets/chat_media_promotion.h"
#include "views/main/sheets/sheet_parts.h"
#include "views/main/sheets/sheets_style.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

using namespace SheetsStyle;
using Kind = AppCache::MediaFileItem::Kind;

namespace {

// UserRole + 1 does not collide with the delegate's roles at UserRole + 10 and + 11.
constexpr int kUrlRole = Qt::UserRole + 1;

// all maps to no kind, which filtered() reads as no filtering.
std::optional<Kind> kindOfFilter(ChatFilesSheet::Filter filter) {
    switch (filter) {
    case ChatFilesSheet::Filter::image:
        return Kind::image;
    case ChatFilesSheet::Filter::video:
        return Kind::video;
    case ChatFilesSheet::Filter::audio:
        return Kind::audio;
    case ChatFilesSheet::Filter::file:
        return Kind::file;
    case ChatFilesSheet::Filter::all:
        break;
    }
    return std::nullopt;
}

// The stretches above and below centre the symbol, title and subtitle vertically.
QWidget* makeEmptyState(QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(kEmptySpacing);
    layout->addStretch(1);
    auto* symbol = new QLabel(page);
    symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("folder"), kEmptySymbolSize,
                                         Theme::textTertiary(), page->devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    QLabel* title = SheetParts::label(QStringLiteral("暂无聊天文件"), kEmptyTitleSize, page, true);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel* subtitle = SheetParts::label(QStringLiteral("聊天中下载或发送的图片、文件会显示在这里"),
                                         kEmptySubtitleSize, page);
    QPalette palette = subtitle->palette();
    palette.setColor(QPalette::WindowText, Theme::textTertiary());
    subtitle->setPalette(palette);
    subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(subtitle);
    layout->addStretch(1);
    return page;
}

} // namespace

// file, and any kind not named, gets the document symbol.
QString ChatFilesSheet::kindSymbol(Kind kind) {
    switch (kind) {
    case Kind::image:
        return QStringLiteral("photo");
    case Kind::video:
        return QStringLiteral("film");
    case Kind::audio:
        return QStringLiteral("waveform");
    case Kind::file:
        break;
    }
    return QStringLiteral("doc");
}

// Joins the kind label, the formatted size and the local modification time with middle dots.
QString ChatFilesSheet::detailLine(const AppCache::MediaFileItem& item) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString when =
        chinese.toString(item.modified.toLocalTime(), QStringLiteral("yyyy年M月d日 HH:mm"));
    return AppCache::MediaFileItem::kindLabel(item.kind) + QStringLiteral(" · ") +
           AppCache::Breakdown::format(item.bytes) + QStringLiteral(" · ") + when;
}

ChatFilesSheet::ChatFilesSheet(AppState& state, FileRevealer& revealer, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_revealer(revealer) {
    setWindowTitle(QStringLiteral("聊天文件"));
    setMinimumSize(kFilesMinWidth, kFilesMinHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_showFolder = new QPushButton(QStringLiteral("在文件管理器中显示"));
    m_done = new QPushButton(QStringLiteral("完成"));
    m_done->setDefault(true);
    // With auto-default off, Enter triggers Done rather than the folder button.
    m_showFolder->setAutoDefault(false);
    layout->addWidget(SheetParts::header(QStringLiteral("聊天文件"), {m_showFolder, m_done},
                                         kFilesHeaderPadH, kFilesHeaderPadV, this));
    layout->addWidget(SheetParts::divider(this));

    // The segment order must match the Filter enum, since an index is cast straight to
    // Filter(index).
    m_picker = new SegmentedControl({QStringLiteral("全部"), QStringLiteral("图片"),
                                     QStringLiteral("视频"), QStringLiteral("音频"),
                                     QStringLiteral("文件")},
                                    this);
    m_picker->setAccessibleName(QStringLiteral("类型"));
    auto* pickerRow = new QWidget(this);
    auto* pickerLayout = new QVBoxLayout(pickerRow);
    pickerLayout->setContentsMargins(kPickerPadH, kPickerPadV, kPickerPadH, kPickerPadV);
    pickerLayout->addWidget(m_picker);
    layout->addWidget(pickerRow);

    m_body = new QStackedWidget(this);
    m_list = new QListWidget(m_body);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setItemDelegate(new ChatFileRowDelegate(m_list));
    // Uniform sizes are safe because the delegate's sizeHint ignores the row.
    m_list->setUniformItemSizes(true);
    m_list->setContentsMargins(kListInset, 0, kListInset, 0);
    m_body->addWidget(m_list);
    // Stack order matters: the list is page 0 and the empty state page 1, which rebuildList and
    // showsEmptyState rely on.
    m_body->addWidget(makeEmptyState(m_body));
    layout->addWidget(m_body, 1);

    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_showFolder, &QPushButton::clicked, this,
            [this] { openLocalFile(AppCache::mediaDir(), m_revealer); });
    connect(m_picker, &SegmentedControl::currentIndexChanged, this,
            [this](int index) { setFilter(Filter(index)); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openItem(item->data(kUrlRole).toUrl()); });
    connect(m_list, &QWidget::customContextMenuRequested, this, &ChatFilesSheet::showContextMenu);
    // m_files is still empty here, so the empty page shows until the first reload ends.
    rebuildList();
}

void ChatFilesSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reloads on every show, so files added or removed since the last opening appear.
    refresh();
}

void ChatFilesSheet::setFilter(Filter filter) {
    // Guard: an unchanged filter does nothing. Setting the picker keeps it in step when the filter
    // is set from code, and its echo is stopped by this guard.
    if (filter == m_filter) return;
    m_filter = filter;
    m_picker->setCurrentIndex(int(filter));
    rebuildList();
}

QList<AppCache::MediaFileItem> ChatFilesSheet::filtered() const {
    const std::optional<Kind> kind = kindOfFilter(m_filter);
    if (!kind) return m_files;
    QList<AppCache::MediaFileItem> out;
    for (const AppCache::MediaFileItem& item : m_files)
        if (item.kind == *kind) out.append(item);
    return out;
}

std::optional<QUrl> ChatFilesSheet::selection() const {
    const QListWidgetItem* item = m_list->currentItem();
    // A current item that is not selected counts as no selection.
    if (!item || !item->isSelected()) return std::nullopt;
    return item->data(kUrlRole).toUrl();
}

bool ChatFilesSheet::showsEmptyState() const {
    return m_body->currentIndex() == 1;
}

void ChatFilesSheet::refresh() {
    // m_refreshing counts reloads still running, and m_generation identifies the newest one.
    ++m_refreshing;
    [[maybe_unused]] auto task = reload(++m_generation);
}

QCoro::Task<> ChatFilesSheet::reload(quint64 generation) {
    QPointer<ChatFilesSheet> self(this);
    // Runs before listing, so the listing sees whatever the promotion wrote. The messages are read
    // at call time.
    auto promoting = ChatMediaPromotion::promote(m_state.conversation()->messages()->messages());
    co_await std::move(promoting);
    if (!self) co_return;
    QList<AppCache::MediaFileItem> files;
    try {
        auto listing = AppCache::listMediaFilesAsync();
        // A failed listing leaves files empty. If this reload is still the newest, the sheet then
        // shows the empty state.
        files = co_await std::move(listing);
    } catch (const std::exception&) {
    }
    if (!self) co_return;
    // Decremented for every reload that finishes while the sheet exists, stale or not, before the
    // generation check.
    --m_refreshing;
    // A newer refresh (after a delete) has the last word.
    if (generation != m_generation) co_return;
    m_files = files;
    rebuildList();
    Q_EMIT refreshed();
}

void ChatFilesSheet::rebuildList() {
    // The selection is read before the list is cleared and restored by matching URL. A file that
    // has gone leaves nothing selected.
    const std::optional<QUrl> selected = selection();
    // Uses all files, not the filtered rows, so the folder button stays enabled when only the
    // current kind is empty.
    m_showFolder->setEnabled(!m_files.isEmpty());
    const QList<AppCache::MediaFileItem> rows = filtered();
    m_list->clear();
    for (const AppCache::MediaFileItem& item : rows) {
        auto* row = new QListWidgetItem(item.name, m_list);
        row->setData(kUrlRole, item.url);
        row->setData(ChatFileRowDelegate::DetailRole, detailLine(item));
        row->setData(ChatFileRowDelegate::SymbolRole, kindSymbol(item.kind));
        row->setData(Qt::AccessibleTextRole, item.name + QStringLiteral(" ") + detailLine(item));
        row->setToolTip(item.name);
        if (selected && *selected == item.url) row->setSelected(true);
    }
    // The empty page shows whenever the filter leaves no rows, even if files of other kinds exist.
    m_body->setCurrentIndex(rows.isEmpty() ? 1 : 0);
}

void ChatFilesSheet::openItem(const QUrl& url) {
    // Failures are not reported here; a file that could run is revealed.
    openLocalFile(url.toLocalFile(), m_revealer);
}

void ChatFilesSheet::revealItem(const QUrl& url) {
    const QString path = url.toLocalFile();
    // Reveals only a path that still exists.
    if (QFileInfo::exists(path)) m_revealer.reveal(path);
}

void ChatFilesSheet::deleteItem(const QUrl& url) {
    // No confirmation; a file that cannot be removed stays listed.
    QFile::remove(url.toLocalFile());
    // The list updates when the new reload ends, and its newer generation makes any earlier reload
    // drop its result.
    refresh();
}

void ChatFilesSheet::showContextMenu(const QPoint& position) {
    // For a scroll area the requested position is in viewport coordinates, which both itemAt and
    // the mapping below expect.
    QListWidgetItem* item = m_list->itemAt(position);
    if (!item) return;
    const QUrl url = item->data(kUrlRole).toUrl();
    QMenu menu(this);
    // The URL is captured by value, so each action still targets its file even if the list is
    // rebuilt.
    menu.addAction(QStringLiteral("打开"), this, [this, url] { openItem(url); });
    menu.addAction(QStringLiteral("在文件管理器中显示"), this, [this, url] { revealItem(url); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("删除"), this, [this, url] { deleteItem(url); });
    // exec blocks until the menu closes, so the menu can live on the stack.
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

} // namespace kivo
