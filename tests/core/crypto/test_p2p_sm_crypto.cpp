/*
 * Tests the message format of P2pSmCrypto, "SM4v1|iv|ciphertext|tag". The three pieces are padded
 * Base64, the cipher is SM4-CBC with PKCS#7 padding, and the tag is HMAC-SM3 over the IV followed
 * by the ciphertext. The tests compare it with the same format built independently through
 * libcrypto. The helpers seal any bytes under a chosen key, so rows can reach each check that
 * comes after tag verification. The key comes from a setting that P2pSmCrypto reads once. useKey
 * writes that setting and forces a reload, and init resets the settings, the key and the display
 * cache before each test. Further tests cover the placeholder shown for unreadable texts, the
 * cache of sent texts with least-recently-used eviction, and concurrent use from several threads.
 */
#include "crypto/p2p_sm_crypto.h"
#include "settings/user_defaults.h"
#include "support/test_env.h"

#include <QTest>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <functional>
#include <memory>
#include <thread>

using namespace kivo;
namespace Crypto = kivo::P2pSmCrypto;

namespace {

// Two 16-byte keys written as 32 hex digits. Texts sealed under one key must fail under the other.
const QString kKeyA = QStringLiteral("000102030405060708090a0b0c0d0e0f");
const QString kKeyB = QStringLiteral("f0e1d2c3b4a5968778695a4b3c2d1e0f");

using OptText = std::optional<QString>;

// Writing the setting alone does not change the key in use, as keyIsReadOnce shows. The reload
// makes the new value take effect.
void useKey(const QString& hex) {
    UserDefaults::setValue(QLatin1StringView(Crypto::kKeySetting), hex);
    Crypto::reloadKeyForTests();
}

// The format built independently with libcrypto: SM4-CBC (padding optional)
// and HMAC-SM3 over IV then ciphertext.
QByteArray opensslCbc(const QByteArray& in, const QByteArray& key, const QByteArray& iv,
                      bool encrypt, bool padding) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    EVP_CipherInit_ex(ctx.get(), EVP_sm4_cbc(), nullptr,
                      reinterpret_cast<const unsigned char*>(key.constData()),
                      reinterpret_cast<const unsigned char*>(iv.constData()), encrypt ? 1 : 0);
    // With padding off, the caller must supply whole blocks, and they are encrypted exactly as
    // given. refusals_data relies on this to forge last blocks that look like bad padding.
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
    // Padding adds at most one 16-byte block, so 32 spare bytes are enough. If any step fails, the
    // result is an empty array.
    QByteArray out(in.size() + 32, '\0');
    int n1 = 0, n2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (!EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(in.constData()),
                          int(in.size())) ||
        !EVP_CipherFinal_ex(ctx.get(), o + n1, &n2))
        return {};
    out.truncate(n1 + n2);
    return out;
}

QByteArray opensslTag(const QByteArray& key, const QByteArray& data) {
    // The tag is always 32 bytes, the size of an SM3 digest. The length written back is not
    // checked.
    QByteArray out(32, '\0');
    unsigned len = 0;
    // An empty message is passed as a pointer to this static byte with length zero.
    static const unsigned char empty = 0;
    HMAC(EVP_sm3(), key.constData(), int(key.size()),
         data.isEmpty() ? &empty : reinterpret_cast<const unsigned char*>(data.constData()),
         std::size_t(data.size()), reinterpret_cast<unsigned char*>(out.data()), &len);
    return out;
}

QString assemble(const QByteArray& iv, const QByteArray& cipher, const QByteArray& tag) {
    // Standard padded Base64 never contains '|'. Splitting the assembled text therefore always
    // gives four pieces: the prefix, the IV, the ciphertext and the tag.
    return QStringLiteral("SM4v1|") + QString::fromLatin1(iv.toBase64()) + u'|' +
           QString::fromLatin1(cipher.toBase64()) + u'|' + QString::fromLatin1(tag.toBase64());
}

