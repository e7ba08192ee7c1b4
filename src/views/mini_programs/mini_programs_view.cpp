/*
 * Builds the mini-program tab: a header above a stack that switches between a scrolling column of
 * two grid sections and an empty state. It keeps that widget tree in step with MiniProgramsStore.
 * Row insertions, removals and resets in either list model, and the store's loading flag, all lead
 * to updateContent, which picks the visible sections and page. The opening id is pushed to both
 * grids, and the store's current run drives updateRuntime, which replaces the single sheet pointer
 * when the run changes. Cells reach the store through cellTriggered, and keyboard moves scroll the
 * shared scroll area through wantsVisible.
 */
#include "views/mini_programs/mini_programs_view.h"

#include "services/store/mini_programs_store.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/mini_programs/mini_program_grid_view.h"
#include "views/mini_programs/mini_programs_style.h"
#include "views/mini_programs/sheets/mini_runtime_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kivo {

using namespace MiniProgramsStyle;

namespace {

// The parent must be non-null, because its device pixel ratio is read to render the symbol sharply
// on high-density screens.
QLabel* symbolLabel(const QString& name, int size, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(SymbolIcon::pixmap(name, size, colour, parent->devicePixelRatioF()));
    return label;
}

} // namespace

MiniProgramsView::MiniProgramsView(MiniProgramsStore& store, RemotePictureLoader* pictures,
                                   WebViews* web, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_web(web)
    , m_pictures(pictures) {
    // The tab paints its own Theme::bg background. The scroll content and the viewport turn
    // auto-fill off further down, so this colour shows through behind the grids.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::bg());
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(Tab::kHeaderInset, Tab::kHeaderInset, Tab::kHeaderInset,
                               Tab::kHeaderInset);
    header->addWidget(makePlainLabel(QStringLiteral("小程序"), Tab::kTitleSize, FontSizeUnit::pixel,
                                     QFont::Bold, Theme::text(), this));
    header->addStretch(1);
    m_spinner = new BusySpinner(Tab::kSpinnerSize, Theme::textSecondary(), this);
    m_spinner->hide();
    header->addWidget(m_spinner);
    m_refresh = new QToolButton(this);
    m_refresh->setAutoRaise(true);
    m_refresh->setIcon(SymbolIcon::pixmap(QStringLiteral("arrow.clockwise"),
                                          Tab::kRefreshSymbolSize, Theme::textSecondary(),
                                          devicePixelRatioF()));
    m_refresh->setIconSize({Tab::kRefreshSymbolSize, Tab::kRefreshSymbolSize});
    m_refresh->setFixedSize(Tab::kRefreshButtonSize, Tab::kRefreshButtonSize);
    m_refresh->setToolTip(QStringLiteral("刷新"));
    m_refresh->setAccessibleName(QStringLiteral("刷新"));
    m_refresh->setCursor(Qt::PointingHandCursor);
    // This only asks the store to reload. The result comes back through the loadingChanged and row
    // signals connected below, not through this lambda.
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_store.reload(); });
    header->addWidget(m_refresh);
    column->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    // HexArgb keeps the separator's alpha in the style sheet colour.
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;")
                               .arg(Theme::separator().name(QColor::HexArgb)));
    column->addWidget(divider);

    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);

    m_scroll = new QScrollArea(m_stack);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Resizable content follows the viewport's width. With the horizontal bar off, the grids'
    // height-for-width decides the column's height, so only vertical scrolling remains.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(Tab::kContentInset, Tab::kContentInset, Tab::kContentInset,
                                 Tab::kContentInset);
    sections->setSpacing(Tab::kSectionSpacing);
    // makeSection assigns m_recentGrid through its reference argument. The grid therefore exists
    // only after this call, and setModel must come after it.
    m_recentSection = makeSection(QStringLiteral("最近使用"), m_recentGrid, content);
    m_recentGrid->setModel(m_store.recent());
    sections->addWidget(m_recentSection);
    m_allSection = makeSection(QStringLiteral("全部小程序"), m_allGrid, content);
    m_allGrid->setModel(m_store.items());
    sections->addWidget(m_allSection);
    sections->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll);

    m_empty = new QWidget(m_stack);
    auto* empty = new QVBoxLayout(m_empty);
    empty->setSpacing(Tab::kEmptySpacing);
    empty->addStretch(1);
    empty->addWidget(symbolLabel(QStringLiteral("square.grid.2x2"), Tab::kEmptySymbolSize,
                                 Theme::textTertiary(), m_empty));
    auto* none =
        makePlainLabel(QStringLiteral("暂无小程序"), Tab::kEmptyTextSize, FontSizeUnit::pixel,
                       QFont::Normal, Theme::textSecondary(), m_empty);
    none->setAlignment(Qt::AlignCenter);
    empty->addWidget(none);
    auto* hint = makePlainLabel(QStringLiteral("上架的小程序会出现在这里"), Tab::kEmptyHintSize,
                                FontSizeUnit::pixel, QFont::Normal, Theme::textTertiary(), m_empty);
    hint->setAlignment(Qt::AlignCenter);
    empty->addWidget(hint);
    auto* again = new QPushButton(QStringLiteral("重新加载"), m_empty);
    again->setAccessibleName(QStringLiteral("重新加载"));
    connect(again, &QPushButton::clicked, this, [this] { m_store.reload(); });
    empty->addWidget(again, 0, Qt::AlignHCenter);
    empty->addStretch(1);
    m_stack->addWidget(m_empty);

    for (MiniProgramGridView* grid : {m_recentGrid, m_allGrid}) {
        connect(grid, &MiniProgramGridView::cellTriggered, this, [this](const QModelIndex& index) {
            // The item is read through the model's ItemRole, so the index must belong to one of
            // the store's list models.
            const auto item = index.data(MiniProgramListModel::ItemRole).value<MiniProgramItem>();
            m_store.open(item);
        });
        connect(grid, &MiniProgramGridView::wantsVisible, this, [this, grid](const QRect& rect) {
            // The rect arrives in the grid viewport's coordinates and is mapped into the scroll
            // area's content widget. ensureVisible is aimed at the rect's vertical middle, with a
            // margin of half its height plus the content inset. For example, a 100-point cell at y
            // 300 asks for 350 ± 66, so 284 to 416 comes into view: the cell plus the inset.
            const QPoint topLeft = grid->viewport()->mapTo(m_scroll->widget(), rect.topLeft());
            m_scroll->ensureVisible(topLeft.x(), topLeft.y() + rect.height() / 2, 0,
                                    rect.height() / 2 + Tab::kContentInset);
        });
    }
    // Only row counts decide which page and sections show. That is why insertions, removals and
    // resets are watched, and dataChanged is not.
    for (MiniProgramListModel* list : {m_store.recent(), m_store.items()}) {
        connect(list, &QAbstractItemModel::rowsInserted, this, &MiniProgramsView::updateContent);
        connect(list, &QAbstractItemModel::rowsRemoved, this, &MiniProgramsView::updateContent);
        connect(list, &QAbstractItemModel::modelReset, this, &MiniProgramsView::updateContent);
    }
    connect(&m_store, &MiniProgramsStore::loadingChanged, this, &MiniProgramsView::updateContent);
    // Both grids get the same id, so a cell that is opening in either grid blocks input in both.
    connect(&m_store, &MiniProgramsStore::openingIdChanged, this, [this] {
        m_recentGrid->setOpeningId(m_store.openingId());
        m_allGrid->setOpeningId(m_store.openingId());
    });
    connect(&m_store, &MiniProgramsStore::runtimeChanged, this, &MiniProgramsView::updateRuntime);
    // This initial sync is needed because the signals above only report later changes.
    m_recentGrid->setOpeningId(m_store.openingId());
    m_allGrid->setOpeningId(m_store.openingId());
    updateContent();
}

