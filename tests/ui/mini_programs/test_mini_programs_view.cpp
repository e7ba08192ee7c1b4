// The mini-program tab on the offscreen platform against the demo server's
// programs: which parts show when, the cells and buttons as assistive
// technology sees them, and opening a program into its window.

#include "fakezorq/demo_mini_programs.h"
#include "services/store/mini_programs_store.h"
#include "storage/mini_program_recent_store.h"
#include "support/mini_fixture.h"
#include "support/web_engine_test.h"
#include "views/common/busy_spinner.h"
#include "views/mini_programs/mini_program_grid_view.h"
#include "views/mini_programs/mini_programs_view.h"
#include "views/mini_programs/sheets/mini_capsule_bar.h"
#include "views/mini_programs/sheets/mini_runtime_sheet.h"
#include "views/web/engine_web_views.h"

#include <QAccessible>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace kivo;
using fakezorq::DemoMiniPrograms;
using fakezorq::Reply;

namespace {

// Bound for every QTRY wait below, 30 seconds. Each wait returns as soon as its condition holds,
// so this limit only sets how long a failing check takes to fail.
constexpr int kGridWait = 30000;

// Reads the accessibility tree one level deep and returns each direct child's Name in child order.
// A widget with no accessible interface gives an empty list. Children the interface cannot produce
// are skipped, so the list may be shorter than childCount().
QStringList accessibleNames(QWidget* widget) {
    QStringList names;
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(widget);
    if (!view) return names;
    for (int i = 0; i < view->childCount(); ++i)
        if (QAccessibleInterface* child = view->child(i))
            names.append(child->text(QAccessible::Name));
    return names;
}

} // namespace

// Every test starts from a wiped mini-program cache, the demo programs installed on the fixture's
// server and a fresh store. The view is built only when a test calls show(), so a test sets its
// server replies or recent records before that call.
class TestMiniProgramsView : public QObject {
    Q_OBJECT

    test::MiniFixture m_mini;
    std::unique_ptr<DemoMiniPrograms> m_demo;
    // Replaced by init() and sometimes again inside a test. The view keeps a reference to it, so
    // it must outlive m_view; cleanup() resets the view first for that reason.
    std::unique_ptr<MiniProgramsStore> m_store;
    EngineWebViews m_web;
    std::unique_ptr<MiniProgramsView> m_view;

    // The 760×640 size fixes the grid's width and so its column count. Waiting for the window to
    // be exposed lets later isVisible() checks reflect what is actually on screen.
    void show() {
        m_view = std::make_unique<MiniProgramsView>(*m_store, nullptr, &m_web);
        m_view->resize(760, 640);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    // Takes the first QStackedWidget inside the view and returns its current page. Tests compare
    // this page with emptyState() or scrollArea() to tell which part is showing.
    QWidget* shownPart() const { return m_view->findChild<QStackedWidget*>()->currentWidget(); }
    // Clicks the centre of the row's cell in column 0, in viewport coordinates, the way a user
    // would. This only works once the grid has laid the row out, which is why callers first wait
    // for the item count.
    void clickCell(MiniProgramGridView* grid, int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_mini.start()); }

    void init() {
        m_mini.reset();
        // Wiping the cache directory keeps recent records and installed packages left by an
        // earlier test out of this one.
        QDir(AppCache::miniDir()).removeRecursively();
        m_demo = std::make_unique<DemoMiniPrograms>();
        m_demo->install(m_mini.server, {});
        // Created after the demo is installed, so its first list request reaches the demo routes.
        m_store = std::make_unique<MiniProgramsStore>(MiniProgramsStore::Options());
    }

    void cleanup() {
        m_view.reset();
        m_store.reset();
    }