// A correctly tagged text around any ciphertext, so that the checks after the
// tag (sizes, padding, UTF-8) are reached.
QString sealRaw(const QString& keyHex, const QByteArray& iv, const QByteArray& cipher) {
    const QByteArray key = QByteArray::fromHex(keyHex.toLatin1());
    // The tag covers the IV followed by the ciphertext, in the same order as the format. Any
    // ciphertext, even one with a bad size, gets a tag that verifies.
    return assemble(iv, cipher, opensslTag(key, iv + cipher));
}

QString sealPlain(const QString& keyHex, const QByteArray& plain) {
    const QByteArray key = QByteArray::fromHex(keyHex.toLatin1());
    // With a fixed IV, sealPlain gives the same text for the same key and plaintext, so data rows
    // can be built ahead of the test.
    const QByteArray iv = QByteArray::fromHex("8899aabbccddeeff0011223344556677");
    return sealRaw(keyHex, iv, opensslCbc(plain, key, iv, true, true));
}

QStringList pieces(const QString& text) {
    return text.split(u'|');
}

QString withPiece(const QString& text, int index, const std::function<QString(QString)>& change) {
    QStringList p = pieces(text);
    // Piece indexes are 0 for the prefix, 1 for the IV, 2 for the ciphertext and 3 for the tag.
    p[index] = change(p[index]);
    return p.join(u'|');
}

QString replaceAt(QString s, qsizetype at, QChar c) {
    s[at] = c;
    return s;
}

// Any other alphabet letter in the first position changes the decoded bytes.
QString flipFirst(const QString& s) {
    return replaceAt(s, 0, s[0] == u'A' ? u'B' : u'A');
}

} // namespace

// These metatypes let optional texts and flags be data columns in displayFlags_data.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestP2pSmCrypto : public QObject {
    Q_OBJECT
    test::TestEnvironment m_env;

