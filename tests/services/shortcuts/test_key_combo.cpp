/*
 * Tests the key-combination value type: its JSON form, its stored per-action preferences, its
 * display symbols and its mapping to Qt keys and modifiers. Combos are parsed by
 * KeyCombo::fromJson, written by toJson and toJsonObject, and stored per action by ShortcutPrefs
 * through UserDefaults. init calls the test environment's resetDefaults, and defaultsTable relies
 * on that when it expects each binding to equal its default. Modifier values are flag sets: the
 * tests show 0x100000 as ⌘, 0x020000 as ⇧, 0x080000 as ⌥ and 0x040000 as ⌃.
 */
#include "services/shortcuts/key_code_table.h"
#include "services/shortcuts/key_combo.h"
#include "services/shortcuts/shortcut_prefs.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QTest>

using namespace kivo;

// Registering both types lets them be stored in QTest data columns and read back through QFETCH.
Q_DECLARE_METATYPE(kivo::KeyCombo)
Q_DECLARE_METATYPE(std::optional<kivo::KeyCombo>)

class TestKeyCombo : public QObject {
    Q_OBJECT
private:
    test::TestEnvironment m_env;

private slots:
    void init() { m_env.resetDefaults(); }

    void readsJson_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<KeyCombo>>("expected");
        // 1179648 is 0x120000, the value the expected combo writes in hex.
        QTest::newRow("example") << QByteArray(R"({"keyCode":0,"carbonModifiers":1179648})")
                                 << std::optional(KeyCombo{0, 0x120000});
        QTest::newRow("order and extras")
            << QByteArray(R"({"extra":"x","carbonModifiers":1048576,"keyCode":37})")
            << std::optional(KeyCombo{37, 0x100000});
        // Key code 0xFFFF parses as a real combo rather than a failure; the displaySymbols rows
        // below show it as an empty list.
        QTest::newRow("no shortcut") << QByteArray(R"({"keyCode":65535,"carbonModifiers":0})")
                                     << std::optional(KeyCombo{0xFFFF, 0});
        QTest::newRow("missing modifiers")
            << QByteArray(R"({"keyCode":1})") << std::optional<KeyCombo>();
        QTest::newRow("missing key")
            << QByteArray(R"({"carbonModifiers":0})") << std::optional<KeyCombo>();
        // Each of the remaining rows must give nullopt: a number written as text, a key above
        // 0xFFFF, a negative or fractional key, a top-level array and bytes that are not JSON at
        // all.
        QTest::newRow("text number")
            << QByteArray(R"({"keyCode":"1","carbonModifiers":0})") << std::optional<KeyCombo>();
        QTest::newRow("key too big")
            << QByteArray(R"({"keyCode":65536,"carbonModifiers":0})") << std::optional<KeyCombo>();
        QTest::newRow("negative") << QByteArray(R"({"keyCode":-1,"carbonModifiers":0})")
                                  << std::optional<KeyCombo>();
        QTest::newRow("fraction") << QByteArray(R"({"keyCode":1.5,"carbonModifiers":0})")
                                  << std::optional<KeyCombo>();
        QTest::newRow("array") << QByteArray("[0, 0]") << std::optional<KeyCombo>();
        QTest::newRow("garbage") << QByteArray("\xff\xfe{") << std::optional<KeyCombo>();
    }
    void readsJson() {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<KeyCombo>, expected);
        QCOMPARE(KeyCombo::fromJson(json), expected);
    }

    void writesJsonThatReadsBack() {
        const KeyCombo combo{13, 0x120000};
        QCOMPARE(combo.toJsonObject(),
                 QJsonObject({{"keyCode", 13}, {"carbonModifiers", 1179648}}));
        QCOMPARE(KeyCombo::fromJson(combo.toJson()), std::optional(combo));
    }

    void defaultsTable_data() {
        QTest::addColumn<ShortcutAction>("action");
        QTest::addColumn<QString>("key");
        QTest::addColumn<KeyCombo>("binding");
        QTest::addColumn<QStringList>("symbols");
        QTest::newRow("screenshot") << ShortcutAction::screenshot << "kivo.shortcut.screenshot"
                                    << KeyCombo{0, 0x120000} << QStringList{"⇧", "⌘", "A"};
        QTest::newRow("lock") << ShortcutAction::lock << "kivo.shortcut.lock"
                              << KeyCombo{37, 0x100000} << QStringList{"⌘", "L"};
        QTest::newRow("toggle window")
            << ShortcutAction::toggleWindow << "kivo.shortcut.toggleWindow"
            << KeyCombo{13, 0x120000} << QStringList{"⇧", "⌘", "W"};
    }
    void defaultsTable() {
        QFETCH(ShortcutAction, action);
        QFETCH(QString, key);
        QFETCH(KeyCombo, binding);
        QFETCH(QStringList, symbols);
        QCOMPARE(ShortcutPrefs::key(action), key);
        QCOMPARE(ShortcutPrefs::defaultBinding(action), binding);
        // binding returns the default here only because init cleared any stored value.
        QCOMPARE(ShortcutPrefs::binding(action), binding);
        QCOMPARE(binding.displaySymbols(), symbols);
    }

    void prefsStoreJsonAndFallBackToDefaults() {
        ShortcutPrefs::setLockApp({38, 0x040000});
        // The typed getter and the generic load by key must agree on the value just set.
        QCOMPARE(ShortcutPrefs::lockApp(), (KeyCombo{38, 0x040000}));
        QCOMPARE(ShortcutPrefs::load(QStringLiteral("kivo.shortcut.lock")),
                 std::optional(KeyCombo{38, 0x040000}));
        // Kept as the combo's JSON.
        QCOMPARE(KeyCombo::fromJson(
                     UserDefaults::value(QStringLiteral("kivo.shortcut.lock")).toByteArray()),
                 std::optional(KeyCombo{38, 0x040000}));

        // A stored value that is not valid JSON makes load give nullopt, and the typed getter then
        // falls back to the default binding.
        UserDefaults::setValue(QStringLiteral("kivo.shortcut.screenshot"), QByteArray("{oops"));
        QCOMPARE(ShortcutPrefs::load(QStringLiteral("kivo.shortcut.screenshot")), std::nullopt);
        QCOMPARE(ShortcutPrefs::screenshot(), (KeyCombo{0, 0x120000}));
        // A stored value of the wrong type, here an integer, also falls back to the default.
        UserDefaults::setValue(QStringLiteral("kivo.shortcut.toggleWindow"), 42);
        QCOMPARE(ShortcutPrefs::toggleWindow(), (KeyCombo{13, 0x120000}));
    }

    void prefsSurviveARestart() {
        ShortcutPrefs::setScreenshot({1, 0x080000});
        const QString file = UserDefaults::filePath();
        // Pointing UserDefaults away from its file and back makes the next read depend on what was
        // written to that file.
        UserDefaults::useFile({});
        UserDefaults::useFile(file);
        QCOMPARE(ShortcutPrefs::screenshot(), (KeyCombo{1, 0x080000}));
    }

    void displaySymbols_data() {
        QTest::addColumn<KeyCombo>("combo");
        QTest::addColumn<QStringList>("symbols");
        // Key 0xFFFF shows nothing even with modifiers set, which is how a cleared binding is
        // displayed.
        QTest::newRow("none") << KeyCombo{0xFFFF, 0x120000} << QStringList{};
        // Code 18 maps to Qt's Key_1 in the table below, yet its label here is the · placeholder.
        QTest::newRow("option 1") << KeyCombo{18, 0x080000} << QStringList{"⌥", "·"};
        // 0x1E0000 sets all four modifier flags, and the symbols always come out as ⌃ ⌥ ⇧ ⌘ before
        // the key.
        QTest::newRow("all modifiers in order")
            << KeyCombo{49, 0x1E0000} << QStringList{"⌃", "⌥", "⇧", "⌘", "空格"};
        QTest::newRow("F12 alone") << KeyCombo{111, 0} << QStringList{"F12"};
        QTest::newRow("arrow") << KeyCombo{126, 0x040000} << QStringList{"⌃", "↑"};
        QTest::newRow("escape") << KeyCombo{53, 0} << QStringList{"⎋"};
        QTest::newRow("letter M") << KeyCombo{46, 0} << QStringList{"M"};
    }
    void displaySymbols() {
        QFETCH(KeyCombo, combo);
        QFETCH(QStringList, symbols);
        QCOMPARE(combo.displaySymbols(), symbols);
    }

    void recordingKeyPresses() {
        // A modifier alone makes no binding.
        for (quint16 code = 54; code <= 63; ++code)
            QCOMPARE(KeyCombo::fromKeyPress(code, 0x020000), std::nullopt);
        // Escape with command yields the no-shortcut combo 0xFFFF with no modifiers rather than
        // nullopt, so the recording ends with the binding cleared.
        QCOMPARE(KeyCombo::fromKeyPress(53, 0x100000), std::optional(KeyCombo{0xFFFF, 0}));
        // Caps lock (0x010000) and function (0x800000) flags are masked off.
        QCOMPARE(KeyCombo::fromKeyPress(0, 0x130000 | 0x800000),
                 std::optional(KeyCombo{0, 0x120000}));
        // A plain key with no modifiers still records; example: code 12 alone.
        QCOMPARE(KeyCombo::fromKeyPress(12, 0), std::optional(KeyCombo{12, 0}));
    }

    void matchingIsExact() {
        const KeyCombo lock{37, 0x100000};
        QVERIFY(lock.matches(37, 0x100000));
        // Caps lock and function bits in the pressed flags are ignored, but an extra shift bit or
        // a different key code fails.
        QVERIFY(lock.matches(37, 0x100000 | 0x010000 | 0x800000));
        QVERIFY(!lock.matches(37, 0x120000));
        QVERIFY(!lock.matches(38, 0x100000));
        // A default-constructed combo matches nothing, including key 0xFFFF with no modifiers.
        QVERIFY(!KeyCombo{}.matches(0xFFFF, 0));
    }

    void qtKeyTable_data() {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("code");
        QTest::newRow("A") << int(Qt::Key_A) << 0;
        QTest::newRow("L") << int(Qt::Key_L) << 37;
        QTest::newRow("W") << int(Qt::Key_W) << 13;
        QTest::newRow("1") << int(Qt::Key_1) << 18;
        QTest::newRow("0") << int(Qt::Key_0) << 29;
        QTest::newRow("Return") << int(Qt::Key_Return) << 36;
        QTest::newRow("Space") << int(Qt::Key_Space) << 49;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 53;
        QTest::newRow("F1") << int(Qt::Key_F1) << 122;
        QTest::newRow("F12") << int(Qt::Key_F12) << 111;
        QTest::newRow("Left") << int(Qt::Key_Left) << 123;
        QTest::newRow("Up") << int(Qt::Key_Up) << 126;
        QTest::newRow("Shift") << int(Qt::Key_Shift) << 56;
        QTest::newRow("Control") << int(Qt::Key_Control) << 55;
    }
    void qtKeyTable() {
        QFETCH(int, qtKey);
        QFETCH(int, code);
        // Each row is checked in both directions, from Qt key to code and from the code back to
        // the same Qt key.
        QCOMPARE(KeyCodeTable::keyCode(Qt::Key(qtKey)), std::optional<quint16>(quint16(code)));
        QCOMPARE(KeyCodeTable::qtKey(quint16(code)), std::optional<Qt::Key>(Qt::Key(qtKey)));
    }

    void everyLabelledKeyHasAQtKey() {
        // Every code from 0 to 127 whose label is not the · placeholder must have a Qt key; a
        // failure prints the code.
        for (quint16 code = 0; code < 128; ++code)
            if (KeyCombo::keyLabel(code) != QStringLiteral("·"))
                QVERIFY2(KeyCodeTable::qtKey(code), qPrintable(QString::number(code)));
        // Enter shares code 36 with Return, whose reverse lookup gives Key_Return in the table
        // above; a key with no code, such as Launch0, gives nullopt.
        QCOMPARE(KeyCodeTable::keyCode(Qt::Key_Enter), std::optional<quint16>(36));
        QCOMPARE(KeyCodeTable::keyCode(Qt::Key_Launch0), std::nullopt);
    }

    void modifierTable() {
        // Shift plus Control gives 0x120000, so Qt's Control stands for the ⌘ flag 0x100000 and
        // Shift for 0x020000.
        QCOMPARE(KeyCodeTable::modifierFlags(Qt::ShiftModifier | Qt::ControlModifier),
                 quint64(0x120000));
        // Alt plus Meta gives 0x080000 | 0x040000, the ⌥ and ⌃ flags.
        QCOMPARE(KeyCodeTable::modifierFlags(Qt::AltModifier | Qt::MetaModifier),
                 quint64(0x0C0000));
        // A Qt modifier without a flag, such as the keypad one, contributes 0.
        QCOMPARE(KeyCodeTable::modifierFlags(Qt::KeypadModifier), quint64(0));
        // No flags, each single flag and all four together survive the trip to Qt modifiers and
        // back unchanged.
        for (const quint64 flags :
             {0x0ULL, 0x020000ULL, 0x040000ULL, 0x080000ULL, 0x100000ULL, 0x1E0000ULL})
            QCOMPARE(KeyCodeTable::modifierFlags(KeyCodeTable::qtModifiers(flags)), flags);
    }
};

QTEST_GUILESS_MAIN(TestKeyCombo)
#include "test_key_combo.moc"
