/*
 * Tests the SM4-CBC with PKCS#7 padding, SM3 and HMAC-SM3 functions, against fixed known answers
 * and against libcrypto used as an oracle. ours and openssl give both implementations one
 * signature and return no value on failure. ours frees the library's output buffer through
 * zorq_gm_crypto_free. The lower-level gm functions build ciphertexts with chosen last blocks, so
 * the padding checks can be reached directly. The SM4 block code can be forced onto its portable
 * tables. init and cleanup switch that back off, so each test starts and ends on the automatic
 * choice.
 */
#include "crypto/gm_crypto_internal.h"
#include "crypto/zorq_gm_crypto.h"

#include <QRandomGenerator>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>
#include <vector>

using namespace kivo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Spaces are removed before decoding, so long hex strings can be written in groups.
Bytes hex(const char* text) {
    const QByteArray raw = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    return Bytes(raw.begin(), raw.end());
}

QByteArray toHex(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())).toHex();
}

// The generators are seeded, so each row's data is the same on every run.
Bytes randomBytes(QRandomGenerator& rng, std::size_t n) {
    Bytes b(n);
    for (auto& x : b)
        x = std::uint8_t(rng.bounded(256));
    return b;
}

// Returns buffers that the library allocated to the library's own free function.
struct Freed {
    void operator()(std::uint8_t* p) const { zorq_gm_crypto_free(p); }
};
using Buffer = std::unique_ptr<std::uint8_t, Freed>;

std::optional<Bytes> ours(bool encrypt, const Bytes& in, const Bytes& key, const Bytes& iv) {
    std::uint8_t* out = nullptr;
    std::size_t len = 0;
    const int rc =
        encrypt
            ? zorq_sm4_cbc_pkcs7_encrypt(in.data(), in.size(), key.data(), iv.data(), &out, &len)
            : zorq_sm4_cbc_pkcs7_decrypt(in.data(), in.size(), key.data(), iv.data(), &out, &len);
    // On failure nothing is taken over. Other tests check that the out-parameters are left
    // untouched in that case.
    if (rc != 0) return std::nullopt;
    // The bytes are copied into the result before owned frees the buffer at return.
    Buffer owned(out);
    return Bytes(out, out + len);
}

std::optional<Bytes> openssl(bool encrypt, const Bytes& in, const Bytes& key, const Bytes& iv) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!EVP_CipherInit_ex(ctx.get(), EVP_sm4_cbc(), nullptr, key.data(), iv.data(),
                           encrypt ? 1 : 0))
        return std::nullopt;
    // Padding adds at most one block, so 32 spare bytes cover it.
    Bytes out(in.size() + 32);
    int len1 = 0, len2 = 0;
    if (!EVP_CipherUpdate(ctx.get(), out.data(), &len1, in.data(), int(in.size())))
        return std::nullopt;
    if (!EVP_CipherFinal_ex(ctx.get(), out.data() + len1, &len2)) return std::nullopt;
    out.resize(std::size_t(len1 + len2));
    return out;
}

Bytes opensslSm3(const Bytes& in) {
    Bytes out(32);
    unsigned len = 0;
    // The length written back is not used. An SM3 digest is always 32 bytes.
    EVP_Digest(in.data(), in.size(), out.data(), &len, EVP_sm3(), nullptr);
    return out;
}

Bytes opensslHmac(const Bytes& key, const Bytes& msg) {
    // libcrypto refuses a null key pointer even for an empty key.
    static const std::uint8_t empty = 0;
    Bytes out(32);
    unsigned len = 0;
    // An empty message is also passed as a pointer to the static byte. A failure gives an empty
    // vector, which never equals a 32-byte MAC.
    if (!HMAC(EVP_sm3(), key.empty() ? &empty : key.data(), int(key.size()),
              msg.empty() ? &empty : msg.data(), msg.size(), out.data(), &len))
        return {};
    return out;
}

Bytes ourSm3(const Bytes& in) {
    Bytes out(32);
    gm::sm3_hash(in.data(), in.size(), out.data());
    return out;
}

Bytes ourHmac(const Bytes& key, const Bytes& msg) {
    Bytes out(32);
    // A nonzero return gives an empty vector, so any comparison with a digest fails.
    if (zorq_sm3_hmac(key.data(), key.size(), msg.data(), msg.size(), out.data()) != 0) return {};
    return out;
}

