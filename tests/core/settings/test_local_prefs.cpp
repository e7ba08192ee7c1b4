/*
 * Checks how the LocalPrefs accessors turn values held in the UserDefaults store into settings,
 * and where AppCache places its folders. Each test starts from reset defaults, writes raw values
 * straight through UserDefaults, and then reads them back through LocalPrefs. This shows how
 * missing keys fall back to defaults, how out-of-range numbers are clamped, and how stored data of
 * the wrong type is treated as empty.
 */
#include "storage/app_cache.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace kivo;

class TestLocalPrefs : public QObject {
    Q_OBJECT
    test::TestEnvironment env;

private Q_SLOTS:
    // Runs before every test function, so values stored by one test never reach the next;
    // freshInstallDefaults depends on finding nothing stored.
    void init() { env.resetDefaults(); }

    void freshInstallDefaults() {
        QVERIFY(LocalPrefs::desktopNotifyEnabled());
        QVERIFY(LocalPrefs::messageSoundEnabled());
        QVERIFY(LocalPrefs::keepChatHistory());
        QVERIFY(LocalPrefs::autoDownloadSmallFiles());
        // The default limit is 20 MiB and inclusive: 20 × 1048576 = 20971520 bytes still
        // downloads, and one byte more does not.
        QVERIFY(LocalPrefs::shouldAutoDownload(20LL * 1048576));
        QVERIFY(!LocalPrefs::shouldAutoDownload(20LL * 1048576 + 1));
        QVERIFY(LocalPrefs::foldedChatIds().isEmpty());
    }

    void storedFalseTurnsOff() {
        // Only these two keys change; the sound setting stays unset and keeps its default of on.
        UserDefaults::setValue(LocalPrefs::kDesktopNotify, false);
        UserDefaults::setValue(LocalPrefs::kAutoDownloadSmallFiles, false);
        QVERIFY(!LocalPrefs::desktopNotifyEnabled());
        QVERIFY(LocalPrefs::messageSoundEnabled());
        // With small-file auto-download off, even a one-byte file is refused whatever the size
        // limit says.
        QVERIFY(!LocalPrefs::shouldAutoDownload(1));
    }

