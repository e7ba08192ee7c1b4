/*
 * Exposes C entry points for SM4-CBC with PKCS#7 padding and for HMAC-SM3. Encryption handles the
 * whole blocks first and then assembles the padded last block separately. Decryption reverses the
 * round keys, decrypts in slices through sm4_crypt_blocks, undoes the chaining and checks the
 * padding. HMAC is split in two: hmac_sm3_prepare absorbs the inner and outer key pads into two
 * SM3 contexts, and hmac_sm3 copies those contexts for each message. Round keys, pads and contexts
 * live in Wiped, and output buffers come from malloc to be released with zorq_gm_crypto_free.
 */
#include "crypto/zorq_gm_crypto.h"

#include "crypto/gm_crypto_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string.h>

using namespace kivo::gm;

namespace {

// Decrypts in slices that stay in the first-level cache between the block
// pass and the chaining pass.
constexpr std::size_t kSliceBlocks = 64;

// Round keys and pads are key material: clear them from the stack on return.
template <typename T> struct Wiped {
    T value;
    // The destructor runs on every exit from the scope, early returns included.
    ~Wiped() { explicit_bzero(&value, sizeof value); }
};

// Going through memcpy to 64-bit words makes no alignment assumption about target or with.
inline void xorBlock(uint8_t* target, const uint8_t* with) {
    uint64_t t[2], w[2];
    std::memcpy(t, target, kSm4BlockSize);
    std::memcpy(w, with, kSm4BlockSize);
    t[0] ^= w[0];
    t[1] ^= w[1];
    std::memcpy(target, t, kSm4BlockSize);
}

} // namespace

extern "C" {

int zorq_sm4_cbc_pkcs7_encrypt(const uint8_t* plaintext, size_t plaintextLen, const uint8_t* key,
                               const uint8_t* iv, uint8_t** out, size_t* outLen) {
    // pad is always between 1 and 16. A 21-byte plaintext gets 11 pad bytes, and a 32-byte
    // plaintext gets a full block of 16.
    const size_t pad = kSm4BlockSize - plaintextLen % kSm4BlockSize;
    // This rejects lengths whose padded size would overflow size_t.
    if (plaintextLen > SIZE_MAX - pad) return -1;
    const size_t paddedLen = plaintextLen + pad;
    auto* result = static_cast<uint8_t*>(std::malloc(paddedLen));
    if (!result) return -1;

    Wiped<uint32_t[32]> rk;
    sm4_set_key(key, rk.value);
    uint8_t chain[kSm4BlockSize];
    std::memcpy(chain, iv, kSm4BlockSize);

    // Only the last block carries padding, so it alone is assembled apart
    // instead of copying the whole message into a padded buffer.
    const size_t whole = plaintextLen / kSm4BlockSize;
    // With fewer than 16 bytes of plaintext, whole is 0 and chain still holds the IV.
    sm4_cbc_encrypt_blocks(rk.value, plaintext, result, whole, chain);
    uint8_t last[kSm4BlockSize];
    const size_t tail = plaintextLen - whole * kSm4BlockSize;
    // With tail equal to 0, last consists entirely of the pad value 16.
    if (tail) std::memcpy(last, plaintext + whole * kSm4BlockSize, tail);
    std::memset(last + tail, int(pad), pad);
    // The padded block continues the chain left by the whole blocks.
    sm4_cbc_encrypt_blocks(rk.value, last, result + whole * kSm4BlockSize, 1, chain);
    explicit_bzero(last, sizeof last);

    *out = result;
    *outLen = paddedLen;
    return 0;
}

int zorq_sm4_cbc_pkcs7_decrypt(const uint8_t* ciphertext, size_t ciphertextLen, const uint8_t* key,
                               const uint8_t* iv, uint8_t** out, size_t* outLen) {
    // The same check runs again in sm4_cbc_pkcs7_decrypt; here it rejects a bad length before any
    // key schedule is computed.
    if (ciphertextLen == 0 || ciphertextLen % kSm4BlockSize != 0) return -1;
    Wiped<uint32_t[32]> rk;
    {
        uint32_t forward[32];
        sm4_set_key(key, forward);
        // SM4 decrypts with the same rounds and the round keys in reverse order, so the shared
        // block routines serve for decryption.
        for (int i = 0; i < 32; ++i)
            rk.value[i] = forward[31 - i];
        explicit_bzero(forward, sizeof forward);
    }
    return sm4_cbc_pkcs7_decrypt(rk.value, ciphertext, ciphertextLen, iv, out, outLen);
}

// This always returns 0.
int zorq_sm3_hmac(const uint8_t* key, size_t keyLen, const uint8_t* message, size_t messageLen,
                  uint8_t* out) {
    Wiped<HmacSm3Key> prepared;
    hmac_sm3_prepare(key, keyLen, prepared.value);
    hmac_sm3(prepared.value, message, messageLen, out);
    return 0;
}

void zorq_gm_crypto_free(void* buffer) {
    std::free(buffer);
}

} // extern "C"