MiniProgramsView::~MiniProgramsView() = default;

// Because m_sheet is a QPointer, this returns null once the sheet object is destroyed.
MiniRuntimeSheet* MiniProgramsView::runtimeSheet() const {
    return m_sheet;
}

QWidget* MiniProgramsView::makeSection(const QString& title, MiniProgramGridView*& grid,
                                       QWidget* parent) {
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Tab::kSectionTitleGap);
    layout->addWidget(makePlainLabel(title, Tab::kSectionTitleSize, FontSizeUnit::pixel,
                                     QFont::DemiBold, Theme::textSecondary(), section));
    grid = new MiniProgramGridView(m_pictures, section);
    grid->setAccessibleName(title);
    layout->addWidget(grid);
    return section;
}

// While loading, the scroll page stays up even if both lists are empty, so a first load shows the
// spinner over blank content instead of the empty state. Each section hides while its own list is
// empty.
void MiniProgramsView::updateContent() {
    const bool loading = m_store.loading();
    const bool hasRecent = !m_store.recent()->isEmpty();
    const bool hasItems = !m_store.items()->isEmpty();
    m_spinner->setVisible(loading);
    m_recentSection->setVisible(hasRecent);
    m_allSection->setVisible(hasItems);
    m_stack->setCurrentWidget(hasRecent || hasItems || loading ? static_cast<QWidget*>(m_scroll)
                                                               : m_empty);
}

// With no run, any open sheet is dismissed. A run with the same identity as the open sheet's
// launch keeps that sheet, so repeated runtimeChanged signals do not present it again. A different
// run dismisses the old sheet and presents a new one parented to this view. The identity check
// relies on the QPointer becoming null once a sheet is destroyed.
void MiniProgramsView::updateRuntime() {
    const auto& launch = m_store.runtime();
    if (!launch) {
        if (m_sheet) m_sheet->dismiss();
        return;
    }
    if (m_sheet && m_sheet->launch().identity() == launch->identity()) return;
    if (m_sheet) m_sheet->dismiss();
    m_sheet = new MiniRuntimeSheet(m_store, *launch, m_web, this);
    m_sheet->present();
}

void MiniProgramsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_store.reload();
    // A run that outlived an earlier view of the tab gets its window back.
    if (m_store.runtime() && !m_sheet) updateRuntime();
}

} // namespace kivo
