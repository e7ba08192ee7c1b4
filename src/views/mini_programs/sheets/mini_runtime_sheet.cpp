/*
 * Builds the window in which a mini program runs: a phone frame whose black screen holds the
 * capsule and then either the web view or a notice label. The constructor lays out the frame,
 * links scale changes and capsule clicks, then calls buildRuntime and starts the asynchronous
 * title read. buildRuntime and dropRuntime form a pair that reenter repeats and every exit ends
 * with. closeProgram (queued, calling the store's closeRuntime), reject (calling dismissRuntime)
 * and dismiss all check and set m_closing, so teardown runs once. applyScale is the one place that
 * fits the screen's children to the screen's size and zooms the page to the phone's scale.
 */
#include "views/mini_programs/sheets/mini_runtime_sheet.h"

#include "platform/web_engine_start.h"
#include "services/mini_programs/mini_bridge.h"
#include "services/mini_programs/mini_page.h"
#include "services/mini_programs/mini_runtime.h"
#include "services/store/lists/mini_program_list_model.h"
#include "services/store/mini_programs_store.h"
#include "util/log.h"
#include "util/meta_cast.h"
#include "views/common/web_views.h"
#include "views/mini_programs/mini_programs_style.h"
#include "views/mini_programs/sheets/iphone16pro_frame.h"
#include "views/mini_programs/sheets/mini_capsule_bar.h"
#include "views/mini_programs/sheets/mini_runtime_dialogs.h"

#include <QChildEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kivo {

using namespace MiniProgramsStyle;

namespace {

// The phone's screen: the web view filling it and the capsule over its top
// right, laid out again whenever the screen's size changes.
class ScreenContent : public QWidget {
public:
    using QWidget::QWidget;
    // The sheet sets this to rerun applyScale.
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent* event) override {
        // The base runs first, so onResize sees the new size.
        QWidget::resizeEvent(event);
        if (onResize) onResize();
    }
};

int availableHeight(const QWidget* widget) {
    // Before the widget is placed on a screen, the primary screen is used; with no screen at all,
    // the ideal height is returned, so the min() calls keep their ideal values.
    const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : Runtime::kIdealHeight;
}

} // namespace

