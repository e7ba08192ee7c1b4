/*
 * Builds the moments tab from a header row, a divider and a stack that holds the list view and the
 * empty state, and keeps them in step with the stores. Every signal from the feed store, the
 * account store and the moment model leads to refresh, which rebuilds visibility, titles and both
 * banners from store state rather than from the signal's arguments. Loading depends on m_shown and
 * m_reloadWhenIdle: a non-spontaneous show loads the first page, a focus change loads at once or
 * waits for the running load to end, and a non-spontaneous hide clears both flags. The cover
 * picker and the composer open as window-modal dialogs that delete themselves on close.
 */
#include "views/moments/moments_view.h"

#include "config/app_config.h"
#include "services/avatars/remote_picture_loader.h"
#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/feed_store.h"
#include "services/store/lists/moment_list_model.h"
#include "util/api_error.h"
#include "util/file_read_check.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/moments/moment_list_view.h"
#include "views/moments/moments_style.h"

#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroFuture>

namespace kivo {

namespace {

namespace S = MomentsStyle;

// The icon is rendered once at the parent's device pixel ratio, so parent must not be null. The
// tooltip also serves as the accessible name.
QToolButton* headerSymbolButton(const QString& symbol, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(SymbolIcon::pixmap(symbol, S::kHeaderSymbolSize, Theme::textSecondary(),
                                             parent->devicePixelRatioF())));
    button->setIconSize(QSize(S::kHeaderSymbolSize, S::kHeaderSymbolSize));
    return button;
}

} // namespace

// m_pictures binds to the given loader or to the shared one before the body runs, because the list
// and the empty banner built below take it by reference.
MomentsView::MomentsView(AppState& state, RemotePictureLoader* pictures, ComposerFactory composer,
                         QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_makeComposer(std::move(composer))
    , m_pictures(pictures ? *pictures : RemotePictureLoader::shared()) {
    setObjectName(QStringLiteral("momentsView"));
    // With auto-fill on, the palette's Window colour is painted behind the children, so the tab
    // shows the theme background.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::bg());
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::separator().name()));
    column->addWidget(divider);
    // The stack holds the list and then the empty state. refresh switches between them by widget,
    // not by index. makeEmptyState parents its widget to m_stack, so the stack has to exist before
    // that call.
    m_stack = new QStackedWidget(this);
    m_list = new MomentListView(state, m_pictures, m_stack);
    m_stack->addWidget(m_list);
    m_stack->addWidget(makeEmptyState());
    column->addWidget(m_stack, 1);

    FeedStore* feeds = state.feeds();
    // refresh runs even while the tab is hidden, so the header already shows the new focus when
    // the tab is next entered. Only a visible tab loads.
    connect(feeds, &FeedStore::momentsFocusChanged, this, [this] {
        refresh();
        if (!m_shown) return;
        // A page of the old focus still loading would swallow this load:
        // the store drops that page and ignores a load while one runs.
        if (m_state.feeds()->momentsLoading())
            m_reloadWhenIdle = true;
        else
            load();
    });
    connect(feeds, &FeedStore::momentsLoadingChanged, this, [this] {
        refresh();
        // std::exchange reads and clears the deferred flag in one step, so a focus change deferred
        // during a load causes one load once loading turns false. Without the flag, nothing loads
        // here.
        if (m_shown && !m_state.feeds()->momentsLoading() && std::exchange(m_reloadWhenIdle, false))
            load();
    });
    connect(feeds, &FeedStore::momentsCoverURLChanged, this, &MomentsView::refresh);
    connect(state.account(), &AccountStore::currentUserChanged, this, &MomentsView::refresh);
    MomentListModel* moments = feeds->moments();
    // Any model change refreshes, because both the choice between list and empty state and the
    // banner's name and avatar, which come from the first moment, depend on the model's rows.
    connect(moments, &QAbstractItemModel::modelReset, this, &MomentsView::refresh);
    connect(moments, &QAbstractItemModel::rowsInserted, this, &MomentsView::refresh);
    connect(moments, &QAbstractItemModel::rowsRemoved, this, &MomentsView::refresh);
    connect(moments, &QAbstractItemModel::dataChanged, this, &MomentsView::refresh);
    // An initial refresh brings the header and stack in line with the store before any signal
    // arrives.
    refresh();
}

MomentsView::~MomentsView() = default;

