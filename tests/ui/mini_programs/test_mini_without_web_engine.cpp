// Where the web engine cannot start (run as root with its sandbox on), the
// runtime window says so in the phone's screen: no engine object is made,
// since the engine would end the whole program, and the window still closes.

#include "platform/web_engine_start.h"
#include "services/store/mini_programs_store.h"
#include "support/mini_runtime_fixture.h"
#include "views/mini_programs/sheets/mini_runtime_sheet.h"
#include "views/web/engine_web_views.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace kivo;

class TestMiniWithoutWebEngine : public QObject {
    Q_OBJECT

    test::MiniRuntimeFixture m_mini;

private Q_SLOTS:
    void initTestCase() {
        // The engine's own ways of turning the sandbox off are not taken here.
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!WebEngineStart::problem())
            QSKIP("the web engine can start for this user: nothing to stand in for");
    }

    void theWindowSaysWhyInsteadOfStartingTheEngine() {
        const QString app = QStringLiteral("kivo.test.noengine");
        const QString root = MiniPackageManager::install(
            fakezorq::makeZip({{QStringLiteral("index.html"), test::recordingPage("P")}}), app, 1);
        QVERIFY(!root.isEmpty());
        MiniProgramItem item;
        item.appId = app;
        item.name = QStringLiteral("程序名");
        MiniProgramsStore::Options options;
        options.runtime = m_mini.environment();
        MiniProgramsStore store(options);
        EngineWebViews web;
        QPointer<MiniRuntimeSheet> sheet =
            new MiniRuntimeSheet(store, MiniRuntimeLaunch{item, root, std::nullopt}, &web);
        sheet->present();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QVERIFY(!sheet->webView());
        QVERIFY(!sheet->runtime());
        QVERIFY(sheet->noEngineLabel());
        QCOMPARE(sheet->noEngineLabel()->text(), MiniRuntimeSheet::kNoWebEngineText);
        QVERIFY(sheet->noEngineLabel()->isVisible());
        delete sheet.data();
    }
};

QTEST_MAIN(TestMiniWithoutWebEngine)
#include "test_mini_without_web_engine.moc"
