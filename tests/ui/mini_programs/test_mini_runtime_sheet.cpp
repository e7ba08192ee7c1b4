// The runtime window on the offscreen platform with a real page: the
// phone's scale and the page's zoom, the title, entering again, the more
// dialog, the close paths and the page's own dialogs.

#include "services/mini_programs/mini_runtime.h"
#include "services/mini_programs/mini_web_page.h"
#include "services/store/mini_programs_store.h"
#include "support/mini_runtime_fixture.h"
#include "support/web_engine_test.h"
#include "views/mini_programs/sheets/iphone16pro_frame.h"
#include "views/mini_programs/sheets/mini_capsule_bar.h"
#include "views/mini_programs/sheets/mini_runtime_sheet.h"
#include "views/web/engine_web_views.h"

#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>

using namespace kivo;

namespace {

constexpr int kWait = 30000;
// The app id used both to install the package and in the launch item, so the sheet finds the
// package it opens.
const QString kApp = QStringLiteral("kivo.test.sheet");

// Returns the first button in the box whose text matches exactly. It returns null when none
// matches, or when the match is not a QPushButton, because qobject_cast then yields null.
QPushButton* buttonNamed(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text) return qobject_cast<QPushButton*>(button);
    return nullptr;
}

} // namespace

class TestMiniRuntimeSheet : public QObject {
    Q_OBJECT

    test::MiniRuntimeFixture m_mini;
    EngineWebViews m_web;
    std::unique_ptr<MiniProgramsStore> m_store;
    // QPointer becomes null when the sheet deletes itself. The close-path tests wait on exactly
    // that.
    QPointer<MiniRuntimeSheet> m_sheet;