MiniRuntimeSheet::MiniRuntimeSheet(MiniProgramsStore& store, MiniRuntimeLaunch launch,
                                   WebViews* web, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_launch(std::move(launch))
    , m_web(web) {
    setWindowModality(Qt::WindowModal);
    // The name is the server's: one line, capped, like the list shows it.
    m_launch.app.name = MiniProgramListModel::displayName(m_launch.app.name);
    setWindowTitle(m_launch.app.name);
    setAccessibleName(m_launch.app.name);
    // The window may not ask for more height than the screen has.
    const int screenHeight = availableHeight(this);
    // On a screen with 700 points free and a larger kMinHeight, the minimum height becomes 700.
    setMinimumSize(Runtime::kMinWidth, std::min(Runtime::kMinHeight, screenHeight));
    resize(Runtime::kIdealWidth, std::min(Runtime::kIdealHeight, screenHeight));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_phone = new IPhone16ProFrame(this);
    layout->addWidget(m_phone);

    // Made without a parent; setContent makes it the frame's child.
    auto* screen = new ScreenContent();
    // Black wherever no view or notice covers the screen.
    screen->setAutoFillBackground(true);
    QPalette palette = screen->palette();
    palette.setColor(QPalette::Window, Qt::black);
    screen->setPalette(palette);
    m_screen = screen;
    // A child of the screen, so it is placed in the screen's coordinates.
    m_capsule = new MiniCapsuleBar(m_screen);
    // applyScale sizes the view and notices to the screen, so it must run whenever the screen's
    // size changes, not only when the scale does.
    screen->onResize = [this] { applyScale(m_phone->scale()); };
    m_phone->setContent(m_screen);
    connect(m_phone, &IPhone16ProFrame::scaleChanged, this, &MiniRuntimeSheet::applyScale);
    connect(m_capsule, &MiniCapsuleBar::moreClicked, this, &MiniRuntimeSheet::showMore);
    // Minimise ends the program just as close does.
    connect(m_capsule, &MiniCapsuleBar::minimiseClicked, this, &MiniRuntimeSheet::closeProgram);
    connect(m_capsule, &MiniCapsuleBar::closeClicked, this, &MiniRuntimeSheet::closeProgram);

    buildRuntime();
    loadTitle();
}

MiniRuntimeSheet::~MiniRuntimeSheet() {
    dropRuntime();
}

QWidget* MiniRuntimeSheet::webView() const {
    return m_webView;
}

QMessageBox* MiniRuntimeSheet::moreDialog() const {
    return m_moreDialog;
}

void MiniRuntimeSheet::present() {
    open();
}

void MiniRuntimeSheet::loadTitle() {
    const QPointer<MiniRuntimeSheet> self(this);
    // The launch is passed by value, so the coroutine frame keeps its own copy if the sheet is
    // deleted while it waits; the QPointer goes null in that case.
    auto reading = [](QPointer<MiniRuntimeSheet> sheet, MiniRuntimeLaunch launch) -> QCoro::Task<> {
        // Named first: GCC 12 destroys the temporaries of a co_await
        // full-expression twice.
        QCoro::Task<QString> reading = MiniProgramsStore::windowTitle(launch);
        const QString title = co_await std::move(reading);
        // The page may have named itself meanwhile; that name stays.
        if (sheet && sheet->m_title.isEmpty()) sheet->setTitle(title);
    };
    // The task is not awaited; it continues on its own once the title is read.
    reading(self, m_launch);
}

void MiniRuntimeSheet::buildRuntime() {
    // Counted even when no engine is found, so each attempt gets a new token.
    ++m_reloadToken;
    // Asked before any engine object exists: the engine ends the program
    // rather than fail when it cannot start.
    if (const auto problem = WebEngineStart::problem()) {
        logLine(QStringLiteral("[mini] no web engine: ") + *problem);
        showNoEngine(kNoWebEngineText);
        return;
    }
    std::unique_ptr<MiniPage> page =
        m_web ? m_web->makeMiniPage(m_launch.app.appId, m_launch.packageRoot) : nullptr;
    if (!page) {
        logLine(QStringLiteral("[mini] no web engine module"));
        showNoEngine(kNoWebModuleText);
        return;
    }
    // The sheet itself is the bridge's host for titles and dialogs.
    m_runtime = m_store.makeRuntime(m_launch, std::move(page), *this);
    connect(&m_runtime->page(), &MiniPage::loadTimedOut, this, &MiniRuntimeSheet::showLoadFailure);
    m_webView = m_web->makeMiniView(m_runtime->page(), m_screen);
    if (!m_webView) {
        // The runtime is dropped so that no page stays alive without a view.
        m_runtime.reset();
        showNoEngine(kNoWebModuleText);
        return;
    }
    m_webView->setAccessibleName(m_launch.app.name);
    // Presses on the view reach eventFilter; the engine's own children are added as they appear.
    m_webView->installEventFilter(this);
    m_webView->show();
    // The view was created after the capsule and would cover it.
    m_capsule->raise();
    // The view is sized and the page zoomed before the runtime starts.
    applyScale(m_phone->scale());
    m_runtime->start();
}

QLabel* MiniRuntimeSheet::makeScreenNotice(const QString& text) {
    // A child of the screen outside any layout; applyScale gives it the screen's size.
    auto* notice = new QLabel(text, m_screen);
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    notice->setMargin(24);
    notice->show();
    return notice;
}

void MiniRuntimeSheet::showNoEngine(const QString& text) {
    // The first notice stays: a later call keeps the label and its text.
    if (!m_noEngine) m_noEngine = makeScreenNotice(text);
    applyScale(m_phone->scale());
}

void MiniRuntimeSheet::showLoadFailure() {
    // dropRuntime deletes it, so after entering again a new timeout can show it anew.
    if (!m_loadFailure) {
        m_loadFailure = makeScreenNotice(kLoadTimedOutText);
        // Over what the stopped page drew, below the capsule that leaves or
        // enters the program again.
        m_loadFailure->setAutoFillBackground(true);
        m_capsule->raise();
    }
    applyScale(m_phone->scale());
}

void MiniRuntimeSheet::dropRuntime() {
    // Deleting through data() does nothing when the widget is already gone, so each line holds
    // either way.
    delete m_pageDialog.data();
    delete m_loadFailure.data();
    // The view goes before the page it shows.
    delete m_webView.data();
    m_runtime.reset();
}

// With a screen 300 wide, a capsule 66 wide and kRight·scale rounding to 5, the capsule's x is 300
// − 5 − 66 = 229.
void MiniRuntimeSheet::applyScale(qreal scale) {
    // The capsule is rescaled first, so its width is the new one when it is positioned.
    m_capsule->setScale(scale);
    const QSize screen = m_screen->size();
    m_capsule->move(screen.width() - qRound(Capsule::kRight * scale) - m_capsule->width(),
                    qRound(Capsule::kTop * scale));
    if (m_webView) m_webView->setGeometry(0, 0, screen.width(), screen.height());
    if (m_noEngine) m_noEngine->setGeometry(0, 0, screen.width(), screen.height());
    if (m_loadFailure) m_loadFailure->setGeometry(0, 0, screen.width(), screen.height());
    // The page's zoom follows the phone's scale, so the content keeps its 402-point layout.
    if (m_runtime) m_runtime->page().setZoom(scale);
}

void MiniRuntimeSheet::reenter() {
    if (m_closing) return;
    dropRuntime();
    buildRuntime();
}

void MiniRuntimeSheet::closeProgram() {
    if (m_closing) return;
    // Asked from inside a bridge call as well: the page and bridge go only
    // once that call has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again because dismiss or an earlier queued close may have run in between.
            if (m_closing) return;
            m_closing = true;
            // The store is told first; then the window hides, the page and view go, and the sheet
            // deletes itself later.
            m_store.closeRuntime();
            hide();
            dropRuntime();
            deleteLater();
        },
        Qt::QueuedConnection);
}