QWidget* MomentsView::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(S::kHeaderPadding, S::kHeaderPadding, S::kHeaderPadding,
                            S::kHeaderPadding);
    row->setSpacing(S::kHeaderSpacing);

    m_back = new QPushButton(QStringLiteral("全部"), header);
    m_back->setFlat(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setToolTip(QStringLiteral("返回好友圈"));
    m_back->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("chevron.left"), S::kBackTextSize,
                                             Theme::primary(), devicePixelRatioF())));
    QFont backFont = m_back->font();
    backFont.setPixelSize(S::kBackTextSize);
    backFont.setWeight(QFont::Medium);
    m_back->setFont(backFont);
    m_back->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;padding:0;}")
                              .arg(Theme::primary().name()));
    // The back button is visible only while a focus is set. Clicking it clears the focus, and any
    // reload is left to the focus-change handler connected in the constructor.
    connect(m_back, &QPushButton::clicked, this, [this] { m_state.feeds()->clearMomentsFocus(); });

    m_title = makePlainLabel(QString(), S::kHeaderTitleSize, FontSizeUnit::pixel, QFont::Bold,
                             Theme::text(), header);
    // Shown only while the store reports a load in progress; see refresh.
    m_spinner = new BusySpinner(14, Theme::textSecondary(), header);
    m_cover = headerSymbolButton(QStringLiteral("photo.on.rectangle"), QStringLiteral("更换封面"),
                                 header);
    m_refresh =
        headerSymbolButton(QStringLiteral("arrow.clockwise"), QStringLiteral("刷新"), header);
    m_publish = new QPushButton(QStringLiteral("发布"), header);
    m_publish->setCursor(Qt::PointingHandCursor);
    m_publish->setIcon(
        QIcon(SymbolIcon::pixmap(QStringLiteral("plus"), 12, Qt::white, devicePixelRatioF())));
    m_publish->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                       "padding:5px 12px;}")
            .arg(Theme::primary().name()));

    row->addWidget(m_back);
    row->addWidget(m_title);
    row->addStretch(1);
    row->addWidget(m_spinner);
    row->addWidget(m_cover);
    row->addWidget(m_refresh);
    row->addWidget(m_publish);

    connect(m_cover, &QToolButton::clicked, this, &MomentsView::pickCover);
    // Both the refresh and reload buttons call the store directly, skipping the m_shown check and
    // the deferral. The task is discarded; QCoro tasks start eagerly, so the refresh runs without
    // being awaited.
    connect(m_refresh, &QToolButton::clicked, this,
            [this] { [[maybe_unused]] auto task = m_state.feeds()->refreshMoments(true, true); });
    connect(m_publish, &QPushButton::clicked, this, &MomentsView::openComposer);
    return header;
}

QWidget* MomentsView::makeEmptyState() {
    m_empty = new QWidget(m_stack);
    m_empty->setObjectName(QStringLiteral("momentsEmptyState"));
    auto* column = new QVBoxLayout(m_empty);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(S::kEmptySpacing);
    m_emptyBanner = new MomentsCoverBanner(m_pictures, m_empty);
    column->addWidget(m_emptyBanner);
    column->addStretch(1);
    auto* symbol = new QLabel(m_empty);
    symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("circle.dashed"), S::kEmptySymbolSize,
                                         Theme::textTertiary(), devicePixelRatioF()));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(makePlainLabel(QStringLiteral("暂无动态"), S::kEmptyTitleSize,
                                     FontSizeUnit::pixel, QFont::Medium, Theme::textSecondary(),
                                     m_empty),
                      0, Qt::AlignHCenter);
    m_emptyHint = makePlainLabel(QString(), S::kEmptyHintSize, FontSizeUnit::pixel, QFont::Normal,
                                 Theme::textTertiary(), m_empty);
    column->addWidget(m_emptyHint, 0, Qt::AlignHCenter);
    m_reload = new QPushButton(QStringLiteral("重新加载"), m_empty);
    m_reload->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_reload, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_reload, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = m_state.feeds()->refreshMoments(true, true); });
    return m_empty;
}

// Examples: no focus gives true, even with no signed-in user. Focus 42 with current uid 42 gives
// true. Focus 42 with no signed-in user gives false.
bool MomentsView::isOwnFeed() const {
    const std::optional<qint64>& focus = m_state.feeds()->momentsFocusUid();
    if (!focus) return true;
    const std::optional<qint64> me = m_state.account()->currentUid();
    return me && *me == *focus;
}

// A focus nick "A" gives "A的生活录". A missing or empty nick gives the plain title.
QString MomentsView::headerTitle() const {
    const std::optional<QString>& nick = m_state.feeds()->momentsFocusNick();
    if (nick && !nick->isEmpty()) return *nick + QStringLiteral("的生活录");
    return QStringLiteral("生活录");
}

// The first moment is passed only when the model has rows, so at(0) is never called on an empty
// model. The name itself is chosen by momentsBannerName.
QString MomentsView::bannerName() const {
    FeedStore* feeds = m_state.feeds();
    MomentListModel* moments = feeds->moments();
    const MomentsFocus focus{feeds->momentsFocusUid(), feeds->momentsFocusNick(),
                             feeds->momentsFocusAvatar()};
    return momentsBannerName(focus, moments->isEmpty() ? nullptr : &moments->at(0),
                             m_state.account()->currentUser());
}