    void bothListsEmptyShowTheEmptyState() {
        // An empty server list plus no recent records, since init() cleared the cache, means both
        // lists are empty.
        m_mini.server.setReply(test::MiniFixture::route("/mini/list"),
                               Reply::success(QJsonArray()));
        show();
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->loading(), kGridWait);
        QCOMPARE(shownPart(), m_view->emptyState());
        auto* again = m_view->emptyState()->findChild<QPushButton*>();
        QCOMPARE(again->accessibleName(), QStringLiteral("重新加载"));
        // Counted after loading has finished, so the rise to before + 1 comes from the reload
        // button alone and not from the first load.
        const int before = m_mini.server.callCount(test::MiniFixture::route("/mini/list"));
        again->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_mini.server.callCount(test::MiniFixture::route("/mini/list")),
                                  before + 1, kGridWait);
    }

    void whileLoadingTheListsAreShownWithoutSections() {
        // Holds the first list reply for 500 ms. This keeps the store loading when the checks
        // right after show() run, so they see the spinner and no sections.
        m_mini.server.delayNth(test::MiniFixture::route("/mini/list"), 1, 500);
        show();
        QVERIFY(m_store->loading());
        QCOMPARE(shownPart(), m_view->scrollArea());
        QVERIFY(m_view->spinner()->isVisible());
        QVERIFY(!m_view->recentSection()->isVisible() && !m_view->allSection()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(m_view->allSection()->isVisible(), kGridWait);
        QVERIFY(!m_view->spinner()->isVisible());
        // Nothing was recorded as recent, so once loading ends only the all-programs section
        // appears.
        QVERIFY(!m_view->recentSection()->isVisible());
    }

    void onlyTheRecentSectionShowsWhenTheServerHasNone() {
        m_mini.server.setReply(test::MiniFixture::route("/mini/list"),
                               Reply::success(QJsonArray()));
        MiniProgramItem recent;
        recent.appId = QStringLiteral("kivo.demo.weather");
        recent.name = QStringLiteral("天气小助手");
        MiniProgramRecentStore::record(recent);
        // The store built in init() already exists, so a new store is made here, after record()
        // has run, to pick up the recent entry.
        m_store = std::make_unique<MiniProgramsStore>(MiniProgramsStore::Options());
        show();
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->loading(), kGridWait);
        QCOMPARE(shownPart(), m_view->scrollArea());
        QVERIFY(m_view->recentSection()->isVisible());
        QVERIFY(!m_view->allSection()->isVisible());
    }

    void cellsAndButtonsHaveNames() {
        show();
        // The demo server offers three programs. The expected names follow the grid's row order,
        // and clickCell rows 0, 1 and 2 refer to them in the same order.
        QTRY_COMPARE_WITH_TIMEOUT(m_store->items()->count(), 3, kGridWait);
        QCOMPARE(accessibleNames(m_view->allGrid()),
                 (QStringList{"天气小助手", "便签", "接口演示"}));
        QCOMPARE(m_view->refreshButton()->accessibleName(), QStringLiteral("刷新"));
        QCOMPARE(m_view->refreshButton()->toolTip(), QStringLiteral("刷新"));
        // The grid is as tall as its rows and lays them out in columns.
        QVERIFY(m_view->allGrid()->columnCount() >= 3);
        QCOMPARE(m_view->allGrid()->height(),
                 m_view->allGrid()->contentHeight(m_view->allGrid()->width()));
    }

    void openingShowsTheProgramsWindowAndItsCloseComesBack() {
        show();
        QTRY_COMPARE_WITH_TIMEOUT(m_store->items()->count(), 3, kGridWait);
        // Row 0 is the weather program. Opening it also puts it first in the recent list, which is
        // why the recent section becomes visible.
        clickCell(m_view->allGrid(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_view->runtimeSheet() && m_view->runtimeSheet()->isVisible(),
                                 kGridWait);
        QCOMPARE(m_view->runtimeSheet()->launch().app.appId,
                 QString::fromLatin1(DemoMiniPrograms::kWeather));
        QCOMPARE(m_view->runtimeSheet()->windowModality(), Qt::WindowModal);
        QCOMPARE(m_store->recent()->at(0).appId, QString::fromLatin1(DemoMiniPrograms::kWeather));
        QVERIFY(m_view->recentSection()->isVisible());
        m_view->runtimeSheet()->capsule()->closeButton()->click();
        // runtimeSheet() returns null once the sheet is gone. Closing also clears the store's
        // runtime.
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->runtimeSheet(), kGridWait);
        QVERIFY(!m_store->runtime());
    }

    void cellsIgnoreClicksWhileOneOpens() {
        show();
        QTRY_COMPARE_WITH_TIMEOUT(m_store->items()->count(), 3, kGridWait);
        const QString download = test::MiniFixture::route("/mini/downloadPackage");
        // Holding the first package download for 500 ms keeps the store in its opening state while
        // the next click and Return key arrive.
        m_mini.server.delayNth(download, 1, 500);
        clickCell(m_view->allGrid(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_store->isOpening(), kGridWait);
        clickCell(m_view->allGrid(), 2);
        QTest::keyClick(m_view->allGrid(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(m_view->runtimeSheet(), kGridWait);
        // Only one download happened and the sheet shows row 1, the notes program. So the click on
        // row 2 and the Return key (which would activate the current cell) were both ignored while
        // the first program was opening.
        QCOMPARE(m_mini.server.callCount(download), 1);
        QCOMPARE(m_view->runtimeSheet()->launch().app.appId,
                 QString::fromLatin1(DemoMiniPrograms::kNotes));
        m_view->runtimeSheet()->capsule()->minimiseButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->runtimeSheet(), kGridWait);
    }

    void aFailedOpeningPresentsNothing() {
        show();
        QTRY_COMPARE_WITH_TIMEOUT(m_store->items()->count(), 3, kGridWait);
        QSignalSpy errors(m_store.get(), &MiniProgramsStore::errorOccurred);
        m_mini.server.setReply(test::MiniFixture::route("/mini/downloadPackage"),
                               Reply::raw(200, "P", "application/zip"));
        clickCell(m_view->allGrid(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, kGridWait);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("安装包下载失败"));
        QVERIFY(!m_view->runtimeSheet());
        QVERIFY(!m_store->isOpening());
    }
};

KIVO_WEB_ENGINE_TEST_MAIN(TestMiniProgramsView)
#include "test_mini_programs_view.moc"
