#include "app/main_window.h"

#include <QTest>

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void geometryAndTitle() {
        kivo::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QString("Kivo"));
        QCOMPARE(window.size(), QSize(1100, 720));
        QCOMPARE(window.minimumSize(), QSize(980, 640));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