private Q_SLOTS:
    void init() {
        m_env.resetDefaults();
        // Every test starts with kKeyA in force and an empty cache.
        useKey(kKeyA);
        Crypto::resetCacheForTests();
    }

    // After the last test, the key is reloaded from the reset settings and the cache is emptied.
    void cleanupTestCase() {
        m_env.resetDefaults();
        Crypto::reloadKeyForTests();
        Crypto::resetCacheForTests();
    }

    void roundTrip_data() {
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("hello");
        // 15 bytes fill one block with a single padding byte. 16 bytes need a whole extra block of
        // padding.
        QTest::newRow("15 bytes") << QStringLiteral("123456789012345");
        QTest::newRow("16 bytes") << QStringLiteral("1234567890123456");
        QTest::newRow("40 bytes") << QString(40, u'x');
        QTest::newRow("chinese") << QStringLiteral("你好，世界");
        QTest::newRow("emoji and newline") << QStringLiteral("a😀\nb\r\n");
        QTest::newRow("separator inside") << QStringLiteral("a|b|c|d|e");
        QTest::newRow("looks encrypted") << QStringLiteral("SM4v1|x|y|z");
        // Checks that a leading byte-order mark survives the round trip and is not dropped when
        // decoding.
        QTest::newRow("leading byte-order mark") << (QChar(0xfeff) + QStringLiteral("bom"));
        // 70000 three-byte characters give 210000 UTF-8 bytes, far more than a 16-bit length could
        // hold.
        QTest::newRow("70000 characters") << QString(70000, u'字');
    }

    void roundTrip() {
        QFETCH(QString, plain);
        const OptText cipher = Crypto::encryptText(plain);
        QVERIFY(cipher);
        QVERIFY(cipher->startsWith(u"SM4v1|"));
        const QStringList p = pieces(*cipher);
        QCOMPARE(p.size(), 4);
        // Base64 writes 4 letters for each 3 bytes, counting a partial group. 16 bytes make 6
        // groups, so 24 letters ending in "==". 32 bytes make 11 groups, so 44 letters ending in
        // "=".
        QCOMPARE(p[1].size(), 24);            // 16 bytes
        QCOMPARE(p[3].size(), 44);            // 32 bytes
        // Each piece must decode and re-encode to the same letters. That holds only for canonical,
        // padded, standard-alphabet Base64.
        for (const QString& piece : p.mid(1)) // canonical padded Base64
            QCOMPARE(QByteArray::fromBase64(piece.toLatin1()).toBase64(), piece.toLatin1());
        const qsizetype utf8 = plain.toUtf8().size();
        // PKCS#7 always adds 1 to 16 bytes. An empty plaintext gives 16 bytes, "hello" (5 bytes)
        // gives 16, 15 bytes give 16 and 16 bytes give 32.
        QCOMPARE(QByteArray::fromBase64(p[2].toLatin1()).size(), (utf8 / 16 + 1) * 16);
        QCOMPARE(Crypto::decryptText(*cipher), OptText(plain));
    }

    void freshIvEachTime() {
        const OptText a = Crypto::encryptText(QStringLiteral("same"));
        const OptText b = Crypto::encryptText(QStringLiteral("same"));
        QVERIFY(a && b);
        // The IVs differ, so two encryptions of the same text differ, yet both decrypt to it.
        QVERIFY(*a != *b);
        QVERIFY(pieces(*a)[1] != pieces(*b)[1]);
        QCOMPARE(Crypto::decryptText(*a), OptText(u"same"_qs));
        QCOMPARE(Crypto::decryptText(*b), OptText(u"same"_qs));
    }

    void matchesIndependentImplementation() {
        // Ours read by libcrypto...
        const QString plain = QStringLiteral("对端能读 the same bytes");
        const OptText ours = Crypto::encryptText(plain);
        QVERIFY(ours);
        const QStringList p = pieces(*ours);
        const QByteArray key = QByteArray::fromHex(kKeyA.toLatin1());
        const QByteArray iv = QByteArray::fromBase64(p[1].toLatin1());
        const QByteArray cipher = QByteArray::fromBase64(p[2].toLatin1());
        // libcrypto checks our tag and our plaintext, using kKeyA, which init put in force.
        QCOMPARE(QByteArray::fromBase64(p[3].toLatin1()), opensslTag(key, iv + cipher));
        QCOMPARE(opensslCbc(cipher, key, iv, false, true), plain.toUtf8());
        // ...and libcrypto's read by ours.
        QCOMPARE(Crypto::decryptText(sealPlain(kKeyA, plain.toUtf8())), OptText(plain));
    }

    void builtInKeyWhenUnset() {
        m_env.resetDefaults();
        Crypto::reloadKeyForTests();
        // The key in use when the setting is absent. A text sealed under it decrypts. After the
        // reset, a text sealed under kKeyA no longer does.
        const QString builtIn = QStringLiteral("49106bbcd5eb44ea4daff0dc97ef586f");
        QCOMPARE(Crypto::decryptText(sealPlain(builtIn, "默认")), OptText(u"默认"_qs));
        QVERIFY(!Crypto::decryptText(sealPlain(kKeyA, "默认")));
    }

    void keyIsReadOnce() {
        const QString encrypted = sealPlain(kKeyA, "once");
        QCOMPARE(Crypto::decryptText(encrypted), OptText(u"once"_qs));
        // A later change of the setting counts from the next start only.
        UserDefaults::setValue(QLatin1StringView(Crypto::kKeySetting), kKeyB);
        QCOMPARE(Crypto::decryptText(encrypted), OptText(u"once"_qs));
        // Only the reload switches to kKeyB. From then on the text sealed under kKeyA fails.
        Crypto::reloadKeyForTests();
        QVERIFY(!Crypto::decryptText(encrypted));
    }

    void keyText_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("usable");
        QTest::newRow("lower case") << kKeyA << true;
        QTest::newRow("upper case") << kKeyA.toUpper() << true;
        // Surrounding white space is trimmed and the letter case is ignored, so both rows give
        // kKeyA.
        QTest::newRow("white space and line breaks") << (u" \t"_qs + kKeyA + u"\r\n"_qs) << true;
        QTest::newRow("empty") << QString() << false;
        // 31 hex digits cannot form whole bytes.
        QTest::newRow("odd length") << kKeyA.left(31) << false;
        // The key must be exactly 16 bytes. Here 30 digits give 15 bytes, and in the next row 34
        // digits give 17.
        QTest::newRow("15 bytes") << kKeyA.left(30) << false;
        QTest::newRow("17 bytes") << (kKeyA + u"10"_qs) << false;
        QTest::newRow("not hexadecimal") << replaceAt(kKeyA, 7, u'g') << false;
        // White space is trimmed only at the ends. A space inside the digits makes the key
        // unusable.
        QTest::newRow("space inside") << replaceAt(kKeyA, 16, u' ') << false;
    }

    void keyText() {
        QFETCH(QString, setting);
        QFETCH(bool, usable);
        // The text is sealed under kKeyA before the setting changes. Every usable spelling of
        // kKeyA must then decrypt it.
        const QString encrypted = sealPlain(kKeyA, "hi");
        useKey(setting);
        if (usable) {
            QCOMPARE(Crypto::decryptText(encrypted), OptText(u"hi"_qs));
            // With a usable key, the display path returns the plaintext and encryptForSend gives a
            // result.
            QCOMPARE(Crypto::decryptForDisplay(encrypted, 1), OptText(u"hi"_qs));
            QVERIFY(Crypto::encryptForSend(u"x"_qs));
            return;
        }
        // Without a key nothing is encrypted, and encrypted texts are shown
        // as they came.
        QVERIFY(!Crypto::encryptText(u"x"_qs));
        QVERIFY(!Crypto::encryptForSend(u"x"_qs));
        QVERIFY(!Crypto::decryptText(encrypted));
        QCOMPARE(Crypto::decryptForDisplay(encrypted, 1), OptText(encrypted));
        QCOMPARE(Crypto::decryptForDisplay(u"plain"_qs, 1), OptText(u"plain"_qs));
    }

    void refusals_data() {
        QTest::addColumn<QString>("text");
        init(); // data functions run before init()
        // Each tampering row starts from this valid text, so it differs from a decryptable text
        // only by its one change.
        const QString good = *Crypto::encryptText(QStringLiteral("短"));
        const QByteArray iv16 = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        const QByteArray key = QByteArray::fromHex(kKeyA.toLatin1());
        const auto sealedCipher = [&](const QByteArray& raw) {
            return sealRaw(kKeyA, iv16, opensslCbc(raw, key, iv16, true, false));
        };

        QTest::newRow("prefix alone") << QStringLiteral("SM4v1|");
        // Exactly four pieces are required. Three are refused, and so is a fifth, even an empty
        // one or one made of valid Base64 letters.
        QTest::newRow("three pieces") << pieces(good).mid(0, 3).join(u'|');
        QTest::newRow("fifth piece") << good + u"|"_qs;
        QTest::newRow("fifth piece with text") << good + u"|QUJD"_qs;
        QTest::newRow("empty pieces") << QStringLiteral("SM4v1|||");
        QTest::newRow("tag letter changed") << withPiece(good, 3, flipFirst);
        QTest::newRow("ciphertext letter changed") << withPiece(good, 2, flipFirst);
        QTest::newRow("iv letter changed") << withPiece(good, 1, flipFirst);
        // This text is well formed, but it is tagged under kKeyB, so the tag check fails under
        // kKeyA.
        QTest::newRow("wrong key") << sealPlain(kKeyB, "hi");

        // Padding is required and nothing outside the alphabet is skipped.
        const auto unpad = [](QString s) { return s.remove(u'='); };
        // unpad removes every '=', so each of these pieces has a valid length only if its padding
        // is not required.
        QTest::newRow("unpadded iv") << withPiece(good, 1, unpad);
        QTest::newRow("unpadded ciphertext") << withPiece(good, 2, unpad);
        QTest::newRow("unpadded tag") << withPiece(good, 3, unpad);
        // Places '=' at index 4 of the 44-letter tag, among the data letters.
        QTest::newRow("padding inside")
            << withPiece(good, 3, [](QString s) { return replaceAt(s, 4, u'='); });
        // The 24-letter IV ends in "==". Index 21 turns one more letter into '=', which makes
        // three.
        QTest::newRow("three padding letters")
            << withPiece(good, 1, [](QString s) { return replaceAt(s, 21, u'='); });
        // Each character in turn replaces one tag letter: the URL-safe letters '-' and '_', white
        // space, a line break, punctuation, a non-ASCII letter and a full-width 'A'. All must be
        // refused, which shows the decoder neither skips nor maps characters outside the alphabet.
        for (const QChar c : {QChar(u'-'), QChar(u'_'), QChar(u' '), QChar(u'\n'), QChar(u'.'),
                              QChar(u'é'), QChar(u'Ａ')}) {
            QTest::addRow("letter U+%04X in tag", c.unicode())
                << withPiece(good, 3, [c](QString s) { return replaceAt(s, 10, c); });
        }
        QTest::newRow("line break added")
            << withPiece(good, 2, [](QString s) { return s.insert(4, u"\r\n\r\n"); });

        // Wrong sizes and bad contents behind a valid tag.
        QTest::newRow("12-byte iv") << sealRaw(kKeyA, iv16.left(12), QByteArray(16, 'x'));
        // IVs of 12 and 17 bytes carry valid tags, so the refusal must come from the size check.
        QTest::newRow("17-byte iv") << sealRaw(kKeyA, iv16 + 'x', QByteArray(16, 'x'));
        // Tags of 31 and 33 bytes have the wrong size. Their bytes are arbitrary.
        QTest::newRow("31-byte tag") << assemble(iv16, QByteArray(16, 'x'), QByteArray(31, 't'));
        QTest::newRow("33-byte tag") << assemble(iv16, QByteArray(16, 'x'), QByteArray(33, 't'));
        // An empty ciphertext and one of 20 bytes, which is not a multiple of 16, are refused even
        // though their tags are valid.
        QTest::newRow("empty ciphertext") << sealRaw(kKeyA, iv16, QByteArray());
        QTest::newRow("ciphertext of 20 bytes") << sealRaw(kKeyA, iv16, QByteArray(20, 'x'));
        // sealedCipher encrypts without padding, so the decrypted last block ends in exactly these
        // bytes. A padding byte of 0 or 17 lies outside 1 to 16. "\x02\x03\x03" claims three
        // padding bytes, but the first of them is 2.
        QTest::newRow("padding byte 0") << sealedCipher(QByteArray(15, 'a') + '\0');
        QTest::newRow("padding byte 17") << sealedCipher(QByteArray(15, 'a') + '\x11');
        QTest::newRow("padding bytes differ") << sealedCipher(QByteArray(13, 'a') + "\x02\x03\x03");
        // These plaintexts decrypt, but their bytes are not valid UTF-8, so the result is refused
        // and not shown with replacement characters.
        QTest::newRow("invalid UTF-8") << sealPlain(kKeyA, "\xff\xfe");
        QTest::newRow("UTF-16 surrogate in UTF-8") << sealPlain(kKeyA, "a\xed\xa0\x80");
        QTest::newRow("overlong UTF-8") << sealPlain(kKeyA, "\xc0\xaf");
        QTest::newRow("truncated UTF-8") << sealPlain(kKeyA, "ok\xe4\xbd");
    }

    void refusals() {
        QFETCH(QString, text);
        // Each refused text gives no value from decryptText and the fixed placeholder from the
        // display path.
        QCOMPARE(Crypto::decryptText(text), OptText());
        QCOMPARE(Crypto::decryptForDisplay(text, std::nullopt), OptText(u"[加密消息]"_qs));
    }

    void unpaddedWouldDecodeLeniently() {
        // The refusal above is ours: the lenient decoder reads these fine.
        const QString good = *Crypto::encryptText(QStringLiteral("短"));
        const QString tag = pieces(good)[3];
        // chopped(1) drops one '=' from the tag. QByteArray::fromBase64 in its default mode still
        // reads the same bytes, so the unpadded-tag refusals come from P2pSmCrypto's own decoder.
        QCOMPARE(QByteArray::fromBase64(tag.chopped(1).toLatin1()),
                 QByteArray::fromBase64(tag.toLatin1()));
    }

    void plainTextsPassThrough_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("你好");
        // Only an exact "SM4v1|" at the very start marks a text as encrypted. These near misses
        // are returned unchanged.
        QTest::newRow("prefix without separator") << QStringLiteral("SM4v1");
        QTest::newRow("lower-case prefix") << QStringLiteral("sm4v1|a|b|c");
        QTest::newRow("leading space") << QStringLiteral(" SM4v1|a|b|c");
    }

    void plainTextsPassThrough() {
        QFETCH(QString, text);
        QCOMPARE(Crypto::decryptText(text), OptText(text));
        QCOMPARE(Crypto::decryptForDisplay(text, std::nullopt), OptText(text));
        QCOMPARE(Crypto::decryptForDisplay(text, 0), OptText(text));
        // Flagged but not encrypted: still shown as it is.
        QCOMPARE(Crypto::decryptForDisplay(text, 1), OptText(text));
    }

    void displayFlags_data() {
        QTest::addColumn<OptText>("text");
        QTest::addColumn<std::optional<qint64>>("flag");
        QTest::addColumn<OptText>("shown");
        // This text has the prefix and four pieces, but its pieces are 3 bytes each, so it is
        // refused and shown as the placeholder whether the flag is absent or 0.
        const QString broken = QStringLiteral("SM4v1|AAAA|AAAA|AAAA");
        const QString good = sealPlain(kKeyA, "明文");
        // An absent text stays absent. An empty flagged text stays empty instead of becoming the
        // placeholder.
        QTest::newRow("absent") << OptText() << std::optional<qint64>(1) << OptText();
        QTest::newRow("empty flagged")
            << OptText(u""_qs) << std::optional<qint64>(1) << OptText(u""_qs);
        QTest::newRow("broken, no flag")
            << OptText(broken) << std::optional<qint64>() << OptText(u"[加密消息]"_qs);
        QTest::newRow("broken, flag 0")
            << OptText(broken) << std::optional<qint64>(0) << OptText(u"[加密消息]"_qs);
        QTest::newRow("encrypted, no flag")
            << OptText(good) << std::optional<qint64>() << OptText(u"明文"_qs);
        // A decryptable text is decrypted whatever the flag, whether absent or 2.
        QTest::newRow("encrypted, flag 2")
            << OptText(good) << std::optional<qint64>(2) << OptText(u"明文"_qs);
    }

    void displayFlags() {
        QFETCH(OptText, text);
        QFETCH(std::optional<qint64>, flag);
        QFETCH(OptText, shown);
        QCOMPARE(Crypto::decryptForDisplay(text, flag), shown);
    }

    void encryptForSend() {
        // An empty text gives no send payload.
        QVERIFY(!Crypto::encryptForSend(QString()));
        const auto sent = Crypto::encryptForSend(QStringLiteral("发出"));
        QVERIFY(sent);
        // Sent payloads carry 1 in both encryptflag and encryptver.
        QCOMPARE(sent->encryptflag, 1);
        QCOMPARE(sent->encryptver, 1);
        QCOMPARE(Crypto::decryptText(sent->cipher), OptText(u"发出"_qs));
    }

    void sentTextComesFromCache() {
        const auto sent = Crypto::encryptForSend(QStringLiteral("秘密"));
        QVERIFY(sent);
        // Under another key decryption would fail, so the text can only come
        // from the cache.
        useKey(kKeyB);
        // decryptText does not consult the cache. Only the display path does, which is why it
        // still shows the text.
        QVERIFY(!Crypto::decryptText(sent->cipher));
        QCOMPARE(Crypto::decryptForDisplay(sent->cipher, 1), OptText(u"秘密"_qs));
    }

    void failuresAreRetried() {
        const QString other = sealPlain(kKeyB, "later");
        // A failed decryption is not remembered. After the switch to kKeyB, the same text decrypts
        // on the next call.
        QCOMPARE(Crypto::decryptForDisplay(other, 1), OptText(u"[加密消息]"_qs));
        useKey(kKeyB);
        QCOMPARE(Crypto::decryptForDisplay(other, 1), OptText(u"later"_qs));
    }

    void cacheDropsLeastRecentlyUsed() {
        Crypto::resetCacheForTests(3);
        QStringList sent;
        for (int i = 1; i <= 4; ++i)
            sent << Crypto::encryptForSend(QStringLiteral("m%1").arg(i))->cipher;
        // Holds m2, m3, m4; showing m2 makes m3 the oldest, which m5 evicts.
        QCOMPARE(Crypto::decryptForDisplay(sent[1], 1), OptText(u"m2"_qs));
        // Adding m5 evicts m3, which leaves m2, m4 and m5 in the cache.
        sent << Crypto::encryptForSend(QStringLiteral("m5"))->cipher;

        useKey(kKeyB); // only cached texts can still be shown
        const QString lost = QStringLiteral("[加密消息]");
        const QStringList expected = {lost, u"m2"_qs, lost, u"m4"_qs, u"m5"_qs};
        // Under kKeyB, only the cached m2, m4 and m5 show. The evicted m1 and m3 get the
        // placeholder.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(Crypto::decryptForDisplay(sent[i], 1), expected[i]);

        // With the right key, an evicted text shows just as before.
        useKey(kKeyA);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(Crypto::decryptForDisplay(sent[i], 1),
                     OptText(QStringLiteral("m%1").arg(i + 1)));
    }

    void concurrentUse() {
        // The cache holds 16 entries, fewer than the 40 sealed texts plus the sent ones, so
        // threads keep evicting while others read.
        Crypto::resetCacheForTests(16);
        QStringList texts;
        for (int i = 0; i < 40; ++i)
            texts << sealPlain(kKeyA, QByteArray::number(i));
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < 200; ++round) {
                    // 7 and 40 share no factor, so each thread visits all 40 indexes every 40
                    // rounds. The offset t shifts each thread's sequence, for example thread 2 in
                    // round 3 reads index 23.
                    const int i = (round * 7 + t) % 40;
                    // Sealed text i holds the decimal digits of i.
                    if (Crypto::decryptForDisplay(texts[i], 1) != QString::number(i)) ++wrong;
                    const QString mine = QStringLiteral("t%1r%2").arg(t).arg(round);
                    const auto sent = Crypto::encryptForSend(mine);
                    // Each thread sends a name that no other thread uses. The shown text must
                    // match it whether it comes from the cache or from decryption.
                    if (!sent || Crypto::decryptForDisplay(sent->cipher, 1) != mine) ++wrong;
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        // Failures are counted atomically in the workers and checked here on the test thread.
        QCOMPARE(wrong.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestP2pSmCrypto)
#include "test_p2p_sm_crypto.moc"