void MiniRuntimeSheet::dismiss() {
    if (m_closing) return;
    m_closing = true;
    hide();
    dropRuntime();
    deleteLater();
}

void MiniRuntimeSheet::reject() {
    if (m_closing) return;
    // Esc and the window's own close end here, with the store's dismiss rather than its close.
    m_store.dismissRuntime();
    dismiss();
}

void MiniRuntimeSheet::showMore() {
    // Only one "更多" dialog at a time, and none while closing.
    if (m_moreDialog || m_closing) return;
    const QString name = m_launch.app.name;
    const QString title = m_title.isEmpty() ? name : m_title;
    const auto version = m_launch.app.versionName;
    const QString message =
        version && !version->isEmpty() ? name + QStringLiteral(" · ") + *version : name;
    auto* box = makePlainMessageBox(this, title, message);
    QPushButton* again = box->addButton(QStringLiteral("重新进入"), QMessageBox::ActionRole);
    QPushButton* close = box->addButton(QStringLiteral("关闭小程序"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    m_moreDialog = box;
    connect(box, &QMessageBox::finished, this, [this, box, again, close] {
        // Null when the box is closed with Esc, so neither action follows.
        QAbstractButton* chosen = box->clickedButton();
        box->deleteLater();
        if (chosen == again) reenter();
        if (chosen == close) closeProgram();
    });
    box->open();
}

void MiniRuntimeSheet::setTitle(const QString& title) {
    // A package's or a page's text: one line of bounded length.
    m_title = MiniProgramListModel::displayName(title).left(MiniBridge::kMaxTitleChars);
    // An empty title falls back to the app's name.
    setWindowTitle(m_title.isEmpty() ? m_launch.app.name : m_title);
}

void MiniRuntimeSheet::showModal(const Modal& modal, std::function<void(bool confirmed)> done) {
    m_pageDialog = MiniRuntimeDialogs::showModal(this, modal, std::move(done));
}

void MiniRuntimeSheet::showActionSheet(const QStringList& items,
                                       std::function<void(std::optional<int> index)> done) {
    // Centred across the screen and two-thirds down, mapped to global because the menu pops up at
    // global coordinates.
    const QPoint centre =
        m_screen->mapToGlobal(QPoint(m_screen->width() / 2, m_screen->height() * 2 / 3));
    m_pageDialog = MiniRuntimeDialogs::showActionSheet(this, items, centre, std::move(done));
}

void MiniRuntimeSheet::askClipboardRead(const QString& programName,
                                        std::function<void(bool allowed)> done) {
    m_pageDialog = MiniRuntimeDialogs::askClipboardRead(this, programName, std::move(done));
}

bool MiniRuntimeSheet::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The engine draws into a child of the view, made with the page.
        if (QWidget* child = metaCast<QWidget>(static_cast<QChildEvent*>(event)->child()))
            child->installEventFilter(this);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        // Only while a runtime exists; notices over an empty screen note nothing.
        if (m_runtime) m_runtime->page().noteUserInput();
        break;
    default:
        break;
    }
    // No event is consumed; all go on to their target.
    return QDialog::eventFilter(watched, event);
}

void MiniRuntimeSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The backdrop fills the whole dialog behind the phone.
    painter.fillRect(rect(), Runtime::backdrop());
}

} // namespace kivo
