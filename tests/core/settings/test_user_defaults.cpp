// The user-defaults store writes its file at most once per turn of the event
// loop, in the background, and always whole.

#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

using namespace kivo;

namespace {

// Returns an empty object when the file cannot be opened. When whole is given, it is set true only
// if the bytes parse without error and the top level is an object, so a truncated write reads as
// false.
QJsonObject fileObject(const QString& path, bool* whole = nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (whole) *whole = error.error == QJsonParseError::NoError && document.isObject();
    return document.object();
}

} // namespace

class TestUserDefaults : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

private Q_SLOTS:
    void init() { m_env.resetDefaults(); }

    void manyWritesInOneTurnGiveOneFileWrite() {
        // Loads the store before the count is taken, so the 200 writes below are measured against
        // a store that already has its file.
        UserDefaults::contains(QStringLiteral("warm")); // the file exists from here on
        const quint64 before = UserDefaults::fileWrites();
        // 200 sets and one remove all happen in the same event-loop turn; k0 to k199 without k0
        // leaves the 199 keys the saved file is checked for below.
        for (int i = 0; i < 200; ++i)
            UserDefaults::setValue(QStringLiteral("k%1").arg(i), i);
        UserDefaults::remove(QStringLiteral("k0"));
        // Read back at once, before the file has them.
        QCOMPARE(UserDefaults::intValue(QStringLiteral("k199")), 199);
        QVERIFY(!UserDefaults::contains(QStringLiteral("k0")));
        // No write has happened yet, because saving is deferred until the event loop runs.
        QCOMPARE(UserDefaults::fileWrites(), before);

        // QTRY_COMPARE spins the event loop so the queued save can run; exactly one more write
        // shows that all 201 changes were merged into one.
        QTRY_COMPARE(UserDefaults::fileWrites(), before + 1);
        UserDefaults::sync(); // nothing left to write
        QCOMPARE(UserDefaults::fileWrites(), before + 1);
        const QJsonObject saved = fileObject(UserDefaults::filePath());
        QCOMPARE(saved.size(), 199);
        QCOMPARE(saved.value(QStringLiteral("k1")), QJsonValue(1));
        QVERIFY(!saved.contains(QStringLiteral("k0")));
    }

    void writesOfLaterTurnsEachLand() {
        const quint64 before = UserDefaults::fileWrites();
        UserDefaults::setValue(QStringLiteral("a"), 1);
        // Waiting for the first write puts the next sets into a later turn, so that turn produces
        // a write of its own.
        QTRY_COMPARE(UserDefaults::fileWrites(), before + 1);
        UserDefaults::setValue(QStringLiteral("a"), 2);
        UserDefaults::setValue(QStringLiteral("b"), true);
        // The two sets of the second turn still merge into one write holding the latest value of
        // a.
        QTRY_COMPARE(UserDefaults::fileWrites(), before + 2);
        QCOMPARE(fileObject(UserDefaults::filePath()), (QJsonObject{{"a", 2}, {"b", true}}));
    }

    void syncWritesAtOnce() {
        UserDefaults::setValue(QStringLiteral("now"), QStringLiteral("yes"));
        // sync writes straight away instead of waiting for the event loop, so the file can be read
        // on the next line.
        UserDefaults::sync();
        QCOMPARE(fileObject(UserDefaults::filePath()).value(QStringLiteral("now")),
                 QJsonValue(QStringLiteral("yes")));
    }

    void valuesComeBackWithTheirTypes_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("false") << QJsonValue(false);
        QTest::newRow("true") << QJsonValue(true);
        // 2^53 + 1 cannot be held exactly by a double, so this row fails if the value passes
        // through a floating-point number on save or load.
        QTest::newRow("integer past 2^53") << QJsonValue(qint64(9007199254740993LL));
        QTest::newRow("negative") << QJsonValue(-42);
        QTest::newRow("fraction") << QJsonValue(0.25);
        QTest::newRow("numeric text") << QJsonValue(QStringLiteral("12"));
        // A null QString becomes an empty JSON string, which must come back as a string rather
        // than as null or missing.
        QTest::newRow("empty text") << QJsonValue(QString());
        QTest::newRow("array") << QJsonValue(QJsonArray{1, QStringLiteral("x"), true});
        QTest::newRow("object") << QJsonValue(QJsonObject{{"n", 1}, {"s", QJsonArray{}}});
        // A stored JSON null must still count as a present key, which the contains check below
        // relies on.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    }
    void valuesComeBackWithTheirTypes() {
        QFETCH(QJsonValue, value);
        UserDefaults::setJson(QStringLiteral("v"), value);
        QCOMPARE(UserDefaults::json(QStringLiteral("v")), value);
        // A new run reads the file.
        const QString path = UserDefaults::filePath();
        UserDefaults::useFile(path);
        QVERIFY(UserDefaults::contains(QStringLiteral("v")));
        QCOMPARE(UserDefaults::json(QStringLiteral("v")), value);
        QVERIFY(!UserDefaults::contains(QStringLiteral("missing")));
        // Masking out the User bits and comparing with the Owner pair requires the file to be
        // readable and writable by its owner and no one else.
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // What a write cut short leaves behind (a temporary file next to the real
    // one) is never read, and the next write still lands whole.
    void leftoversOfAnInterruptedWriteAreIgnored() {
        const QString path = UserDefaults::filePath();
        UserDefaults::setValue(QStringLiteral("kept"), 7);
        UserDefaults::sync();
        const QString dir = QFileInfo(path).absolutePath();
        const QString name = QFileInfo(path).fileName();
        // Two leftover names sit beside the real file, one with a random-looking suffix and one
        // ending in .tmp. Each holds truncated JSON with a key the real file lacks.
        for (const QString& leftover :
             {name + QStringLiteral(".aB3dEf"), name + QStringLiteral(".tmp")}) {
            QFile file(QDir(dir).filePath(leftover));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"kept\": 1, \"half\": [1, 2");
        }
        UserDefaults::useFile(path); // a new run
        // The reload reads only the real file: kept stays 7 instead of the leftovers' 1, and half
        // never appears.
        QCOMPARE(UserDefaults::intValue(QStringLiteral("kept")), 7);
        QVERIFY(!UserDefaults::contains(QStringLiteral("half")));

        UserDefaults::setValue(QStringLiteral("added"), QStringLiteral("x"));
        UserDefaults::sync();
        bool whole = false;
        const QJsonObject saved = fileObject(path, &whole);
        // whole shows that the file written after the leftovers parses completely.
        QVERIFY(whole);
        QCOMPARE(saved, (QJsonObject{{"kept", 7}, {"added", "x"}}));
        QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A reader never finds a half-written file, however often and however
    // much is written.
    void theFileIsAlwaysWhole() {
        const QString path = UserDefaults::filePath();
        UserDefaults::setValue(QStringLiteral("seed"), 1);
        UserDefaults::sync();
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        std::atomic<int> broken{0};
        // A pool thread parses the file in a loop until stop is set, counting every read and every
        // read that finds anything other than a complete JSON object.
        QFuture<void> reader = QtConcurrent::run([&] {
            while (!stop.load()) {
                bool whole = false;
                fileObject(path, &whole);
                reads.fetch_add(1);
                if (!whole) broken.fetch_add(1);
            }
        });
        // Each of these 200000 characters takes three bytes in UTF-8, so every save is about 600
        // KB. A write that is not atomic would give the reader time to see a partial file.
        const QString big(200000, u'字');
        const quint64 before = UserDefaults::fileWrites();
        for (int turn = 0; turn < 30; ++turn) {
            UserDefaults::setValue(QStringLiteral("big"), big + QString::number(turn));
            // Each turn waits until the write count passes before + turn / 2, so writes keep
            // landing while the reader runs. Halving the threshold allows for sets that fall into
            // the same turn and merge.
            QTRY_VERIFY(UserDefaults::fileWrites() > before + quint64(turn) / 2);
        }
        // Flushes any pending value so the final check sees the value from turn 29.
        UserDefaults::sync();
        stop.store(true);
        reader.waitForFinished();
        QVERIFY(reads.load() > 0);
        QCOMPARE(broken.load(), 0);
        QCOMPARE(fileObject(path).value(QStringLiteral("big")).toString(),
                 big + QStringLiteral("29"));
    }

    // Values written from another thread reach the file too.
    void writesFromAnotherThread() {
        // Fifty sets are made on a pool thread rather than the main one.
        QFuture<void> writer = QtConcurrent::run([] {
            for (int i = 0; i < 50; ++i)
                UserDefaults::setValue(QStringLiteral("t%1").arg(i), i);
        });
        writer.waitForFinished();
        // The value is visible on the main thread as soon as the worker finishes; the file reaches
        // all 50 keys only once the main event loop has run the save.
        QCOMPARE(UserDefaults::intValue(QStringLiteral("t49")), 49);
        QTRY_COMPARE(fileObject(UserDefaults::filePath()).size(), 50);
    }
};

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "test_user_defaults.moc"
