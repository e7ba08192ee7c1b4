// The HTML article views in a real X window (the test runs under its own
// Xvfb, set up as the program sets itself up): the body is in the page, and
// what the engine draws reaches the window, whose pixels are read back from
// the X server. The offscreen platform cannot show this: it never composes
// the engine's frames into a window.

#include "config/app_config.h"
#include "fakezorq/demo_official_accounts.h"
#include "services/store/official_accounts_store.h"
#include "services/web/article_web_page.h"
#include "settings/user_defaults.h"
#include "support/official_accounts_fixture.h"
#include "support/web_engine_test.h"
#include "views/official_account/mp_article_body_view.h"
#include "views/official_account/mp_article_document_web_view.h"
#include "views/official_account/mp_html_view.h"
#include "views/official_account/sheets/mp_article_reader_sheet.h"
#include "views/web/engine_web_views.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace kivo;
using namespace kivo::test;
using fakezorq::DemoOfficialAccounts;

namespace {

constexpr int kScreenWait = 30000;

// Asks the engine for the page's text as it reads it out of the document;
// the answer comes later into `text`, which outlives the page.
void askPageText(ArticleWebPage* page, const std::shared_ptr<QString>& text) {
    page->toPlainText([text](const QString& plain) { *text = plain; });
}

// What the X server shows now of a widget, as far as the widgets around it
// in its window let it show.
QImage onScreen(QWidget* widget) {
    QRect shown = widget->rect();
    for (QWidget* up = widget; !up->isWindow(); up = up->parentWidget())
        shown = shown.translated(up->pos()) & up->parentWidget()->rect();
    if (shown.isEmpty()) return {};
    return widget->screen()
        ->grabWindow(widget->window()->winId(), shown.x(), shown.y(), shown.width(), shown.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Pixels dark enough to be the article's text (#222 on a light page).
int inkIn(const QImage& image) {
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qGray(line[x]) < 80) ++ink;
    }
    return ink;
}

// Whether a picture of a light page shows lines of text: some dark pixels,
// but no dark area (a view that shows nothing is one flat colour, one that
// failed to draw may be black).
bool showsText(const QImage& image) {
    const int ink = inkIn(image);
    return ink > 100 && ink < image.width() * image.height() / 2;
}

} // namespace

class TestArticleOnScreen : public QObject {
    Q_OBJECT

    OfficialAccountsFixture m_oa;
    EngineWebViews m_web;

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server: ctest runs this under xvfb-run");
        QVERIFY(m_oa.start());
    }
    void init() { m_oa.signIn(); }
    void cleanup() { m_oa.tearDown(); }

    void anHTMLArticleShowsItsBody_data() {
        QTest::addColumn<qint64>("article");
        QTest::addColumn<QString>("line");
        QTest::newRow("document") << DemoOfficialAccounts::kDocumentArticle
                                  << QStringLiteral("一万条消息也能顺畅滚动。");
        QTest::newRow("fragment in the column") << DemoOfficialAccounts::kFragmentArticle
                                                << QStringLiteral("凌晨四点出发，五点半登顶。");
    }
    void anHTMLArticleShowsItsBody() {
        QFETCH(qint64, article);
        QFETCH(QString, line);
        MpArticleReaderSheet reader(*m_oa.store, article, std::nullopt, &m_web);
        reader.resize(640, 700);
        reader.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reader));
        QTRY_VERIFY_WITH_TIMEOUT(reader.documentView() ||
                                     (reader.bodyView() && reader.bodyView()->htmlView()),
                                 kScreenWait);
        QWidget* view = nullptr;
        ArticleWebPage* page = nullptr;
        if (auto* document = qobject_cast<MpArticleDocumentWebView*>(reader.documentView())) {
            view = document;
            page = document->articlePage();
        } else {
            auto* fragment = qobject_cast<MpHTMLView*>(reader.bodyView()->htmlView());
            QVERIFY(fragment);
            view = fragment;
            page = fragment->page();
        }
        const auto text = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT((askPageText(page, text), text->contains(line)), kScreenWait);
        // The same body on the screen: its text is drawn, not only held.
        // Real time, not a count of tries: reading the screen back takes a while.
        QVERIFY(QTest::qWaitFor([view] { return showsText(onScreen(view)); }, kScreenWait));
    }

    // The fragment's bare background is the colour of the column around it,
    // also after that colour changes.
    void aFragmentSitsOnTheColourBehindIt() {
        QWidget column;
        column.setAutoFillBackground(true);
        QPalette palette = column.palette();
        palette.setColor(column.backgroundRole(), QColor(208, 232, 255));
        column.setPalette(palette);
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(20, 20, 20, 20);
        auto* fragment = new MpHTMLView(QStringLiteral("<p>凌晨四点出发，五点半登顶。</p>"),
                                        std::nullopt, 40, &column);
        layout->addWidget(fragment);
        layout->addStretch(1);
        column.resize(400, 300);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QVERIFY(QTest::qWaitFor([fragment] { return showsText(onScreen(fragment)); }, kScreenWait));
        // The bottom right corner: no text there, only the page's background.
        const auto corner = [fragment] {
            const QImage shown = onScreen(fragment);
            return shown.isNull() ? QColor()
                                  : shown.pixelColor(shown.width() - 3, shown.height() - 3);
        };
        QVERIFY2(QTest::qWaitFor([&] { return corner() == QColor(208, 232, 255); }, kScreenWait),
                 qPrintable(corner().name()));

        palette.setColor(column.backgroundRole(), QColor(255, 240, 200));
        column.setPalette(palette);
        QVERIFY2(QTest::qWaitFor([&] { return corner() == QColor(255, 240, 200); }, kScreenWait),
                 qPrintable(corner().name()));
    }
};

KIVO_WEB_ENGINE_WINDOW_TEST_MAIN(TestArticleOnScreen)

#include "test_article_on_screen.moc"
