/*
 * Checks what AppLockScreen shows and emits as its two setters change: a data table pairs the
 * pending flag with the expected status, button label and spinner, and a second test follows the
 * unlock button through clicks while idle, while busy and again after busy is cleared. Every check
 * reads the widget's own accessors or its child labels.
 */
#include "app/app_lock_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kivo;

class TestAppLockScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the flag passed to setUnlockRequestPending and the status text, button label
    // and spinner visibility expected right after that call.
    void textsFollowThePendingFlag_data() {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("spinner");
        QTest::newRow("locked") << false << "已锁定"
                                << "在手机上解锁" << false;
        QTest::newRow("waiting") << true << "等待手机确认解锁…"
                                 << "再次请求解锁" << true;
    }
    void textsFollowThePendingFlag() {
        QFETCH(bool, pending);
        QFETCH(QString, status);
        QFETCH(QString, button);
        QFETCH(bool, spinner);
        AppLockScreen screen;
        screen.resize(1100, 720);
        screen.show();
        screen.setUnlockRequestPending(pending);
        QCOMPARE(screen.statusText(), status);
        QCOMPARE(screen.unlockButton()->text(), button);
        QCOMPARE(screen.spinnerShown(), spinner);
        // Only non-empty labels are gathered, so the brand name and the phone hint are found
        // whichever flag the row sets.
        QStringList texts;
        for (QLabel* label : screen.findChildren<QLabel*>())
            if (!label->text().isEmpty()) texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("Kivo")));
        QVERIFY(texts.contains(QStringLiteral("也可在手机「登录设备」中解锁本机")));
    }

    void buttonAsksAndIsDisabledWhileBusy() {
        AppLockScreen screen;
        screen.show();
        // The spy counts unlockRequested emissions across the three clicks that follow.
        QSignalSpy asked(&screen, &AppLockScreen::unlockRequested);
        QTest::mouseClick(screen.unlockButton(), Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
        // Busy disables the button, so the next click reaches no handler and the count stays at 1.
        screen.setUnlockRequestBusy(true);
        QVERIFY(!screen.unlockButton()->isEnabled());
        QTest::mouseClick(screen.unlockButton(), Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
        // A second request after a successful one is allowed.
        screen.setUnlockRequestBusy(false);
        // With busy cleared the button takes clicks again, now showing its waiting-state label.
        screen.setUnlockRequestPending(true);
        QTest::mouseClick(screen.unlockButton(), Qt::LeftButton);
        QCOMPARE(asked.count(), 2);
        // The button keeps a width of at least 160 with the longer waiting label.
        QVERIFY(screen.unlockButton()->width() >= 160);
    }
};

QTEST_MAIN(TestAppLockScreen)
#include "test_app_lock_screen.moc"