// Every length up to a few hundred bytes, then sizes that cross the
// decryption slices and the vector widths.
std::vector<std::size_t> oracleLengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    // 512 and 1024 with their neighbours, 4095 and 4096, and two large sizes with odd remainders,
    // so the tail is not a whole slice.
    for (std::size_t n : {511, 512, 1023, 1024, 1025, 4095, 4096, 65536 + 7, 1048576 + 3})
        lengths.push_back(n);
    return lengths;
}

// The key that the known-answer tests also use as their 16-byte plaintext block.
const Bytes kStdKey = hex("0123456789abcdeffedcba9876543210");

} // namespace

Q_DECLARE_METATYPE(Bytes)

class TestSmCrypto : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { gm::sm4_force_portable(false); }
    void cleanup() { gm::sm4_force_portable(false); }

    void sm4PublishedBlock() {
        // GB/T 32907: key = plaintext = 0123...3210. Through CBC with a zero IV
        // the first block is the plain block cipher; a block of padding follows.
        const Bytes iv(16, 0);
        // A 16-byte plaintext gives 32 bytes: the encrypted block, then a full block of padding.
        const auto cipher = ours(true, kStdKey, kStdKey, iv);
        QVERIFY(cipher);
        QCOMPARE(cipher->size(), std::size_t(32));
        QCOMPARE(toHex(Bytes(cipher->begin(), cipher->begin() + 16)),
                 QByteArray("681edf34d206965e86b3e94f536e4246"));
        // Decryption strips the padding block and returns the 16 original bytes.
        QCOMPARE(ours(false, *cipher, kStdKey, iv), std::optional<Bytes>(kStdKey));
    }

    void sm4PublishedMillionRounds() {
        // The standard's second example: the block encrypted 1,000,000 times.
        std::uint32_t rk[32];
        // sm4_set_key expands the key into the 32 round keys. Each block is then encrypted in
        // place.
        gm::sm4_set_key(kStdKey.data(), rk);
        Bytes block = kStdKey;
        for (int i = 0; i < 1000000; ++i)
            gm::sm4_crypt_block(rk, block.data(), block.data());
        QCOMPARE(toHex(block), QByteArray("595298c7c6fd271f0402f804c33d3f66"));
    }

    void sm3Published_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("digest");
        QTest::newRow("abc") << QByteArray("abc")
                             << QByteArray("66c7f0f462eeedd9d1f2d46bdc10e4e2"
                                           "4167c4875cf2f7a2297da02b8f4ba8e0");
        QTest::newRow("64 bytes") << QByteArray("abcd").repeated(16)
                                  << QByteArray("debe9ff92275b8a138604889c18e5a4d"
                                                "6fdb70e5387e5765293dcba39c0c5732");
    }

    void sm3Published() {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, digest);
        const Bytes in(message.begin(), message.end());
        QCOMPARE(toHex(ourSm3(in)), digest);
    }

    void sm4PaddedLengths_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("cipherLength");
        // The ciphertext length is the next multiple of 16 strictly above n. So 0 and 15 give 16,
        // 16 gives 32, and 1000 (62 blocks plus 8 bytes) gives 1008.
        for (auto [n, c] : {std::pair{0, 16},
                            {1, 16},
                            {15, 16},
                            {16, 32},
                            {17, 32},
                            {31, 32},
                            {32, 48},
                            {1000, 1008}})
            QTest::addRow("%d bytes", n) << n << c;
    }

    void sm4PaddedLengths() {
        QFETCH(int, length);
        QFETCH(int, cipherLength);
        // The seed comes from the length, so every row gets different but repeatable data.
        QRandomGenerator rng(std::uint32_t(length) + 1);
        const Bytes plain = randomBytes(rng, std::size_t(length));
        const Bytes key = randomBytes(rng, 16), iv = randomBytes(rng, 16);
        const auto cipher = ours(true, plain, key, iv);
        QVERIFY(cipher);
        QCOMPARE(cipher->size(), std::size_t(cipherLength));
        QCOMPARE(ours(false, *cipher, key, iv), std::optional<Bytes>(plain));
    }

    void sm4DecryptRefuses_data() {
        // Each row is the last decrypted block; the ciphertext is built so that
        // it decrypts to exactly these bytes.
        QTest::addColumn<Bytes>("lastBlock");
        QTest::newRow("last byte 0") << hex("00000000000000000000000000000000");
        QTest::newRow("last byte 17") << hex("11111111111111111111111111111111");
        // A last byte of 255 claims more padding than a block holds.
        QTest::newRow("last byte 255") << hex("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaff");
        QTest::newRow("pad 3, one byte differs") << hex("aaaaaaaaaaaaaaaaaaaaaaaaaa020303");
        // 0x0f followed by fifteen 0x10 bytes: the last byte claims 16 padding bytes, but the
        // first of them differs.
        QTest::newRow("pad 16, first byte differs") << hex("0f101010101010101010101010101010");
        // The last byte claims two padding bytes 0x02, but the byte before it is 0x03.
        QTest::newRow("pad 2, far byte differs") << hex("aaaaaaaaaaaaaaaaaaaaaaaaaaaa0302");
    }

    void sm4DecryptRefuses() {
        QFETCH(Bytes, lastBlock);
        QRandomGenerator rng(7);
        const Bytes key = randomBytes(rng, 16), iv = randomBytes(rng, 16);
        Bytes plain = randomBytes(rng, 16);
        // A random block, then the chosen last block. These are encrypted raw without padding, so
        // decryption yields exactly lastBlock.
        plain.insert(plain.end(), lastBlock.begin(), lastBlock.end());
        std::uint32_t rk[32];
        gm::sm4_set_key(key.data(), rk);
        Bytes cipher(plain.size());
        Bytes chain = iv;
        // sm4_cbc_encrypt_blocks advances the chain value it is given. A copy is passed so that iv
        // stays intact for decryption.
        gm::sm4_cbc_encrypt_blocks(rk, plain.data(), cipher.data(), 2, chain.data());

        // out and outLen are preset so the test can show that a refused decryption leaves both
        // untouched and hands back no partial buffer.
        std::uint8_t sentinel = 0;
        std::uint8_t* out = &sentinel;
        std::size_t outLen = 12345;
        QCOMPARE(zorq_sm4_cbc_pkcs7_decrypt(cipher.data(), cipher.size(), key.data(), iv.data(),
                                            &out, &outLen),
                 -1);
        QCOMPARE(out, &sentinel);
        QCOMPARE(outLen, std::size_t(12345));
        QVERIFY(!openssl(false, cipher, key, iv)); // the oracle refuses it too
    }

    void sm4DecryptAcceptsFullPadBlock() {
        QRandomGenerator rng(8);
        const Bytes key = randomBytes(rng, 16), iv = randomBytes(rng, 16);
        Bytes plain = hex("10101010101010101010101010101010");
        std::uint32_t rk[32];
        gm::sm4_set_key(key.data(), rk);
        Bytes cipher(16);
        Bytes chain = iv;
        gm::sm4_cbc_encrypt_blocks(rk, plain.data(), cipher.data(), 1, chain.data());
        // Sixteen 0x10 bytes are a block made wholly of padding. It decrypts to an empty plaintext
        // and is not refused.
        QCOMPARE(ours(false, cipher, key, iv), std::optional<Bytes>(Bytes{}));
    }

    void sm4DecryptRefusesLength_data() {
        QTest::addColumn<int>("length");
        for (int n : {0, 1, 15, 17, 31, 33})
            QTest::addRow("%d bytes", n) << n;
    }

    void sm4DecryptRefusesLength() {
        QFETCH(int, length);
        // Every byte is 0x10, so any refusal comes from the length alone: lengths of 0, or not
        // multiples of 16, fail before the padding check.
        const Bytes cipher(std::size_t(length), 0x10);
        const Bytes key(16, 1), iv(16, 2);
        std::uint8_t* out = nullptr;
        std::size_t outLen = 99;
        QCOMPARE(zorq_sm4_cbc_pkcs7_decrypt(cipher.data(), cipher.size(), key.data(), iv.data(),
                                            &out, &outLen),
                 -1);
        QCOMPARE(out, nullptr);
        QCOMPARE(outLen, std::size_t(99));
    }

    void hmacKeyLengths_data() {
        QTest::addColumn<int>("keyLength");
        QTest::addColumn<int>("messageLength");
        // Key lengths lie on both sides of SM3's 64-byte block. Message lengths cross the padding
        // limits: 55 bytes plus 1 marker byte plus 8 length bytes fill exactly 64, and 119 plus 9
        // fill 128.
        for (int k : {0, 1, 16, 32, 63, 64, 65, 100, 200})
            for (int m : {0, 1, 55, 56, 64, 119, 1000})
                QTest::addRow("key %d, msg %d", k, m) << k << m;
    }

    void hmacKeyLengths() {
        QFETCH(int, keyLength);
        QFETCH(int, messageLength);
        QRandomGenerator rng(std::uint32_t(keyLength * 1000 + messageLength));
        const Bytes key = randomBytes(rng, std::size_t(keyLength));
        const Bytes msg = randomBytes(rng, std::size_t(messageLength));
        const Bytes mac = ourHmac(key, msg);
        QCOMPARE(toHex(mac), toHex(opensslHmac(key, msg)));
        // A key longer than a block counts as its digest; up to a block, as it is.
        if (keyLength > 64) QCOMPARE(toHex(ourHmac(ourSm3(key), msg)), toHex(mac));
        // A key longer than 64 bytes is replaced by its digest, so feeding the digest in gives the
        // same MAC. A 64-byte key is used as it is, so hashing it first must change the MAC.
        if (keyLength == 64) QVERIFY(toHex(ourHmac(ourSm3(key), msg)) != toHex(mac));
    }

    void sm4AgreesWithOpenssl_data() {
        QTest::addColumn<bool>("portable");
        QTest::newRow("automatic") << false;
        QTest::newRow("portable tables") << true;
    }

    void sm4AgreesWithOpenssl() {
        QFETCH(bool, portable);
        // The automatic row also reports which block implementation was picked.
        gm::sm4_force_portable(portable);
        if (!portable) qInfo("block implementation: %s", gm::sm4_blocks_implementation());
        // A fixed seed keeps every length's data repeatable.
        QRandomGenerator rng(20240611);
        for (std::size_t n : oracleLengths()) {
            const Bytes plain = randomBytes(rng, n);
            const Bytes key = randomBytes(rng, 16), iv = randomBytes(rng, 16);
            const auto mine = ours(true, plain, key, iv);
            const auto theirs = openssl(true, plain, key, iv);
            QVERIFY(mine && theirs);
            // QFAIL with the length names the size that failed, instead of printing whole vectors.
            if (*mine != *theirs) QFAIL(qPrintable(QStringLiteral("encrypt differs at %1").arg(n)));
            // Each side decrypts the other's output: ours reads libcrypto's ciphertext, and
            // libcrypto reads ours.
            if (ours(false, *theirs, key, iv) != plain)
                QFAIL(qPrintable(QStringLiteral("our decrypt differs at %1").arg(n)));
            if (openssl(false, *mine, key, iv) != plain)
                QFAIL(qPrintable(QStringLiteral("oracle decrypt differs at %1").arg(n)));
        }
    }

    void sm3AgreesWithOpenssl() {
        QRandomGenerator rng(3);
        for (std::size_t n : oracleLengths()) {
            const Bytes msg = randomBytes(rng, n);
            const Bytes expected = opensslSm3(msg);
            if (ourSm3(msg) != expected)
                QFAIL(qPrintable(QStringLiteral("digest differs at %1").arg(n)));
            // Fed in uneven pieces, the incremental form gives the same digest.
            gm::Sm3Context ctx;
            gm::sm3_init(ctx);
            std::size_t at = 0;
            while (at < n) {
                // Each piece is 1 to 150 bytes, capped at what remains, so pieces end at uneven
                // points around the 64-byte blocks.
                const std::size_t take = std::min<std::size_t>(n - at, rng.bounded(150) + 1);
                gm::sm3_update(ctx, msg.data() + at, take);
                at += take;
            }
            Bytes pieced(32);
            gm::sm3_final(ctx, pieced.data());
            if (pieced != expected)
                QFAIL(qPrintable(QStringLiteral("pieced digest differs at %1").arg(n)));
        }
    }

    void hmacAgreesWithOpenssl() {
        QRandomGenerator rng(4);
        for (std::size_t n : oracleLengths()) {
            // Key lengths run from 0 to 129, on both sides of the 64-byte block.
            const Bytes key = randomBytes(rng, rng.bounded(130));
            const Bytes msg = randomBytes(rng, n);
            if (ourHmac(key, msg) != opensslHmac(key, msg))
                QFAIL(qPrintable(
                    QStringLiteral("HMAC differs at %1 (key %2)").arg(n).arg(key.size())));
        }
    }
};

QTEST_GUILESS_MAIN(TestSmCrypto)
#include "test_sm_crypto.moc"
