/*
 * Checks PasswordHasher's MD5 hex digests, its AES encryption to base64 and what it does with
 * unusable keys. It also checks the forms of the built-in salt and AES key, and that UserDefaults
 * entries replace both. One known-answer test traces the chain of digesting the salt followed by a
 * password, then encrypting that digest with aesKey. init resets the defaults before every test
 * function, so the overrides written by settingsReplaceTheBuiltInValues do not reach the other
 * tests.
 */
#include "network/password_hasher.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QRegularExpression>
#include <QTest>

using namespace kivo;

class TestPasswordHasher : public QObject {
    Q_OBJECT

private:
    kivo::test::TestEnvironment m_env;

private Q_SLOTS:
    void init() { m_env.resetDefaults(); }

    void md5Hex_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("digest");
        // RFC 1321 test suite.
        QTest::newRow("empty") << QByteArray() << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("abc") << QByteArray("abc") << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                                  << "c3fcd3d76192e4007dfb496cca67e13b";
        // The length 2 is passed because the data holds a zero byte; built from the bare literal,
        // the array would stop at that byte and hash nothing.
        QTest::newRow("binary") << QByteArray("\x00\xff", 2) << "d07d34efac6328007ad67c7e0a985e00";
    }

    void md5Hex() {
        QFETCH(QByteArray, input);
        QFETCH(QString, digest);
        QCOMPARE(PasswordHasher::md5Hex(input), digest);
    }

    void aesEncryptKnownAnswers() {
        // Computed independently with the openssl command line (key = IV).
        QCOMPARE(
            PasswordHasher::aesEncrypt(QStringLiteral("hello"), QStringLiteral("0123456789abcdef")),
            QStringLiteral("MOfLtxzZ0YgS4+5cPylFYw=="));
        const QString plain =
            PasswordHasher::md5Hex((PasswordHasher::salt() + QStringLiteral("123456")).toUtf8());
        QCOMPARE(plain, QStringLiteral("7a80d02ce6033146eabf5f48d7d65b33"));
        const QString sealed = PasswordHasher::aesEncrypt(plain, PasswordHasher::aesKey());
        QCOMPARE(sealed, QStringLiteral(
                             "KtKdEwYarG3ox9KujWzdDXNfkkXbivturVO3z3UPTauHCxRsVOpMA+VXv4u/ddYD"));
        // 32 bytes gain a whole padding block: 48 bytes, 64 characters, no "=".
        QCOMPARE(sealed.size(), 64);
        QVERIFY(!sealed.contains(u'='));
        // Encrypting the same text again gives the same result, because the IV comes from the key
        // rather than being drawn fresh.
        QCOMPARE(PasswordHasher::aesEncrypt(plain, PasswordHasher::aesKey()), sealed);
    }

    void badKeysReturnTheInput_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("15 letters") << "KqVmTzRwLpXnHsJ";
        QTest::newRow("17 letters") << "KqVmTzRwLpXnHsJdA";
        // The string has 16 characters, but é takes two bytes in UTF-8, so the key is not 16
        // single bytes.
        QTest::newRow("not ascii") << u"KqVmTzRwLpXnHsJé"_qs;
        QTest::newRow("empty") << "";
    }

    // For every key above, aesEncrypt hands the plain text back unchanged instead of failing.
    void badKeysReturnTheInput() {
        QFETCH(QString, key);
        QCOMPARE(PasswordHasher::aesEncrypt(QStringLiteral("secret text"), key),
                 QStringLiteral("secret text"));
    }

    void builtInValuesHaveTheirForms() {
        QVERIFY(QRegularExpression(QStringLiteral("^\\$\\{[0-9A-F]{32}\\}$"))
                    .match(PasswordHasher::salt())
                    .hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z]{16}$"))
                    .match(PasswordHasher::aesKey())
                    .hasMatch());
    }

    void settingsReplaceTheBuiltInValues() {
        UserDefaults::setValue(QString::fromLatin1(PasswordHasher::kSaltKey),
                               QStringLiteral("${00}"));
        UserDefaults::setValue(QString::fromLatin1(PasswordHasher::kAESKeyKey),
                               QStringLiteral("0123456789abcdef"));
        QCOMPARE(PasswordHasher::salt(), QStringLiteral("${00}"));
        // The result matches the earlier known answer for this key, so aesKey() now reads the
        // settings value.
        QCOMPARE(PasswordHasher::aesEncrypt(QStringLiteral("hello"), PasswordHasher::aesKey()),
                 QStringLiteral("MOfLtxzZ0YgS4+5cPylFYw=="));
        // The salt is hashed with its "${" and "}".
        QCOMPARE(PasswordHasher::md5Hex((PasswordHasher::salt() + u"p"_qs).toUtf8()),
                 PasswordHasher::md5Hex("${00}p"));
        // Dropping the braces changes the digest, so they are part of the hashed input.
        QVERIFY(PasswordHasher::md5Hex("${00}p") != PasswordHasher::md5Hex("00p"));
    }
};

QTEST_GUILESS_MAIN(TestPasswordHasher)
#include "test_password_hasher.moc"