    void autoDownloadLimit_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("expected");
        // A stored limit of zero or below falls back to 20 MiB, and anything above 999 is cut to
        // 999. The comparison is inclusive, so exactly limit × 1048576 bytes passes and one more
        // byte fails.
        QTest::newRow("zero means 20") << QVariant(0) << qint64(20LL * 1048576) << true;
        QTest::newRow("negative means 20") << QVariant(-5) << qint64(20LL * 1048576 + 1) << false;
        QTest::newRow("capped at 999") << QVariant(5000) << qint64(999LL * 1048576) << true;
        QTest::newRow("capped at 999, over") << QVariant(5000) << qint64(999LL * 1048576 + 1) << false;
        QTest::newRow("1 MiB exact") << QVariant(1) << qint64(1048576) << true;
        QTest::newRow("1 MiB over") << QVariant(1) << qint64(1048577) << false;
        // A size of zero or less never auto-downloads, whatever the limit.
        QTest::newRow("zero bytes") << QVariant(5) << qint64(0) << false;
        QTest::newRow("negative bytes") << QVariant(5) << qint64(-1) << false;
    }
    void autoDownloadLimit() {
        QFETCH(QVariant, stored);
        QFETCH(qint64, bytes);
        QFETCH(bool, expected);
        UserDefaults::setValue(LocalPrefs::kAutoDownloadMaxMB, stored);
        QCOMPARE(LocalPrefs::shouldAutoDownload(bytes), expected);
    }

    void foldedChats() {
        // One non-number in the array makes the whole list read as empty; the numeric entries are
        // not kept.
        UserDefaults::setJson(LocalPrefs::kFoldedChatIds, QJsonArray{1, 2, "x"});
        QVERIFY(LocalPrefs::foldedChatIds().isEmpty());
        // The duplicate 3 collapses because the result is a set.
        UserDefaults::setJson(LocalPrefs::kFoldedChatIds, QJsonArray{3, 3, 4});
        QCOMPARE(LocalPrefs::foldedChatIds(), (QSet<qint64>{3, 4}));
        // Folding an id that is already folded leaves the set unchanged.
        LocalPrefs::setChatFolded(3, true);
        QCOMPARE(LocalPrefs::foldedChatIds(), (QSet<qint64>{3, 4}));
        // This id is 2^53 + 1, which a double cannot hold exactly, so the check below passes only
        // if ids keep full 64-bit precision through the JSON store.
        LocalPrefs::setChatFolded(9007199254740993LL, true);
        LocalPrefs::setChatFolded(4, false);
        QCOMPARE(LocalPrefs::foldedChatIds(), (QSet<qint64>{3, 9007199254740993LL}));
        // A stored value that is not an array at all also reads as empty.
        UserDefaults::setValue(LocalPrefs::kFoldedChatIds, "text");
        QVERIFY(LocalPrefs::foldedChatIds().isEmpty());
    }

    void language() {
        // Lowercase "system" removes the key instead of storing it. The match is case sensitive,
        // so "System" is stored as a one-element array, and a later "system" removes it again.
        LocalPrefs::applyLanguage("system");
        QVERIFY(!UserDefaults::contains(LocalPrefs::kLanguages));
        LocalPrefs::applyLanguage("System");
        QCOMPARE(UserDefaults::json(LocalPrefs::kLanguages).toArray(), QJsonArray{"System"});
        LocalPrefs::applyLanguage("system");
        QVERIFY(!UserDefaults::contains(LocalPrefs::kLanguages));
    }

    // The store keeps JSON types across a reload from disk and is private.
    void userDefaultsFileKeepsTypes() {
        UserDefaults::setValue("b", false);
        UserDefaults::setValue("i", qint64(9007199254740993LL));
        UserDefaults::setValue("s", "12");
        UserDefaults::setJson("a", QJsonArray{1, "x", true});
        const QString path = UserDefaults::filePath();
        UserDefaults::useFile(path); // drop the in-memory copy, read the file again
        QVERIFY(UserDefaults::contains("b"));
        QCOMPARE(UserDefaults::json("b"), QJsonValue(false));
        QCOMPARE(UserDefaults::json("i").toInteger(), 9007199254740993LL);
        QVERIFY(UserDefaults::json("s").isString());
        QCOMPARE(UserDefaults::json("a").toArray(), (QJsonArray{1, "x", true}));
        QVERIFY(!UserDefaults::contains("missing"));
        // The file must allow only read and write for its owner; for the current user's own file
        // Qt reports the Owner and User bits together, so both pairs are expected.
        QCOMPARE(QFile::permissions(path),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    void cacheFoldersRecreated() {
        const QString root = AppCache::root();
        // The cache root lies inside the test environment's folder, so the recursive removal below
        // stays within the test's own files.
        QVERIFY(root.endsWith("/KivoIM"));
        QVERIFY(root.startsWith(env.path()));
        QVERIFY(QDir(root).removeRecursively());
        // With the root removed, asking for the voice folder must create the whole chain again,
        // its media parent included.
        const QString voice = AppCache::voiceDir();
        QVERIFY(QDir(voice).exists());
        QVERIFY(voice.startsWith(AppCache::mediaDir()));
        QCOMPARE(AppCache::avatarDir(), root + "/Cache/Avatars");
        QCOMPARE(AppCache::urlCacheDir(), root + "/URLCache");
        QCOMPARE(AppCache::miniDir(), root + "/mini");
        QVERIFY(QDir(AppCache::systemCachesDir()).exists());
    }
};

QTEST_GUILESS_MAIN(TestLocalPrefs)
#include "test_local_prefs.moc"
