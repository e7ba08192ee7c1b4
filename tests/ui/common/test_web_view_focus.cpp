// The app's focus watchers (the accent caret and the keyboard focus ring)
// see every focus event of the program, including those the web engine
// sends to its own objects when a web view takes the focus: the watchers
// must let those pass without touching them as widgets.

#include "platform/fake_key_grabber.h"
#include "platform/web_engine_graphics.h"
#include "services/shortcuts/shortcut_hotkey_center.h"
#include "support/web_engine_test.h"
#include "views/common/keyboard_focus_ring.h"
#include "views/common/theme.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

using namespace kivo;

namespace {

constexpr int kPageWait = 60000;

// What a script in the page gives back.
QVariant pageValue(QWebEnginePage* page, const QString& script) {
    std::optional<QVariant> value;
    page->runJavaScript(script, [&value](const QVariant& result) { value = result; });
    if (!QTest::qWaitFor([&] { return value.has_value(); }, kPageWait)) return {};
    return *value;
}

// Whether the page's own field has the keyboard focus inside the page.
bool pageFieldFocused(QWebEnginePage* page) {
    return pageValue(page, QStringLiteral("document.activeElement && "
                                          "document.activeElement.id === 'field'"))
        .toBool();
}

} // namespace

class TestWebViewFocus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Theme::apply(*qApp);
        WebEngineGraphics::prepare();
    }

    void theFocusGoesIntoAWebViewAndOutByKeyboard() {
        QWebEngineProfile profile;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(QStringLiteral("名字"), &window);
        layout->addWidget(before);
        auto* page = new QWebEnginePage(&profile, &window);
        auto* view = new QWebEngineView(&window);
        view->setPage(page);
        layout->addWidget(view);
        window.resize(480, 360);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        page->setHtml(QStringLiteral("<!DOCTYPE html><html><body><input id=\"field\"></body>"
                                     "</html>"));
        QVERIFY(loaded.wait(kPageWait));
        QVERIFY(loaded.first().first().toBool());

        before->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(before->hasFocus());
        // Tab from the input reaches the view, and the focus goes on into
        // the engine's own objects and the page's field.
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus() || view->isAncestorOf(qApp->focusWidget()),
                                 kPageWait);
        QTRY_VERIFY_WITH_TIMEOUT(pageFieldFocused(page), kPageWait);
        // Nothing of the engine is outlined as a button.
        QVERIFY(!KeyboardFocusRing::isShownOn(qApp->focusWidget()));

        // Keys typed there reach the page past the shortcuts' watcher.
        FakeKeyGrabber grabber;
        ShortcutHotkeyCenter shortcuts(grabber);
        shortcuts.start();
        QTest::keyClicks(qApp->focusWidget(), QStringLiteral("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(
            pageValue(page, QStringLiteral("document.getElementById('field').value")).toString(),
            QStringLiteral("ok"), kPageWait);

        // Shift+Tab past the page's only field leaves the view again.
        QTest::keyClick(qApp->focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY_WITH_TIMEOUT(before->hasFocus(), kPageWait);
    }
};

KIVO_WEB_ENGINE_TEST_MAIN(TestWebViewFocus)
#include "test_web_view_focus.moc"
