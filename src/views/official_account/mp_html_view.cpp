/*
 * Hosts an HTML fragment in a web view that passes the wheel on, and keeps the widget's fixed
 * height at the page's measured content height. Heights come from script probes after each load
 * finishes and from the page's contentsSizeChanged signal. Both go through applyHeight, which
 * defers to the event loop and calls setHeight only when MpArticleHTML judges the change large
 * enough. setContent skips a fragment whose key matches the last one loaded.
 */
#include "views/official_account/mp_html_view.h"

#include "models/official_accounts/mp_article_html.h"
#include "platform/url_opener.h"
#include "platform/web_engine_graphics.h"
#include "services/web/article_web_page.h"
#include "views/official_account/mp_passthrough_web_view.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineSettings>

namespace kivo {

namespace {

// The full probe also takes the body's offsetHeight; the late probe takes only the two scroll
// heights.
const QString kFullProbe =
    QStringLiteral("Math.max(document.body.scrollHeight, document.documentElement.scrollHeight, "
                   "document.body.offsetHeight)");
const QString kLateProbe =
    QStringLiteral("Math.max(document.body.scrollHeight, document.documentElement.scrollHeight)");
// When the view measures again after a load, in ms.
constexpr int kProbeDelays[] = {80, 320, 900};
constexpr int kLateProbeDelay = 400;

} // namespace

MpHTMLView::MpHTMLView(const QString& html, const std::optional<QUrl>& coverURL,
                       double initialHeight, QWidget* parent)
    : QWidget(parent)
    , m_height(initialHeight) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The engine's shared context is made before its first object.
    WebEngineGraphics::prepare();
    m_view = new MpPassthroughWebView(this);
    m_page = new ArticleWebPage(m_view);
    m_page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setAccessibleName(QStringLiteral("文章正文"));
    layout->addWidget(m_view);
    // Starts at the caller's estimate, at least 1 pixel, so the column reserves room before the
    // first measure; the fixed vertical policy lets only setFixedHeight change the height.
    setFixedHeight(std::max(1, int(m_height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(m_page, &GuardedWebPage::linkClicked, this,
            [](const QUrl& url) { openExternalUrl(url); });
    // Each load finish runs one full probe now, three more at 80, 320 and 900 ms and one late
    // probe at 400 ms; the timers are tied to this object, so they do not fire after it is gone.
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool) {
        probe(kFullProbe);
        for (int delay : kProbeDelays)
            QTimer::singleShot(delay, this, [this] { probe(kFullProbe); });
        QTimer::singleShot(kLateProbeDelay, this, [this] { probe(kLateProbe); });
    });
    connect(m_page, &QWebEnginePage::contentsSizeChanged, this,
            [this](const QSizeF& size) { applyHeight(size.height()); });
    setContent(html, coverURL);
}

void MpHTMLView::setContent(const QString& html, const std::optional<QUrl>& coverURL) {
    const QString key = MpArticleHTML::fragmentKey(html, coverURL);
    if (key == m_loadedKey) return;
    m_loadedKey = key;
    ++m_loads;
    m_page->loadDocument(MpArticleHTML::buildFragmentPage(html, coverURL),
                         MpArticleHTML::baseURL());
}

void MpHTMLView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The backdrop follows palette changes, but only once the page exists.
    if (event->type() == QEvent::PaletteChange && m_page) matchBackdrop();
}

void MpHTMLView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The role and the palette come from the column the view was put in.
    matchBackdrop();
}

void MpHTMLView::matchBackdrop() {
    // The page paints the colour of this widget's own background role, taken from its palette.
    m_page->setBackdrop(palette().color(backgroundRole()));
}

void MpHTMLView::probe(const QString& script) {
    // The script result arrives later; the guarded pointer drops it if the view has been deleted
    // by then.
    QPointer<MpHTMLView> self(this);
    m_page->evaluate(script, [self](const QVariant& result) {
        if (self) self->applyHeight(result);
    });
}

void MpHTMLView::applyHeight(const QVariant& reported) {
    const std::optional<double> target = MpArticleHTML::heightTarget(reported);
    // A report that heightTarget turns down is ignored.
    if (!target) return;
    // Never inside the layout pass that reported it.
    QTimer::singleShot(0, this, [this, value = *target] {
        // Compared with m_height when the timer fires, not when the height was reported, so a
        // queued report that an earlier one already matched changes nothing.
        if (MpArticleHTML::heightChangeMatters(m_height, value)) setHeight(value);
    });
}

// Keeps the unrounded height and emits it; the widget itself takes the integer part, at least 1.
void MpHTMLView::setHeight(double height) {
    m_height = height;
    setFixedHeight(std::max(1, int(height)));
    Q_EMIT contentHeightChanged(height);
}

} // namespace kivo
