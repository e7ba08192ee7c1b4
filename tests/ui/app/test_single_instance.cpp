/*
 * Tests SingleInstance, which claims a local socket name and returns false from claim when an
 * instance already answers on it, whereupon the first instance emits showRequested. The tests
 * cover a second launch from a thread, taking over a socket file left by an earlier server, and
 * the default name changing with XDG_CONFIG_HOME. Each socket name lies in its own temporary
 * directory.
 */
#include "app/single_instance.h"

#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using namespace kivo;

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondLaunchAsksTheFirstToShow() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("kivo.sock"));
        SingleInstance first;
        QVERIFY(first.claim(name));
        QSignalSpy shown(&first, &SingleInstance::showRequested);

        // A later launch finds the first one from a thread of its own, as a
        // separate process would, while the first keeps its event loop.
        bool secondIsInstance = true;
        // The lambda captures by reference; both waits below end before the captured locals go out
        // of scope, and the unique_ptr deletes the thread.
        std::unique_ptr<QThread> launch(QThread::create([&] {
            SingleInstance second;
            secondIsInstance = second.claim(name);
        }));
        launch->start();
        // The spy's wait runs the main thread's event loop, which the first instance needs to
        // accept the second's connection.
        QVERIFY(shown.wait(5000));
        QVERIFY(launch->wait(5000));
        QVERIFY(!secondIsInstance);
    }

    void staleSocketIsTakenOver() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("kivo.sock"));
        {
            // A crashed run leaves its socket file behind.
            QLocalServer crashed;
            crashed.setSocketOptions(QLocalServer::UserAccessOption);
            QVERIFY(crashed.listen(name));
            crashed.close();
        }
        QFile stale(name);
        // If closing the server removed its file, an empty file is made in its place, so a
        // leftover file is there either way.
        if (!stale.exists()) {
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.close();
        }
        SingleInstance instance;
        QVERIFY(instance.claim(name));
        // The new claim answers, so notifyRunning reaches it and returns true.
        QVERIFY(SingleInstance::notifyRunning(name));
    }

    void nameDependsOnTheProfile() {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        QTemporaryDir a, b;
        qputenv("XDG_CONFIG_HOME", a.path().toUtf8());
        const QString first = SingleInstance::defaultServerName();
        qputenv("XDG_CONFIG_HOME", b.path().toUtf8());
        const QString second = SingleInstance::defaultServerName();
        // The variable is set back to its saved value, as the run found it, for the tests that
        // follow.
        qputenv("XDG_CONFIG_HOME", saved);
        QVERIFY(first != second);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