// Same inputs as bannerName, with the avatar chosen by momentsBannerAvatarURL.
std::optional<QUrl> MomentsView::bannerAvatarURL() const {
    FeedStore* feeds = m_state.feeds();
    MomentListModel* moments = feeds->moments();
    const MomentsFocus focus{feeds->momentsFocusUid(), feeds->momentsFocusNick(),
                             feeds->momentsFocusAvatar()};
    return momentsBannerAvatarURL(focus, moments->isEmpty() ? nullptr : &moments->at(0),
                                  m_state.account()->currentUser());
}

bool MomentsView::showsList() const {
    return m_stack->currentWidget() == m_list;
}

// Example: a focus on another user, no moments and no load running. The back button shows, cover
// and publish hide, and the empty state shows with the per-user hint.
void MomentsView::refresh() {
    FeedStore* feeds = m_state.feeds();
    const bool focused = feeds->momentsFocusUid().has_value();
    const bool own = isOwnFeed();
    const bool loading = feeds->momentsLoading();
    m_back->setVisible(focused);
    m_title->setText(headerTitle());
    // The feed is read out under the header's title.
    m_list->setAccessibleName(headerTitle());
    m_spinner->setVisible(loading);
    m_cover->setVisible(own);
    m_publish->setVisible(own);
    // While a load runs, the list stays up even with no rows, so the empty state does not flash
    // during the first load.
    const bool list = !feeds->moments()->isEmpty() || loading;
    m_stack->setCurrentWidget(list ? static_cast<QWidget*>(m_list) : m_empty);
    m_emptyHint->setText(focused ? QStringLiteral("该用户还没有发布生活录")
                                 : QStringLiteral("好友的生活录会出现在这里，也可以自己发布"));
    // The resolved cover may be nullopt and is passed to the banners as it is.
    const std::optional<QUrl> cover = AppConfig::resolveResourceURL(feeds->momentsCoverURL());
    const QString name = bannerName();
    const std::optional<QUrl> avatar = bannerAvatarURL();
    // Both banners get the same cover, name and avatar, so the banner looks the same whichever
    // page the stack shows.
    for (MomentsCoverBanner* banner : {m_list->banner(), m_emptyBanner}) {
        banner->setCover(cover);
        banner->setName(name);
        banner->setAvatar(avatar);
    }
}

// This does not check m_shown itself; its callers do.
void MomentsView::load() {
    [[maybe_unused]] auto task = m_state.feeds()->refreshMoments(true, true);
}

void MomentsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Minimising and restoring the window neither leaves nor enters the tab.
    if (event->spontaneous() || m_shown) return;
    // Because of the m_shown guard, repeated show events without a hide in between load only once.
    m_shown = true;
    // Each entry to the tab loads the first page, however recent the last.
    load();
}

void MomentsView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    m_shown = false;
    // A pending deferred reload is dropped here, since the next entry to the tab loads the first
    // page anyway.
    m_reloadWhenIdle = false;
}

void MomentsView::pickCover() {
    // The lambda also runs with this as its connection context. self additionally skips the upload
    // when the view is already gone, and an empty selection starts nothing.
    QPointer<MomentsView> self(this);
    auto* dialog = new QFileDialog(window(), QStringLiteral("更换封面"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)"));
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& file) {
        if (self && !file.isEmpty()) [[maybe_unused]]
            auto task = self->changeCover(file);
    });
    dialog->open();
}

// path is taken by value because the coroutine outlives the caller's argument. After the first
// suspension, only the two guarded store pointers and locals are used, never this.
QCoro::Task<> MomentsView::changeCover(QString path) {
    // The stores outlive the view: the upload and the save go on after the
    // tab is left.
    QPointer<FeedStore> feeds(m_state.feeds());
    QPointer<AccountStore> account(m_state.account());
    const QString problem = co_await checkFileReadable(path);
    // Each suspension may outlive a store, so both pointers are checked again before use.
    if (!feeds || !account) co_return;
    if (!problem.isEmpty()) {
        account->setErrorMessage(problem);
        co_return;
    }
    QString url;
    QString failure;
    // An exception from the upload becomes text through errorText. The message is reported after
    // the pointers are checked again.
    try {
        url = co_await feeds->uploadMomentFile(path);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!feeds || !account) co_return;
    if (!failure.isEmpty()) {
        account->setErrorMessage(failure);
        co_return;
    }
    co_await feeds->setMomentsCover(url);
}

void MomentsView::openComposer() {
    // An empty factory, or a factory that returns null, opens nothing. Otherwise the sheet is
    // window-modal and deletes itself on close.
    if (!m_makeComposer) return;
    QDialog* sheet = m_makeComposer(m_state, window());
    if (!sheet) return;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
}

} // namespace kivo
