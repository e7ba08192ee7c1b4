// A mini program's storage in the user-defaults store: its keys, its
// values as JSON, its bounds and clearing exactly its own keys.

#include "services/mini_programs/mini_storage.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace kivo;

// Every test works through MiniStorage's static functions and, where it matters, checks the raw
// UserDefaults entry, named mini_mp_storage_ followed by the app id, an underscore and the key, as
// in mini_mp_storage_app_k.
class TestMiniStorage : public QObject {
    Q_OBJECT

    test::TestEnvironment m_env;

private Q_SLOTS:
    // Fresh defaults before each test, so every bound below is counted from an empty store.
    void init() { m_env.resetDefaults(); }

    // written is the key used to store, read the key used to fetch, and stored the resulting
    // defaults name. The rows show that " k " and "k" meet, that 3 becomes "3", and that an
    // absent, empty or blank key all land on mini_mp_storage_app_.
    void keysAreTrimmedAndNumbersRead_data() {
        QTest::addColumn<QJsonValue>("written");
        QTest::addColumn<QJsonValue>("read");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blanks around")
            << QJsonValue(" k ") << QJsonValue("k") << "mini_mp_storage_app_k";
        QTest::newRow("a number") << QJsonValue(3) << QJsonValue("3") << "mini_mp_storage_app_3";
        QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << QJsonValue("")
                              << "mini_mp_storage_app_";
        QTest::newRow("blank") << QJsonValue("  ") << QJsonValue(QJsonValue::Undefined)
                               << "mini_mp_storage_app_";
    }

    void keysAreTrimmedAndNumbersRead() {
        QFETCH(QJsonValue, written);
        QFETCH(QJsonValue, read);
        QFETCH(QString, stored);
        const QString app = QStringLiteral("app");
        QCOMPARE(MiniStorage::storageKey(app, written), stored);
        // The same slot must be reachable through both key forms, and the raw entry at stored must
        // hold 42 as JSON.
        QVERIFY(MiniStorage::setValue(app, written, QJsonValue(42)));
        QCOMPARE(MiniStorage::value(app, read), QJsonValue(42));
        QCOMPARE(UserDefaults::json(stored), QJsonValue(42));
    }

    void valuesKeepTheirJsonTypes_data() {
        QTest::addColumn<QJsonValue>("data");
        QTest::newRow("text") << QJsonValue("字");
        QTest::newRow("integer") << QJsonValue(7);
        QTest::newRow("fraction") << QJsonValue(1.5);
        QTest::newRow("false") << QJsonValue(false);
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("array with null") << QJsonValue(QJsonArray{1, QJsonValue::Null, "a"});
        QTest::newRow("object") << QJsonValue(QJsonObject{{"a", QJsonArray{true}}, {"b", 2}});
    }

    void valuesKeepTheirJsonTypes() {
        QFETCH(QJsonValue, data);
        const QString app = QStringLiteral("app");
        // The rows cover every JSON kind, including non-ASCII text, nested arrays and objects, and
        // a null inside an array.
        QVERIFY(MiniStorage::setValue(app, QJsonValue("k"), data));
        QCOMPARE(MiniStorage::value(app, QJsonValue("k")), data);
        // Read back from the file, as in the next run.
        UserDefaults::useFile(UserDefaults::filePath());
        QCOMPARE(MiniStorage::value(app, QJsonValue("k")), data);
    }

    // A missing key reads as JSON null, the same value a stored null gives back, so callers cannot
    // tell the two apart through value.
    void aKeyNeverSetReadsAsNull() {
        QCOMPARE(MiniStorage::value(QStringLiteral("app"), QJsonValue("nothing")),
                 QJsonValue(QJsonValue::Null));
    }

    // App a's prefix, mini_mp_storage_a_, is also the start of a_b's entry mini_mp_storage_a_b_x,
    // so clearing a must not go by that prefix alone; the checks show that a_b's value and an
    // unrelated setting survive.
    void clearingTakesOnlyThisProgramsKeys() {
        MiniStorage::setValue(QStringLiteral("a"), QJsonValue("x"), QJsonValue(1));
        MiniStorage::setValue(QStringLiteral("a"), QJsonValue("y"), QJsonValue(2));
        MiniStorage::setValue(QStringLiteral("a_b"), QJsonValue("x"), QJsonValue(3));
        UserDefaults::setValue(QStringLiteral("kivo.keepChatHistory"), true);
        MiniStorage::clear(QStringLiteral("a"));
        QCOMPARE(MiniStorage::value(QStringLiteral("a"), QJsonValue("x")),
                 QJsonValue(QJsonValue::Null));
        QCOMPARE(MiniStorage::value(QStringLiteral("a"), QJsonValue("y")),
                 QJsonValue(QJsonValue::Null));
        QVERIFY(!UserDefaults::contains(QStringLiteral("mini_mp_storage_a_x")));
        QCOMPARE(MiniStorage::value(QStringLiteral("a_b"), QJsonValue("x")), QJsonValue(3));
        QVERIFY(UserDefaults::boolValue(QStringLiteral("kivo.keepChatHistory")));
    }

    void oneValueIsBounded() {
        const QString app = QStringLiteral("app");
        // A text's JSON form carries its two quotes.
        const QString fits(MiniStorage::kMaxValueBytes - 2, u'a');
        // Exactly kMaxValueBytes once quoted still fits, and one more character is refused.
        QVERIFY(MiniStorage::setValue(app, QJsonValue("k"), fits));
        QVERIFY(!MiniStorage::setValue(app, QJsonValue("k"), fits + u'a'));
        // The refused write leaves the previous value in place.
        QCOMPARE(MiniStorage::value(app, QJsonValue("k")).toString().size(), fits.size());
    }

    void oneProgramIsBounded() {
        const QString app = QStringLiteral("app");
        // Each value takes most of the per-value limit. The loop stores keys 0, 1, 2 and so on
        // until a write is refused: ten succeed, so key 10 is the first one refused.
        const QString big(MiniStorage::kMaxValueBytes - 64, u'a');
        int stored = 0;
        while (MiniStorage::setValue(app, QJsonValue(stored), big))
            ++stored;
        QCOMPARE(stored, 10);
        // Replacing a value counts it once; another program has its own room.
        QVERIFY(MiniStorage::setValue(app, QJsonValue(0), big));
        QVERIFY(MiniStorage::setValue(QStringLiteral("other"), QJsonValue(0), big));
        // Room freed by removing is room again.
        MiniStorage::remove(app, QJsonValue(3));
        QVERIFY(MiniStorage::setValue(app, QJsonValue(99), big));
        // Clearing frees the whole budget, so key 0 fits again.
        MiniStorage::clear(app);
        QVERIFY(MiniStorage::setValue(app, QJsonValue(0), big));
    }
};

QTEST_GUILESS_MAIN(TestMiniStorage)
#include "test_mini_storage.moc"
