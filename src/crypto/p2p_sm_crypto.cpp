/*
 * Encrypts and decrypts one-to-one message text under a single SM4 key read from the user
 * defaults. currentKey loads that key once and derives the HMAC-SM3 pad states and the reversed
 * SM4 round keys into a KeyMaterial shared by pointer. encryptText and decryptText use it to build
 * and take apart the prefixed text, with local Base64 routines doing the text encoding. The send
 * and display entry points sit on top and share one process-wide cache of cipher text to plain
 * text, so a text already sent or shown is not decrypted again. Two test hooks reset the key and
 * the cache.
 */
#include "crypto/p2p_sm_crypto.h"

#include "crypto/gm_crypto_internal.h"
#include "crypto/zorq_gm_crypto.h"
#include "settings/user_defaults.h"

#include <QHash>
#include <QMutex>
#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <list>
#include <memory>
#include <string.h>
#include <sys/random.h>

namespace kivo::P2pSmCrypto {

namespace {

// The value every client ships with until the setting says otherwise.
constexpr const char* kDefaultKeyHex = "49106bbcd5eb44ea4daff0dc97ef586f";
constexpr qsizetype kKeySize = 16;
constexpr qsizetype kIvSize = 16;
constexpr qsizetype kTagSize = 32;
constexpr QChar kSeparator = u'|';

using Key = std::array<std::uint8_t, kKeySize>;

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// The setting is trimmed, then must be exactly 32 hexadecimal digits in either case; "0a" gives
// the byte 0x0a. Any other length or character gives no key.
std::optional<Key> decodeKeyHex(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.size() != 2 * kKeySize) return std::nullopt;
    Key key{};
    for (qsizetype i = 0; i < kKeySize; ++i) {
        const int hi = hexValue(digits[2 * i]);
        const int lo = hexValue(digits[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        key[std::size_t(i)] = std::uint8_t(hi << 4 | lo);
    }
    return key;
}

// The key with what every text under it needs derived once: the HMAC pad
// states and the SM4 round keys in decryption order.
struct KeyMaterial {
    Key key{};
    gm::HmacSm3Key hmac{};
    std::uint32_t decryptRoundKeys[32]{};

    explicit KeyMaterial(const Key& k)
        : key(k) {
        gm::hmac_sm3_prepare(key.data(), key.size(), hmac);
        std::uint32_t forward[32];
        gm::sm4_set_key(key.data(), forward);
        // Decryption round key i is encryption round key 31 - i, because the same rounds run with
        // reversed keys decrypt. The forward copy is wiped once it has been used.
        for (int i = 0; i < 32; ++i)
            decryptRoundKeys[i] = forward[31 - i];
        explicit_bzero(forward, sizeof forward);
    }
    ~KeyMaterial() {
        explicit_bzero(&hmac, sizeof hmac);
        explicit_bzero(decryptRoundKeys, sizeof decryptRoundKeys);
    }
    // With copying deleted, the derived material lives only in the one object the shared pointer
    // holds.
    KeyMaterial(const KeyMaterial&) = delete;
    KeyMaterial& operator=(const KeyMaterial&) = delete;
};

struct KeyState {
    QMutex mutex;
    // This separates "not read yet" from "read but invalid". After a bad setting, material stays
    // null and the setting is not read again until reloadKeyForTests.
    bool loaded = false;
    std::shared_ptr<const KeyMaterial> material;
};

KeyState& keyState() {
    static KeyState state;
    return state;
}

std::shared_ptr<const KeyMaterial> currentKey() {
    KeyState& s = keyState();
    QMutexLocker lock(&s.mutex);
    if (!s.loaded) {
        const std::optional<Key> key = decodeKeyHex(UserDefaults::stringValue(
            QLatin1StringView(kKeySetting), QLatin1StringView(kDefaultKeyHex)));
        s.material = key ? std::make_shared<const KeyMaterial>(*key) : nullptr;
        s.loaded = true;
    }
    // A shared pointer is handed out, so a caller holding the key across a reload keeps its
    // material alive until it is done with it.
    return s.material;
}

// Encrypted text to plain text, least recently used first out. Only the
// lookup and the insertion run under the lock; decryption never does.
class DisplayCache {
public:
    std::optional<QString> find(const QString& cipher) {
        QMutexLocker lock(&m_mutex);
        const auto it = m_index.constFind(cipher);
        if (it == m_index.cend()) return std::nullopt;
        // splice moves the entry to the front without copying it, and the iterators stored in the
        // index stay valid.
        m_order.splice(m_order.begin(), m_order, it.value());
        return it.value()->second;
    }

    void insert(const QString& cipher, const QString& plain) {
        QMutexLocker lock(&m_mutex);
        // A capacity of zero stores nothing, which turns the cache off.
        if (m_capacity == 0) return;
        const auto it = m_index.constFind(cipher);
        if (it != m_index.cend()) {
            it.value()->second = plain;
            m_order.splice(m_order.begin(), m_order, it.value());
            return;
        }
        m_order.emplace_front(cipher, plain);
        m_index.insert(cipher, m_order.begin());
        // Entries are dropped from the back, the least recently used end. With capacity 2 holding
        // A and B, inserting C drops whichever of A and B was used longer ago.
        while (std::size_t(m_index.size()) > m_capacity) {
            m_index.remove(m_order.back().first);
            m_order.pop_back();
        }
    }

    void reset(std::size_t capacity) {
        QMutexLocker lock(&m_mutex);
        m_index.clear();
        m_order.clear();
        m_capacity = capacity;
    }

private:
    using Entry = std::pair<QString, QString>;
    QMutex m_mutex;
    std::list<Entry> m_order; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    std::size_t m_capacity = kDisplayCacheCapacity;
};

DisplayCache& displayCache() {
    static DisplayCache cache;
    return cache;
}

bool hasPrefix(const QString& text) {
    return text.startsWith(QLatin1StringView(kPrefix));
}

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 128> makeBase64Values() {
    // Every other entry stays -1, '=' included, so a padding sign or a foreign letter fails any
    // lookup that expects data.
    std::array<std::int8_t, 128> values{};
    for (auto& v : values)
        v = -1;
    for (int i = 0; i < 64; ++i)
        values[std::size_t(kBase64Alphabet[i])] = std::int8_t(i);
    return values;
}
constexpr std::array<std::int8_t, 128> kBase64Values = makeBase64Values();

int base64Value(char16_t c) {
    return c < 128 ? kBase64Values[c] : -1;
}

// Writes standard Base64 with "=" padding and no line breaks; returns the end.
char16_t* writeBase64(char16_t* dst, const std::uint8_t* src, std::size_t n) {
    const char* alphabet = kBase64Alphabet;
    for (; n >= 3; n -= 3, src += 3, dst += 4) {
        const std::uint32_t v = std::uint32_t(src[0]) << 16 | std::uint32_t(src[1]) << 8 | src[2];
        dst[0] = char16_t(alphabet[v >> 18]);
        dst[1] = char16_t(alphabet[(v >> 12) & 63]);
        dst[2] = char16_t(alphabet[(v >> 6) & 63]);
        dst[3] = char16_t(alphabet[v & 63]);
    }
    // A tail of one or two bytes is padded. The single byte 0x4D gives "TQ==", and two bytes give
    // three letters and one "=".
    if (n) {
        const std::uint32_t v =
            std::uint32_t(src[0]) << 16 | (n == 2 ? std::uint32_t(src[1]) << 8 : 0);
        dst[0] = char16_t(alphabet[v >> 18]);
        dst[1] = char16_t(alphabet[(v >> 12) & 63]);
        dst[2] = n == 2 ? char16_t(alphabet[(v >> 6) & 63]) : u'=';
        dst[3] = u'=';
        dst += 4;
    }
    // The caller must leave room for base64Length(n) characters. The returned pointer is where the
    // next character goes.
    return dst;
}

qsizetype base64Length(std::size_t n) {
    // The count is rounded up to whole groups of four: 16 bytes take 24 letters and 32 take 44.
    return qsizetype((n + 2) / 3 * 4);
}

// Standard alphabet, "=" padding required, nothing else tolerated: no line
// breaks, no white space, no URL-safe letters, no missing padding. Appends the
// bytes to out; false when the text is not such Base64.
bool appendBase64Strict(QStringView text, QByteArray& out) {
    const qsizetype n = text.size();
    if (n % 4 != 0) return false;
    if (n == 0) return true;
    const char16_t* src = text.utf16();
    // Padding is read from the last two characters only. An "=" anywhere else fails later as a
    // non-Base64 letter.
    const qsizetype padding = src[n - 1] != u'=' ? 0 : src[n - 2] == u'=' ? 2 : 1;
    const qsizetype start = out.size();
    // The decoded size is fixed before decoding. "TQ==" has n 4 and padding 2, so exactly one byte
    // is added.
    out.resize(start + n / 4 * 3 - padding);
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + start);

    const qsizetype whole = padding ? n / 4 - 1 : n / 4;
    for (qsizetype q = 0; q < whole; ++q, src += 4, dst += 3) {
        const int a = base64Value(src[0]), b = base64Value(src[1]), c = base64Value(src[2]),
                  d = base64Value(src[3]);
        // A negative value has its sign bit set, so one OR catches an invalid letter in any of the
        // four places.
        if ((a | b | c | d) < 0) return false;
        const std::uint32_t v = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 |
                                std::uint32_t(c) << 6 | std::uint32_t(d);
        dst[0] = std::uint8_t(v >> 16);
        dst[1] = std::uint8_t(v >> 8);
        dst[2] = std::uint8_t(v);
    }
    if (padding) {
        const int a = base64Value(src[0]), b = base64Value(src[1]);
        const int c = padding == 1 ? base64Value(src[2]) : 0;
        if ((a | b | c) < 0) return false;
        const std::uint32_t v =
            std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6;
        dst[0] = std::uint8_t(v >> 16);
        if (padding == 1) dst[1] = std::uint8_t(v >> 8);
    }
    return true;
}

bool equalConstantTime(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    // Every byte is compared whatever came before, so the time taken says
    // nothing about where a forged tag first goes wrong.
    volatile std::uint8_t diff = 0;
    for (std::size_t i = 0; i < n; ++i)
        diff = diff | std::uint8_t(a[i] ^ b[i]);
    return diff == 0;
}

bool fillRandom(std::uint8_t* buffer, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        // getrandom may return fewer bytes than asked, so the loop goes on from where it stopped.
        // An interrupted call is retried, and any other error fails.
        const ssize_t got = getrandom(buffer + done, length - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += std::size_t(got);
    }
    return true;
}

const std::uint8_t* bytes(const QByteArray& a) {
    return reinterpret_cast<const std::uint8_t*>(a.constData());
}

std::optional<QString> decodeUtf8Strict(const std::uint8_t* data, std::size_t length) {
    // Keep a leading byte-order mark: it is part of what the sender wrote.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                     QStringConverter::Flag::ConvertInitialBom);
    QString text =
        decoder.decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(length)));
    // Invalid UTF-8 sets the error flag, and the whole text is then refused.
    if (decoder.hasError()) return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> encryptText(const QString& plain) {
    const auto material = currentKey();
    if (!material) return std::nullopt;
    const Key& key = material->key;

    const QByteArray utf8 = plain.toUtf8();
    std::uint8_t iv[kIvSize];
    if (!fillRandom(iv, kIvSize)) return std::nullopt;

    std::uint8_t* cipher = nullptr;
    std::size_t cipherLen = 0;
    if (zorq_sm4_cbc_pkcs7_encrypt(bytes(utf8), std::size_t(utf8.size()), key.data(), iv, &cipher,
                                   &cipherLen) != 0)
        return std::nullopt;
    // The tag covers IV and ciphertext together, in this order, which is how decryptText
    // recomputes it.
    QByteArray ivAndCipher;
    ivAndCipher.reserve(kIvSize + qsizetype(cipherLen));
    ivAndCipher.append(reinterpret_cast<const char*>(iv), kIvSize);
    ivAndCipher.append(reinterpret_cast<const char*>(cipher), qsizetype(cipherLen));
    // The cipher buffer comes from the C interface and is released through that interface's own
    // free function.
    zorq_gm_crypto_free(cipher);

    std::uint8_t tag[kTagSize];
    gm::hmac_sm3(material->hmac, bytes(ivAndCipher), std::size_t(ivAndCipher.size()), tag);

    const QLatin1StringView prefix(kPrefix);
    // The length is exact, so the text is written in place. For a two-byte plain text, PKCS#7
    // gives 16 cipher bytes, and the length is 6 + 24 + 1 + 24 + 1 + 44 = 100.
    QString text(prefix.size() + base64Length(kIvSize) + 1 + base64Length(cipherLen) + 1 +
                     base64Length(kTagSize),
                 Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : prefix)
        *out++ = char16_t(c);
    out = writeBase64(out, bytes(ivAndCipher), kIvSize);
    *out++ = kSeparator.unicode();
    out = writeBase64(out, bytes(ivAndCipher) + kIvSize, cipherLen);
    *out++ = kSeparator.unicode();
    writeBase64(out, tag, kTagSize);
    return text;
}

std::optional<QString> decryptText(const QString& text) {
    if (text.isEmpty() || !hasPrefix(text)) return text;
    const auto material = currentKey();
    if (!material) return std::nullopt;

    // Exactly four pieces, empty ones counted.
    std::array<qsizetype, 3> cuts{};
    int found = 0;
    // The prefix itself ends in the separator, so the first cut falls at index 5 and the IV starts
    // right after it. A fourth separator anywhere fails at once.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != kSeparator) continue;
        if (found == 3) return std::nullopt;
        cuts[std::size_t(found++)] = i;
    }
    if (found != 3) return std::nullopt;
    const QStringView view(text);
    const auto ivText = view.sliced(cuts[0] + 1, cuts[1] - cuts[0] - 1);
    const auto cipherText = view.sliced(cuts[1] + 1, cuts[2] - cuts[1] - 1);
    const auto tagText = view.sliced(cuts[2] + 1);

