/*
 * Checks MainWindow on its own: its title, starting and minimum sizes and opacity once shown, and
 * that a frame changed by the user is stored under kFrameKey and gives the size of the next
 * window. The TestEnvironment member holds the settings these windows write.
 */
#include "app/main_window.h"
#include "settings/user_defaults.h"

#include <QTest>

#include "support/test_env.h"

class TestMainWindow : public QObject {
    Q_OBJECT
    kivo::test::TestEnvironment m_env;
private Q_SLOTS:
    void geometryAndTitle() {
        kivo::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QString("Kivo"));
        QCOMPARE(window.size(), QSize(1100, 720));
        QCOMPARE(window.minimumSize(), QSize(980, 640));
        // No compositor on the offscreen platform: the window stays opaque.
        QVERIFY(!window.isSeeThrough());
        QVERIFY(!window.testAttribute(Qt::WA_TranslucentBackground));
        // The frame text opens with two braces, the nested-pair form also seen in the debug log.
        QVERIFY(window.frameText().startsWith(QStringLiteral("{{")));
    }

    void frameIsRemembered() {
        QRect saved;
        {
            kivo::MainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.resize(1200, 800);
            // A resize can reach the shown window after a delay, so the size is polled until it
            // matches.
            QTRY_COMPARE(window.size(), QSize(1200, 800));
            saved = window.geometry();
            window.close();
        }
        // The window has been closed and destroyed by now, and the frame key exists in the
        // defaults.
        QVERIFY(kivo::UserDefaults::contains(kivo::MainWindow::kFrameKey));
        kivo::MainWindow again;
        // The second window is never shown; its size already comes from the stored frame.
        QCOMPARE(again.size(), saved.size());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