    // Installs a package with the description and opens its window.
    void present(const QByteArray& description, std::optional<QString> versionName = {},
                 const QByteArray& startBody = "P") {
        // index.html is the start page and a.html is the navigateTo target. pageReplies() later
        // reads window.replies from these recording pages.
        QList<fakezorq::ZipEntry> entries{
            {QStringLiteral("index.html"), test::recordingPage(startBody)},
            {QStringLiteral("a.html"), test::recordingPage("A")}};
        // Without app.json the installed package gets its default description; the more-dialog
        // data shows it named 小程序.
        if (!description.isEmpty()) entries.append({QStringLiteral("app.json"), description});
        // Installs the package as version 1 and returns the unpacked root that the launch points
        // at.
        const QString root = MiniPackageManager::install(fakezorq::makeZip(entries), kApp, 1);
        MiniProgramItem app;
        app.appId = kApp;
        app.name = QStringLiteral("程序名");
        app.versionName = versionName;
        MiniProgramsStore::Options options;
        options.runtime = m_mini.environment();
        // Any store from an earlier present() in the same test is replaced here. The sheet is
        // always built on this newest store.
        m_store = std::make_unique<MiniProgramsStore>(options);
        // The sheet has no parent. It is deleted either by cleanup() or by itself when a close
        // path runs.
        m_sheet =
            new MiniRuntimeSheet(*m_store, MiniRuntimeLaunch{app, root, std::nullopt}, &m_web);
        m_sheet->present();
        QVERIFY(QTest::qWaitForWindowExposed(m_sheet));
        // Each test begins only once the start page has loaded, so title and navigation checks do
        // not race the first load.
        QTRY_COMPARE_WITH_TIMEOUT(pagePath(), QStringLiteral("/index.html"), kWait);
    }
    QWebEnginePage* page() const {
        // Casts the runtime's page to MiniWebPage to reach its QWebEnginePage. A runtime must
        // exist, so callers use this only while the sheet is open.
        return qobject_cast<MiniWebPage*>(&m_sheet->runtime()->page())->webPage();
    }
    QString pagePath() const {
        // An empty path stands for "no sheet or no runtime". This lets QTRY waits poll safely
        // while the page is being replaced.
        return m_sheet && m_sheet->runtime() ? page()->url().path() : QString();
    }
    QMessageBox* openBox() const {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) return box;
        return nullptr;
    }
    // The replies the page received, as JSON text.
    QString pageReplies() const {
        // runJavaScript answers asynchronously. The callback fills value, and qWaitFor spins the
        // event loop until it does or kWait passes; an empty string comes back if no answer
        // arrives.
        std::optional<QVariant> value;
        page()->runJavaScript(QStringLiteral("JSON.stringify(window.replies)"),
                              [&value](const QVariant& v) { value = v; });
        (void)QTest::qWaitFor([&] { return value.has_value(); }, kWait);
        return value ? value->toString() : QString();
    }
    void pageCalls(const QString& call) {
        // The call is a JSON object text with api, id and optional options. It is passed to
        // MiniNative.invoke inside the page, just as the page's own script would.
        page()->runJavaScript(QStringLiteral("MiniNative.invoke(") + call + u')');
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_mini.start()); }

    void init() {
        m_mini.reset();
        // One test shortens the load limit, so each test puts the default back first.
        m_mini.pageLoadTimeout = MiniPage::kDefaultLoadTimeout;
        QDir(AppCache::miniDir()).removeRecursively();
    }

    void cleanup() {
        // data() is null when the sheet already closed itself, and deleting null does nothing.
        delete m_sheet.data();
        m_store.reset();
    }

    void thePhoneScalesToFit_data() {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<double>("scale");
        // At 560×960 the phone shows at full size. At 480×820 it shrinks to about 0.858. At 400
        // wide it shrinks to about 0.822 even with 2000 high, so width alone can set the scale.
        QTest::newRow("ideal") << QSize(560, 960) << 1.0;
        QTest::newRow("minimum") << QSize(480, 820) << 772.0 / 900;
        QTest::newRow("narrow") << QSize(400, 2000) << 352.0 / 428;
    }

    void thePhoneScalesToFit() {
        QFETCH(QSize, area);
        QFETCH(double, scale);
        QVERIFY(qFuzzyCompare(IPhone16ProFrame::scaleFor(area), scale));
    }

    void thePageIsFramedAtTheScreensSizeAndZoom() {
        // An empty description means no app.json is written.
        present({});
        m_sheet->resize(480, 820);
        QTRY_VERIFY_WITH_TIMEOUT(m_sheet->phone()->size() == QSize(480, 820), kWait);
        const qreal s = m_sheet->phone()->scale();
        QVERIFY(qFuzzyCompare(s, IPhone16ProFrame::scaleFor({480, 820})));
        // The screen is 402×874 points scaled by s. At 480×820, s ≈ 0.8578, so the web view is
        // about 345×750 after toSize() rounds it.
        QCOMPARE(m_sheet->webView()->size(), QSizeF(QSizeF(402, 874) * s).toSize());
        QVERIFY(qFuzzyCompare(page()->zoomFactor(), s));
        // The capsule sits 60 points down and 12 in from the screen's right.
        const QRect capsule = m_sheet->capsule()->geometry();
        // At s ≈ 0.8578, 60 points become 51 pixels and 12 points become 10. QRect::right() is
        // left + width − 1, hence the extra − 1 when measuring the right gap.
        QCOMPARE(capsule.top(), qRound(60 * s));
        QCOMPARE(m_sheet->webView()->width() - capsule.right() - 1, qRound(12 * s));
    }

    void theWindowAsksNoMoreHeightThanTheScreenHas() {
        present({});
        const int available = m_sheet->screen()->availableGeometry().height();
        // The 820 and 480 floors are the same size as the "minimum" scale row. The height floor
        // drops to the screen's available height when the screen is shorter.
        QCOMPARE(m_sheet->minimumHeight(), std::min(820, available));
        QCOMPARE(m_sheet->minimumWidth(), 480);
    }

    void theTitleComesFromTheDescriptionThenThePage() {
        present(R"({"window":{"navigationBarTitleText":"说明书标题"}})");
        // The first title comes from navigationBarTitleText in app.json. A later
        // setNavigationBarTitle call from the page replaces it, and the window title follows.
        QTRY_COMPARE_WITH_TIMEOUT(m_sheet->title(), QStringLiteral("说明书标题"), kWait);
        pageCalls(QStringLiteral(
            R"({"api":"setNavigationBarTitle","id":"t","options":{"title":"页标题"}})"));
        QTRY_COMPARE_WITH_TIMEOUT(m_sheet->title(), QStringLiteral("页标题"), kWait);
        QCOMPARE(m_sheet->windowTitle(), QStringLiteral("页标题"));
    }

    void enteringAgainMakesAFreshPage() {
        present(R"({"name":"包名"})");
        QTRY_COMPARE_WITH_TIMEOUT(m_sheet->title(), QStringLiteral("包名"), kWait);
        // Navigating to a.html first means each reentry below must really return to index.html and
        // clear the bridge history, rather than finding it already there.
        pageCalls(QStringLiteral(R"({"api":"navigateTo","id":"n","options":{"url":"a"}})"));
        QTRY_COMPARE_WITH_TIMEOUT(pagePath(), QStringLiteral("/a.html"), kWait);
        // Kept only to compare addresses later. Reentering builds a new page object rather than
        // reloading the old one.
        MiniPage* first = &m_sheet->runtime()->page();
        for (int i = 0; i < 2; ++i) {
            m_sheet->showMore();
            QMessageBox* box = m_sheet->moreDialog();
            QVERIFY(box);
            buttonNamed(box, QStringLiteral("重新进入"))->click();
            QTRY_COMPARE_WITH_TIMEOUT(pagePath(), QStringLiteral("/index.html"), kWait);
            QVERIFY(m_sheet->runtime()->bridge().history().isEmpty());
        }
        // The token is 1 after the first load and rises by one per reentry, so two reentries give
        // 3. The title falls back to the package name 包名.
        QCOMPARE(m_sheet->reloadToken(), 3);
        QVERIFY(&m_sheet->runtime()->page() != first);
        QCOMPARE(m_sheet->title(), QStringLiteral("包名"));
        QVERIFY(m_sheet->isVisible());
    }

    // A page whose last piece never comes is stopped at its time limit and
    // the window says so; entering again loads afresh.
    void aPageThatNeverFinishesLoadingIsStopped() {
        // A 1.5 s load limit keeps the test short. The script path carries the test function's
        // name, giving it a route of its own on the server.
        m_mini.pageLoadTimeout = std::chrono::milliseconds(1500);
        const QString script = QStringLiteral("/never-%1.js").arg(QTest::currentTestFunction());
        // The server trickles the first request for the script, so the page's load is still
        // running when the limit hits.
        m_mini.server.trickleNth(script, 1, 200);
        present({}, {},
                "<script src=\"" + (m_mini.server.baseUrl().toString() + script).toUtf8() +
                    "\"></script>P");
        QTRY_VERIFY_WITH_TIMEOUT(
            m_sheet->loadFailureLabel() && m_sheet->loadFailureLabel()->isVisible(), kWait);
        QCOMPARE(m_sheet->loadFailureLabel()->text(), MiniRuntimeSheet::kLoadTimedOutText);
        // The failure label takes exactly the web view's place in the phone screen, and the
        // stopped load leaves no timer running.
        QCOMPARE(m_sheet->loadFailureLabel()->geometry(), m_sheet->webView()->geometry());
        QVERIFY(!m_sheet->runtime()->page().loadTimerRunning());

        // An empty script reply lets the reentered page finish loading. The failure label is then
        // deleted, and the web view shows again.
        m_mini.server.setReply(script, fakezorq::Reply::raw(200, "", "text/javascript"));
        m_sheet->showMore();
        buttonNamed(m_sheet->moreDialog(), QStringLiteral("重新进入"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(pagePath(), QStringLiteral("/index.html"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_sheet->runtime()->page().loadTimerRunning(), kWait);
        QVERIFY(!m_sheet->loadFailureLabel());
        QVERIFY(m_sheet->webView()->isVisible());
    }

    void theMoreDialogNamesTheProgram_data() {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("versionName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Unpacking gave the package the default description, named 小程序.
        QTest::newRow("no description, no version") << QByteArray() << ""
                                                    << "小程序"
                                                    << "程序名";
        QTest::newRow("blank title, version")
            << QByteArray(R"({"window":{"navigationBarTitleText":"  "}})") << "1.2"
            << "程序名"
            << "程序名 · 1.2";
        QTest::newRow("markup stays text") << QByteArray(R"({"name":"<b>粗</b>"})") << ""
                                           << "<b>粗</b>"
                                           << "程序名";
    }

    void theMoreDialogNamesTheProgram() {
        QFETCH(QByteArray, description);
        QFETCH(QString, versionName);
        QFETCH(QString, title);
        QFETCH(QString, message);
        // An empty data-row version becomes nullopt, so the first and last rows launch without a
        // version name.
        present(description, versionName.isEmpty() ? std::nullopt : std::optional(versionName));
        // The dialog is built from the sheet's title, so the test waits until the description has
        // set it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_sheet->title().isEmpty(), kWait);
        m_sheet->showMore();
        QMessageBox* box = m_sheet->moreDialog();
        QVERIFY(box);
        QCOMPARE(box->text(), title);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->informativeText(), message);
        // The informative label is found by the object name Qt's QMessageBox gives it internally.
        // Both labels are checked because either one could show markup.
        auto* informative = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        QCOMPARE(informative->textFormat(), Qt::PlainText);
        QStringList buttons;
        for (QAbstractButton* button : box->buttons())
            buttons.append(button->text());
        // Sorted because the order QMessageBox lays buttons out in depends on their roles and the
        // platform style.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"关闭小程序", "取消", "重新进入"}));
        buttonNamed(box, QStringLiteral("取消"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_sheet->moreDialog(), kWait);
        // Cancel closes the dialog without reentering, so the token stays at its first-load value
        // of 1.
        QCOMPARE(m_sheet->reloadToken(), 1);
    }

    void everyClosePathClosesTheProgram_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("minimise") << "minimise";
        QTest::newRow("close") << "close";
        QTest::newRow("dialog") << "dialog";
        // Four ways to close: the capsule's minimise button, its close button, the more dialog's
        // 关闭小程序, and the page's closeMiniProgram call.
        QTest::newRow("page") << "page";
    }

    void everyClosePathClosesTheProgram() {
        QFETCH(QString, path);
        present({});
        // The store knows the run (as the list would have set it).
        m_store->dismissRuntime();
        if (path == u"minimise") m_sheet->capsule()->minimiseButton()->click();
        if (path == u"close") m_sheet->capsule()->closeButton()->click();
        if (path == u"dialog") {
            m_sheet->showMore();
            buttonNamed(m_sheet->moreDialog(), QStringLiteral("关闭小程序"))->click();
        }
        if (path == u"page") pageCalls(QStringLiteral(R"({"api":"closeMiniProgram","id":"x"})"));
        // Every path must end with the sheet deleting itself, which the QPointer shows by turning
        // null.
        QTRY_VERIFY_WITH_TIMEOUT(!m_sheet, kWait);
    }

    void capsuleButtonsAreNamed() {
        present({});
        MiniCapsuleBar* capsule = m_sheet->capsule();
        QCOMPARE(capsule->moreButton()->accessibleName(), QStringLiteral("更多"));
        QCOMPARE(capsule->minimiseButton()->toolTip(), QStringLiteral("收起"));
        QCOMPARE(capsule->closeButton()->accessibleName(), QStringLiteral("关闭"));
    }

    void thePagesDialogIsARealDialog() {
        present({});
        // Title and content carry markup on purpose; the box must show them as literal text.
        // confirmText names the confirm button, and a 取消 button is added beside it.
        pageCalls(QStringLiteral(R"({"api":"showModal","id":"m","options":{"title":"<i>题</i>",)"
                                 R"("content":"<a href='x'>内容</a>","confirmText":"同意"}})"));
        QTRY_VERIFY_WITH_TIMEOUT(m_sheet->pageDialog(), kWait);
        auto* box = qobject_cast<QMessageBox*>(m_sheet->pageDialog());
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("<i>题</i>"));
        QCOMPARE(box->informativeText(), QStringLiteral("<a href='x'>内容</a>"));
        QPushButton* agree = buttonNamed(box, QStringLiteral("同意"));
        QCOMPARE(agree->accessibleName(), QStringLiteral("同意"));
        QVERIFY(buttonNamed(box, QStringLiteral("取消")));
        agree->click();
        // Confirming sends the page a reply containing "confirm":true, which the recording page
        // keeps in window.replies.
        QTRY_VERIFY_WITH_TIMEOUT(pageReplies().contains(QStringLiteral("\"confirm\":true")), kWait);
        // Entering again closes a dialog the old page asked for, unanswered.
        pageCalls(QStringLiteral(R"({"api":"showModal","id":"m2","options":{"title":"再来"}})"));
        QTRY_VERIFY_WITH_TIMEOUT(m_sheet->pageDialog(), kWait);
        m_sheet->reenter();
        // Checked right after reenter() with no wait, so the dialog is closed during the reentry
        // itself.
        QVERIFY(!m_sheet->pageDialog());
    }
};

KIVO_WEB_ENGINE_TEST_MAIN(TestMiniRuntimeSheet)
#include "test_mini_runtime_sheet.moc"