    // IV and ciphertext are decoded into one buffer: the tag covers both.
    QByteArray ivAndCipher;
    ivAndCipher.reserve(ivText.size() + cipherText.size());
    QByteArray tag;
    if (!appendBase64Strict(ivText, ivAndCipher)) return std::nullopt;
    // The IV's decoded size is taken before the ciphertext is appended, so it can be checked to be
    // 16 bytes.
    const qsizetype ivSize = ivAndCipher.size();
    if (!appendBase64Strict(cipherText, ivAndCipher) || !appendBase64Strict(tagText, tag))
        return std::nullopt;
    if (ivSize != kIvSize || tag.size() != kTagSize) return std::nullopt;

    std::uint8_t expected[kTagSize];
    gm::hmac_sm3(material->hmac, bytes(ivAndCipher), std::size_t(ivAndCipher.size()), expected);
    // The tag is checked before any decryption, so an altered IV or ciphertext never reaches the
    // cipher.
    if (!equalConstantTime(expected, bytes(tag), kTagSize)) return std::nullopt;

    std::uint8_t* plain = nullptr;
    std::size_t plainLen = 0;
    // The ciphertext is the buffer after its first 16 bytes, and those first 16 bytes serve as the
    // IV.
    if (gm::sm4_cbc_pkcs7_decrypt(material->decryptRoundKeys, bytes(ivAndCipher) + kIvSize,
                                  std::size_t(ivAndCipher.size() - kIvSize), bytes(ivAndCipher),
                                  &plain, &plainLen) != 0)
        return std::nullopt;
    std::optional<QString> result = decodeUtf8Strict(plain, plainLen);
    zorq_gm_crypto_free(plain);
    return result;
}

