// The chat list's file in the cache folder: kept per owner, written and read
// off the GUI thread, crash-safe, never in the preferences, and a list an
// earlier version kept in the preferences moves to it.

#include "services/store/session_cache.h"
#include "settings/user_defaults.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kivo;
using namespace kivo::test;

namespace {

// The preferences key an earlier version kept the list under; the same name plus ".owner" held its
// owner. The tests check that both are absent after a write and are removed once their list has
// moved. The file's rows use the same two names as top-level keys.
const QString kKey = QStringLiteral("kivo.sessionCache.v1");

// Sets only id and name, so each other field keeps its default.
ChatSession cachedSession(qint64 id, const QString& name) {
    ChatSession s;
    s.id = id;
    s.name = name;
    return s;
}

// Keeps list order, so comparing with an expected list checks the order as well as which ids are
// present.
QList<qint64> cachedIdsOf(const QList<SessionRow>& rows) {
    QList<qint64> ids;
    for (const SessionRow& row : rows)
        ids.append(row.session.id);
    return ids;
}

// Runs the asynchronous load to completion. An empty optional (nothing restored) becomes empty
// Contents, so an empty result means "nothing restored" in every case. Each row is copied out of
// its pointer.
QList<SessionRow> loaded(qint64 owner) {
    QList<SessionRow> rows;
    for (const auto& row :
         runTask(SessionCache::load(owner)).value.value_or(SessionListModel::Contents()).rows)
        rows.append(*row);
    return rows;
}

void writeRaw(const QByteArray& bytes) {
    // Waits for any queued background write first, so that it cannot land after the raw bytes and
    // replace them.
    SessionCache::waitForDone();
    QFile file(SessionCache::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestSessionCache : public QObject {
    Q_OBJECT

    TestEnvironment env;

private Q_SLOTS:
    // Resets the preferences before each test, so keys set by one test cannot make another pass or
    // fail.
    void init() { env.resetDefaults(); }

    void keptForItsOwnerOnly() {
        // Written as 7, 3 and read back as 7, 3: the cache keeps the given order and does not sort
        // by id.
        SessionCache::write(
            {cachedSession(7, QStringLiteral("b")), cachedSession(3, QStringLiteral("a"))}, 42);
        QCOMPARE(cachedIdsOf(loaded(42)), (QList<qint64>{7, 3}));
        // The rows belong to owner 42, so any other owner, such as 43, gets nothing.
        QVERIFY(loaded(43).isEmpty());
        // Written for no one: restored for no one.
        SessionCache::write({cachedSession(7, QStringLiteral("b"))}, std::nullopt);
        QVERIFY(loaded(42).isEmpty());
    }

    void aFileOfItsOwnNotThePreferences() {
        QList<ChatSession> many;
        for (int i = 0; i < 2000; ++i)
            many.append(cachedSession(i, QString(100, QChar(u'名'))));
        // Writes are queued off the calling thread, so the file is only checked after waitForDone.
        SessionCache::write(many, 42);
        SessionCache::waitForDone();
        QVERIFY(!UserDefaults::contains(kKey));
        QVERIFY(!UserDefaults::contains(kKey + QStringLiteral(".owner")));
        QFile file(SessionCache::filePath());
        QVERIFY(file.exists());
        // The masked group and other bits must all be clear: only the file's own user may read or
        // write it.
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                       QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        // Reads the file synchronously and returns both the rows and the owner they were written
        // for.
        const auto saved = SessionCache::readNow();
        QVERIFY(saved);
        QCOMPARE(saved->sessions.size(), 2000);
        QCOMPARE(saved->owner, std::optional<qint64>(42));
        // Whole or nothing: no temporary file is left beside it.
        QCOMPARE(QDir(QFileInfo(file).absolutePath())
                     .entryList(QDir::Files | QDir::Hidden)
                     .filter(QFileInfo(file).fileName())
                     .size(),
                 1);
    }

    void removedAfterTheWritesBeforeIt() {
        SessionCache::write({cachedSession(1, QStringLiteral("a"))}, 42);
        // The removal is queued after the write. The file must not exist afterwards, so the
        // removal runs after the write and is not overtaken by it.
        SessionCache::remove();
        SessionCache::waitForDone();
        QVERIFY(!QFile::exists(SessionCache::filePath()));
        QVERIFY(loaded(42).isEmpty());
    }

    void aListInThePreferencesMovesToTheFile() {
        const QJsonArray rows{cachedSession(5, QStringLiteral("x")).cacheDict(),
                              cachedSession(6, QStringLiteral("y")).cacheDict()};
        // The old layout: the rows as JSON text of cacheDict objects, with the owner under a
        // separate key.
        UserDefaults::setValue(kKey, QString::fromUtf8(QJsonDocument(rows).toJson()));
        UserDefaults::setValue(kKey + QStringLiteral(".owner"), 42);
        // A load for owner 42 returns the migrated rows in stored order, 5 then 6, and deletes
        // both preference keys.
        QCOMPARE(cachedIdsOf(loaded(42)), (QList<qint64>{5, 6}));
        QVERIFY(!UserDefaults::contains(kKey));
        QVERIFY(!UserDefaults::contains(kKey + QStringLiteral(".owner")));
        const auto saved = SessionCache::readNow();
        QVERIFY(saved);
        QCOMPARE(saved->sessions.size(), 2);
        QCOMPARE(saved->owner, std::optional<qint64>(42));
    }

    // Whatever the file holds, nothing unreadable is shown.
    void anUnreadableFileRestoresNothing_data() {
        // Each row writes these exact bytes as the whole cache file.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{\"kivo.sessionCache.v1\": [");
        QTest::newRow("an array") << QByteArray("[1,2]");
        // One row is an object and one is the number 7. A single bad row makes the whole list
        // unreadable, not just that row.
        QTest::newRow("a row that is not an object")
            << QByteArray(R"({"kivo.sessionCache.v1":[{"chatlinkid":1},7],)"
                          R"("kivo.sessionCache.v1.owner":42})");
        // The right key holds the list as a string instead of an array.
        QTest::newRow("the list as text")
            << QByteArray(R"({"kivo.sessionCache.v1":"[]","kivo.sessionCache.v1.owner":42})");
        // 100000 levels of nested arrays. The load must still finish and restore nothing.
        QTest::newRow("deeply nested") << QByteArray(100000, '[') + QByteArray(100000, ']');
    }
    void anUnreadableFileRestoresNothing() {
        QFETCH(QByteArray, bytes);
        writeRaw(bytes);
        // The owner in the well-formed rows is 42, so an empty result here comes from the content
        // being rejected and not from an owner mismatch.
        QVERIFY(loaded(42).isEmpty());
    }
};

// Creates the application object and runs every private slot of the class.
QTEST_MAIN(TestSessionCache)
#include "test_session_cache.moc"
