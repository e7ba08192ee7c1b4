// The web engine as the program gets it: a module loaded with the first web
// page, after the application object exists. Loaded from the build, it makes
// a call page and a mini program's page (under the mini-program scheme,
// which it makes known only then) that load. Where it cannot be loaded,
// every web feature fails as it does without an engine, and nothing else
// goes.

#include "app/web_engine_module.h"
#include "platform/web_engine_graphics.h"
#include "platform/web_engine_start.h"
#include "services/calls/call_web_page.h"
#include "services/mini_programs/mini_web_page.h"
#include "services/store/mini_programs_store.h"
#include "support/mini_runtime_fixture.h"
#include "views/mini_programs/sheets/mini_runtime_sheet.h"
#include "views/official_account/mp_article_body_view.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>

#include <unistd.h>

using namespace kivo;

class TestWebEngineModule : public QObject {
    Q_OBJECT

    static constexpr int kWait = 30000;
    test::MiniRuntimeFixture m_mini;

    QString installDemo(const QString& appId) {
        return MiniPackageManager::install(
            fakezorq::makeZip({{QStringLiteral("index.html"), test::recordingPage("P")}}), appId,
            1);
    }

private Q_SLOTS:
    void aMissingModuleFailsEachWebFeatureAlone() {
        WebEngineModule web(QStringLiteral("/nonexistent/kivo_web_engine.so"));

        // A call's page fails to load, as one whose engine cannot start.
        std::unique_ptr<CallPage> call = web.makeCallPage();
        QVERIFY(call);
        QVERIFY(!qobject_cast<CallWebPage*>(call.get()));
        QSignalSpy failed(call.get(), &CallPage::loadFailed);
        call->load(QStringLiteral("<p>call</p>"), QUrl(QStringLiteral("https://im.kivo.chat/")));
        QVERIFY(failed.wait(kWait));
        QVERIFY(!web.isLoaded());
        QVERIFY(!web.failure().isEmpty());
        QVERIFY(!web.makeCallView(*call, nullptr));

        // A mini program's window says so in the phone's screen.
        const QString app = QStringLiteral("kivo.test.nomodule");
        const QString root = installDemo(app);
        QVERIFY(!root.isEmpty());
        MiniProgramItem item;
        item.appId = app;
        item.name = QStringLiteral("程序名");
        MiniProgramsStore::Options options;
        options.runtime = m_mini.environment();
        MiniProgramsStore store(options);
        QPointer<MiniRuntimeSheet> sheet =
            new MiniRuntimeSheet(store, MiniRuntimeLaunch{item, root, std::nullopt}, &web);
        sheet->present();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(!sheet->webView());
        QVERIFY(!sheet->runtime());
        QVERIFY(sheet->noEngineLabel());
        QCOMPARE(sheet->noEngineLabel()->text(), MiniRuntimeSheet::kNoWebModuleText);
        sheet->reenter();
        QVERIFY(!sheet->runtime());
        delete sheet.data();

        // An HTML article's body says so in its place.
        MpArticleBodyPlan plan;
        plan.kind = MpArticleBodyPlan::Kind::html;
        plan.html = QStringLiteral("<p>正文</p>");
        MpArticleBodyView body(plan, 120, &web);
        QVERIFY(!body.htmlView());
        QVERIFY(body.placeholderLabel());
        QCOMPARE(body.placeholderLabel()->text(), MpArticleBodyView::kNoWebModuleText);
        QVERIFY(!web.makeArticleDocument(nullptr));
    }

    void theModuleBesideTheProgramMakesPagesAfterStart() {
        const QString path = qEnvironmentVariable("KIVO_TEST_WEB_ENGINE_MODULE");
        if (path.isEmpty()) QSKIP("the module's path is set by ctest");
        if (WebEngineStart::problem()) QSKIP("the web engine cannot start for this user");
        WebEngineModule web(path);

        // A mini program's page, served under the scheme the module made
        // known when it was loaded, long after the application object.
        const QString app = QStringLiteral("kivo.test.module");
        const QString root = installDemo(app);
        std::unique_ptr<MiniPage> page = web.makeMiniPage(app, root);
        QVERIFY2(page, qPrintable(web.failure()));
        QVERIFY(web.isLoaded());
        auto* mini = qobject_cast<MiniWebPage*>(page.get());
        QVERIFY(mini);
        std::unique_ptr<QWidget> view(web.makeMiniView(*page, nullptr));
        QVERIFY(view);
        QSignalSpy loaded(mini->webPage(), &QWebEnginePage::loadFinished);
        page->loadPage(QString());
        QVERIFY(loaded.wait(kWait));
        QVERIFY(loaded.first().first().toBool());
        QVERIFY(page->isAtOwnOrigin());
        QCOMPARE(page->currentRoute(), QStringLiteral("/index.html"));
        view.reset();
        page.reset();

        // A call's page.
        std::unique_ptr<CallPage> call = web.makeCallPage();
        QVERIFY(qobject_cast<CallWebPage*>(call.get()));
        QSignalSpy callLoaded(call.get(), &CallPage::loadFinished);
        call->load(QStringLiteral("<!DOCTYPE html><p>call</p>"),
                   QUrl(QStringLiteral("https://im.kivo.chat/")));
        QVERIFY(callLoaded.wait(kWait));
    }
};

int main(int argc, char** argv) {
    // As the program starts: no scheme registered and no drawing context
    // made before the application object; the engine cannot run its sandbox
    // as root, which only a test turns off.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    WebEngineGraphics::deferSharedContext();
    QApplication app(argc, argv);
    TestWebEngineModule test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_web_engine_module.moc"