std::optional<SendCipher> encryptForSend(const QString& plain) {
    // An empty message or a missing key gives nothing to send.
    if (plain.isEmpty() || !currentKey()) return std::nullopt;
    std::optional<QString> cipher = encryptText(plain);
    if (!cipher) return std::nullopt;
    // The sender's own text is cached under its cipher, so showing it later needs no decryption.
    displayCache().insert(*cipher, plain);
    return SendCipher{*cipher, 1, 1};
}

std::optional<QString> decryptForDisplay(const std::optional<QString>& text,
                                         std::optional<qint64> encryptFlag) {
    if (!text || text->isEmpty()) return text;
    // Decryption is tried when the flag is 1 or the text carries the prefix. A flagged text
    // without the prefix comes back unchanged from decryptText and is cached as itself.
    if (encryptFlag != 1 && !hasPrefix(*text)) return text;
    // With no key, the encrypted text is shown as it stands.
    if (!currentKey()) return text;
    if (std::optional<QString> cached = displayCache().find(*text)) return cached;
    const std::optional<QString> plain = decryptText(*text);
    // A failure is not cached, so the same text is decrypted again each time it is shown.
    if (!plain) return QString::fromUtf8(kUndecryptable);
    displayCache().insert(*text, *plain);
    return plain;
}

void reloadKeyForTests() {
    KeyState& s = keyState();
    QMutexLocker lock(&s.mutex);
    s.loaded = false;
    // Callers already holding the old material keep it until they drop their shared pointers.
    s.material.reset();
}

void resetCacheForTests(std::size_t capacity) {
    displayCache().reset(capacity);
}

} // namespace kivo::P2pSmCrypto