namespace kivo::gm {

// rk must already be reversed for decryption. result is a fresh buffer, so the chaining pass can
// still read the preceding ciphertext blocks from the input.
int sm4_cbc_pkcs7_decrypt(const uint32_t* rk, const uint8_t* ciphertext, size_t ciphertextLen,
                          const uint8_t* iv, uint8_t** out, size_t* outLen) {
    if (ciphertextLen == 0 || ciphertextLen % kSm4BlockSize != 0) return -1;
    auto* result = static_cast<uint8_t*>(std::malloc(ciphertextLen));
    if (!result) return -1;

    const size_t blocks = ciphertextLen / kSm4BlockSize;
    // The work goes in slices of 64 blocks (1024 bytes). 150 blocks, for example, give slices of
    // 64, 64 and 22.
    for (size_t first = 0; first < blocks; first += kSliceBlocks) {
        const size_t count = std::min(kSliceBlocks, blocks - first);
        const size_t offset = first * kSm4BlockSize;
        sm4_crypt_blocks(rk, ciphertext + offset, result + offset, count);
        for (size_t i = 0; i < count; ++i) {
            const size_t at = offset + i * kSm4BlockSize;
            // Each plaintext block is the decrypted block XOR the previous ciphertext block; only
            // the very first block uses the IV.
            xorBlock(result + at, at == 0 ? iv : ciphertext + at - kSm4BlockSize);
        }
    }

    // The padding is checked without branching on the secret byte values.
    const unsigned p = result[ciphertextLen - 1];
    // A last byte of 0 or above 16 can never be valid PKCS#7 padding.
    unsigned bad = unsigned(p == 0) | unsigned(p > kSm4BlockSize);
    // All of the last 16 bytes are visited whatever p is, and inPad masks the comparison. With p =
    // 3, only the bytes for k = 1 to 3 can set bad. ciphertextLen is at least 16, so every index
    // is in range.
    for (size_t k = 1; k <= kSm4BlockSize; ++k) {
        const unsigned inPad = unsigned(k <= p);
        bad |= inPad & unsigned(result[ciphertextLen - k] != p);
    }
    // The rejected plaintext is cleared before its buffer is freed, and *out and *outLen keep
    // their old values.
    if (bad) {
        explicit_bzero(result, ciphertextLen);
        std::free(result);
        return -1;
    }
    *out = result;
    *outLen = ciphertextLen - p;
    return 0;
}

// A key longer than 64 bytes is replaced by its 32-byte SM3 digest, and a shorter one is
// zero-filled to 64. An empty key gives an all-zero block.
void hmac_sm3_prepare(const uint8_t* key, size_t keyLen, HmacSm3Key& prepared) {
    Wiped<uint8_t[kSm3BlockSize]> block;
    std::memset(block.value, 0, kSm3BlockSize);
    if (keyLen > kSm3BlockSize)
        sm3_hash(key, keyLen, block.value);
    else if (keyLen)
        std::memcpy(block.value, key, keyLen);

    Wiped<uint8_t[kSm3BlockSize]> pad;
    for (size_t i = 0; i < kSm3BlockSize; ++i)
        pad.value[i] = block.value[i] ^ 0x36;
    // Each context absorbs exactly one 64-byte block, so it is left with an empty buffer and a
    // total of 64.
    sm3_init(prepared.inner);
    sm3_update(prepared.inner, pad.value, kSm3BlockSize);
    for (size_t i = 0; i < kSm3BlockSize; ++i)
        pad.value[i] = block.value[i] ^ 0x5c;
    sm3_init(prepared.outer);
    sm3_update(prepared.outer, pad.value, kSm3BlockSize);
}

// The prepared contexts are copied, not consumed, so one HmacSm3Key serves any number of messages.
void hmac_sm3(const HmacSm3Key& prepared, const uint8_t* message, size_t messageLen, uint8_t* out) {
    Wiped<Sm3Context> ctx;
    ctx.value = prepared.inner;
    if (messageLen) sm3_update(ctx.value, message, messageLen);
    uint8_t inner[kSm3DigestSize];
    sm3_final(ctx.value, inner);
    // The outer hash covers the outer key block followed by the 32-byte inner digest.
    ctx.value = prepared.outer;
    sm3_update(ctx.value, inner, kSm3DigestSize);
    sm3_final(ctx.value, out);
}

} // namespace kivo::gm
