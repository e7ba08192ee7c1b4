/*
 * Implements the SM4 block cipher. sm4_set_key expands a 16-byte key into 32 round keys. Every
 * round transform reads four constexpr tables, which compile-time checks compare with the
 * S-box-then-L definition. The single-block, interleaved two-block and CBC-encryption paths all
 * run the same unrolled loop, in which the four words take turns as the word being replaced.
 * sm4_crypt_blocks dispatches through currentChoice. It uses the vector path when that is built
 * and the processor supports it, else the table path, and always the table path while
 * sm4_force_portable is set.
 */
#include "crypto/byte_order.h"
#include "crypto/gm_crypto_internal.h"
#include "crypto/sm4_vector.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstring>

namespace kivo::gm {

namespace {

// GB/T 32907-2016, the S-box.
constexpr std::array<std::uint8_t, 256> SM4_S = {
    0xd6, 0x90, 0xe9, 0xfe, 0xcc, 0xe1, 0x3d, 0xb7, 0x16, 0xb6, 0x14, 0xc2, 0x28, 0xfb, 0x2c, 0x05,
    0x2b, 0x67, 0x9a, 0x76, 0x2a, 0xbe, 0x04, 0xc3, 0xaa, 0x44, 0x13, 0x26, 0x49, 0x86, 0x06, 0x99,
    0x9c, 0x42, 0x50, 0xf4, 0x91, 0xef, 0x98, 0x7a, 0x33, 0x54, 0x0b, 0x43, 0xed, 0xcf, 0xac, 0x62,
    0xe4, 0xb3, 0x1c, 0xa9, 0xc9, 0x08, 0xe8, 0x95, 0x80, 0xdf, 0x94, 0xfa, 0x75, 0x8f, 0x3f, 0xa6,
    0x47, 0x07, 0xa7, 0xfc, 0xf3, 0x73, 0x17, 0xba, 0x83, 0x59, 0x3c, 0x19, 0xe6, 0x85, 0x4f, 0xa8,
    0x68, 0x6b, 0x81, 0xb2, 0x71, 0x64, 0xda, 0x8b, 0xf8, 0xeb, 0x0f, 0x4b, 0x70, 0x56, 0x9d, 0x35,
    0x1e, 0x24, 0x0e, 0x5e, 0x63, 0x58, 0xd1, 0xa2, 0x25, 0x22, 0x7c, 0x3b, 0x01, 0x21, 0x78, 0x87,
    0xd4, 0x00, 0x46, 0x57, 0x9f, 0xd3, 0x27, 0x52, 0x4c, 0x36, 0x02, 0xe7, 0xa0, 0xc4, 0xc8, 0x9e,
    0xea, 0xbf, 0x8a, 0xd2, 0x40, 0xc7, 0x38, 0xb5, 0xa3, 0xf7, 0xf2, 0xce, 0xf9, 0x61, 0x15, 0xa1,
    0xe0, 0xae, 0x5d, 0xa4, 0x9b, 0x34, 0x1a, 0x55, 0xad, 0x93, 0x32, 0x30, 0xf5, 0x8c, 0xb1, 0xe3,
    0x1d, 0xf6, 0xe2, 0x2e, 0x82, 0x66, 0xca, 0x60, 0xc0, 0x29, 0x23, 0xab, 0x0d, 0x53, 0x4e, 0x6f,
    0xd5, 0xdb, 0x37, 0x45, 0xde, 0xfd, 0x8e, 0x2f, 0x03, 0xff, 0x6a, 0x72, 0x6d, 0x6c, 0x5b, 0x51,
    0x8d, 0x1b, 0xaf, 0x92, 0xbb, 0xdd, 0xbc, 0x7f, 0x11, 0xd9, 0x5c, 0x41, 0x1f, 0x10, 0x5a, 0xd8,
    0x0a, 0xc1, 0x31, 0x88, 0xa5, 0xcd, 0x7b, 0xbd, 0x2d, 0x74, 0xd0, 0x12, 0xb8, 0xe5, 0xb4, 0xb0,
    0x89, 0x69, 0x97, 0x4a, 0x0c, 0x96, 0x77, 0x7e, 0x65, 0xb9, 0xf1, 0x09, 0xc5, 0x6e, 0xc6, 0x84,
    0x18, 0xf0, 0x7d, 0xec, 0x3a, 0xdc, 0x4d, 0x20, 0x79, 0xee, 0x5f, 0x3e, 0xd7, 0xcb, 0x39, 0x48,
};

// The system parameters FK.
constexpr std::array<std::uint32_t, 4> SM4_FK = {0xa3b1bac6u, 0x56aa3350u, 0x677d9197u,
                                                 0xb27022dcu};

// The fixed parameters CK: byte j of CK(i) is (4i + j) * 7 mod 256.
constexpr std::array<std::uint32_t, 32> SM4_CK = {
    0x00070e15u, 0x1c232a31u, 0x383f464du, 0x545b6269u, 0x70777e85u, 0x8c939aa1u, 0xa8afb6bdu,
    0xc4cbd2d9u, 0xe0e7eef5u, 0xfc030a11u, 0x181f262du, 0x343b4249u, 0x50575e65u, 0x6c737a81u,
    0x888f969du, 0xa4abb2b9u, 0xc0c7ced5u, 0xdce3eaf1u, 0xf8ff060du, 0x141b2229u, 0x30373e45u,
    0x4c535a61u, 0x686f767du, 0x848b9299u, 0xa0a7aeb5u, 0xbcc3cad1u, 0xd8dfe6edu, 0xf4fb0209u,
    0x10171e25u, 0x2c333a41u, 0x484f565du, 0x646b7279u,
};

// Rebuilds every CK word from the rule in the comment above. The static_assert that follows stops
// the build if any table entry differs. For CK(1) the bytes are 28, 35, 42 and 49, which gives
// 0x1c232a31.
constexpr bool ckFollowsItsRule() {
    for (std::uint32_t i = 0; i < 32; ++i) {
        std::uint32_t word = 0;
        for (std::uint32_t j = 0; j < 4; ++j)
            word = (word << 8) | (((4 * i + j) * 7) & 0xffu);
        if (word != SM4_CK[i]) return false;
    }
    return true;
}
static_assert(ckFollowsItsRule());

// Each of the four bytes goes through the S-box separately and keeps its position in the word.
constexpr std::uint32_t tau(std::uint32_t a) {
    return (std::uint32_t(SM4_S[a >> 24]) << 24) | (std::uint32_t(SM4_S[(a >> 16) & 0xff]) << 16) |
           (std::uint32_t(SM4_S[(a >> 8) & 0xff]) << 8) | std::uint32_t(SM4_S[a & 0xff]);
}

constexpr std::uint32_t linearL(std::uint32_t b) {
    return b ^ std::rotl(b, 2) ^ std::rotl(b, 10) ^ std::rotl(b, 18) ^ std::rotl(b, 24);
}

// This is the key-schedule variant of L; only sm4_set_key uses it.
constexpr std::uint32_t linearKeyL(std::uint32_t b) {
    return b ^ std::rotl(b, 13) ^ std::rotl(b, 23);
}

// The round transform T exactly as written down: S-box per byte, then L.
constexpr std::uint32_t sm4_t_slow(std::uint32_t x) {
    return linearL(tau(x));
}

// L is linear, so T splits into four byte-indexed tables: entry b of table k
// is L applied to S(b) placed in byte k. Each round is then four look-ups.
constexpr std::array<std::uint32_t, 256> makeTable(int shift) {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t b = 0; b < 256; ++b)
        table[b] = linearL(std::uint32_t(SM4_S[b]) << shift);
    return table;
}

alignas(64) constexpr std::array<std::uint32_t, 256> kT0 = makeTable(24);
alignas(64) constexpr std::array<std::uint32_t, 256> kT1 = makeTable(16);
alignas(64) constexpr std::array<std::uint32_t, 256> kT2 = makeTable(8);
alignas(64) constexpr std::array<std::uint32_t, 256> kT3 = makeTable(0);

constexpr std::uint32_t sm4_t(std::uint32_t x) {
    return kT0[x >> 24] ^ kT1[(x >> 16) & 0xff] ^ kT2[(x >> 8) & 0xff] ^ kT3[x & 0xff];
}

// The static_assert compares the table form with the direct form on 2048 inputs. Starting from a
// fixed word, each input comes from the previous one by a multiply-add modulo 2^32.
constexpr bool tablesMatchTheRoundTransform() {
    std::uint32_t x = 0x01234567u;
    for (int i = 0; i < 2048; ++i) {
        if (sm4_t(x) != sm4_t_slow(x)) return false;
        x = x * 1664525u + 1013904223u;
    }
    return true;
}
static_assert(tablesMatchTheRoundTransform());

// Two blocks at once: their rounds are independent, so the processor overlaps
// the table look-ups of one with those of the other.
void cryptTwo(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t a0 = loadBE(in), a1 = loadBE(in + 4), a2 = loadBE(in + 8), a3 = loadBE(in + 12);
    std::uint32_t b0 = loadBE(in + 16), b1 = loadBE(in + 20), b2 = loadBE(in + 24),
                  b3 = loadBE(in + 28);
    // Each step replaces the oldest word with itself XOR T of the other three and the round key.
    // Unrolling by four lets the words take turns without moving any of them.
    for (int i = 0; i < 32; i += 4) {
        a0 ^= sm4_t(a1 ^ a2 ^ a3 ^ rk[i]);
        b0 ^= sm4_t(b1 ^ b2 ^ b3 ^ rk[i]);
        a1 ^= sm4_t(a2 ^ a3 ^ a0 ^ rk[i + 1]);
        b1 ^= sm4_t(b2 ^ b3 ^ b0 ^ rk[i + 1]);
        a2 ^= sm4_t(a3 ^ a0 ^ a1 ^ rk[i + 2]);
        b2 ^= sm4_t(b3 ^ b0 ^ b1 ^ rk[i + 2]);
        a3 ^= sm4_t(a0 ^ a1 ^ a2 ^ rk[i + 3]);
        b3 ^= sm4_t(b0 ^ b1 ^ b2 ^ rk[i + 3]);
    }
    // SM4 emits the last four words in reverse order, so a3 is written first.
    storeBE(out, a3);
    storeBE(out + 4, a2);
    storeBE(out + 8, a1);
    storeBE(out + 12, a0);
    storeBE(out + 16, b3);
    storeBE(out + 20, b2);
    storeBE(out + 24, b1);
    storeBE(out + 28, b0);
}

using BlocksFn = void (*)(const std::uint32_t*, const std::uint8_t*, std::uint8_t*, std::size_t);

// Pairs a block routine with the name sm4_blocks_implementation reports for it.
struct Choice {
    BlocksFn fn;
    const char* name;
};

// The vector path is considered only when the build defines KIVO_SM4_HAVE_GFNI_AVX512 and the
// processor reports the needed features.
Choice automaticChoice() {
#if defined(KIVO_SM4_HAVE_GFNI_AVX512)
    if (sm4_gfni_avx512_supported()) return {sm4_crypt_blocks_gfni_avx512, "gfni-avx512"};
#endif
    return {sm4_crypt_blocks_table, "table"};
}

// Relaxed ordering is enough because the flag is read on its own, with no other data published
// through it.
std::atomic<bool> g_forcePortable{false};

Choice currentChoice() {
    // The function-local static runs the processor probe once, on the first call. The force flag
    // is read on every call, so it can be switched later without touching the cached choice.
    static const Choice automatic = automaticChoice();
    if (g_forcePortable.load(std::memory_order_relaxed)) return {sm4_crypt_blocks_table, "table"};
    return automatic;
}

} // namespace

// Blocks go two at a time, and an odd last block takes the single-block path. For example, 5
// blocks make two cryptTwo calls and one sm4_crypt_block call.
void sm4_crypt_blocks_table(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out,
                            std::size_t blocks) {
    for (; blocks >= 2; blocks -= 2, in += 32, out += 32)
        cryptTwo(rk, in, out);
    if (blocks) sm4_crypt_block(rk, in, out);
}

// The key words are XORed with FK, and each of the 32 steps derives a round key from a sliding
// window of four words. The round keys come out in encryption order; using them in reverse order
// decrypts.
void sm4_set_key(const std::uint8_t* key, std::uint32_t* roundKeys) {
    std::uint32_t k0 = loadBE(key) ^ SM4_FK[0];
    std::uint32_t k1 = loadBE(key + 4) ^ SM4_FK[1];
    std::uint32_t k2 = loadBE(key + 8) ^ SM4_FK[2];
    std::uint32_t k3 = loadBE(key + 12) ^ SM4_FK[3];
    for (int i = 0; i < 32; ++i) {
        const std::uint32_t next = k0 ^ linearKeyL(tau(k1 ^ k2 ^ k3 ^ SM4_CK[i]));
        roundKeys[i] = next;
        k0 = k1;
        k1 = k2;
        k2 = k3;
        k3 = next;
    }
}

// This is the same round loop as cryptTwo, for one 16-byte block, and the output words are
// reversed the same way.
void sm4_crypt_block(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out) {
    std::uint32_t x0 = loadBE(in), x1 = loadBE(in + 4), x2 = loadBE(in + 8), x3 = loadBE(in + 12);
    for (int i = 0; i < 32; i += 4) {
        x0 ^= sm4_t(x1 ^ x2 ^ x3 ^ rk[i]);
        x1 ^= sm4_t(x2 ^ x3 ^ x0 ^ rk[i + 1]);
        x2 ^= sm4_t(x3 ^ x0 ^ x1 ^ rk[i + 2]);
        x3 ^= sm4_t(x0 ^ x1 ^ x2 ^ rk[i + 3]);
    }
    storeBE(out, x3);
    storeBE(out + 4, x2);
    storeBE(out + 8, x1);
    storeBE(out + 12, x0);
}

// rk is the 32-word schedule from sm4_set_key, and in and out hold blocks * 16 bytes.
void sm4_crypt_blocks(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out,
                      std::size_t blocks) {
    currentChoice().fn(rk, in, out, blocks);
}

// The name reflects the force flag at the time of the call.
const char* sm4_blocks_implementation() {
    return currentChoice().name;
}

void sm4_force_portable(bool portable) {
    g_forcePortable.store(portable, std::memory_order_relaxed);
}

// chain supplies the IV and receives the last ciphertext block, so successive calls continue one
// CBC stream. Each block waits on the previous ciphertext, so blocks are encrypted one at a time
// here.
void sm4_cbc_encrypt_blocks(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out,
                            std::size_t blocks, std::uint8_t* chain) {
    // The chaining value stays in registers from block to block.
    std::uint32_t c0 = loadBE(chain), c1 = loadBE(chain + 4), c2 = loadBE(chain + 8),
                  c3 = loadBE(chain + 12);
    for (; blocks; --blocks, in += 16, out += 16) {
        std::uint32_t x0 = loadBE(in) ^ c0, x1 = loadBE(in + 4) ^ c1, x2 = loadBE(in + 8) ^ c2,
                      x3 = loadBE(in + 12) ^ c3;
        for (int i = 0; i < 32; i += 4) {
            x0 ^= sm4_t(x1 ^ x2 ^ x3 ^ rk[i]);
            x1 ^= sm4_t(x2 ^ x3 ^ x0 ^ rk[i + 1]);
            x2 ^= sm4_t(x3 ^ x0 ^ x1 ^ rk[i + 2]);
            x3 ^= sm4_t(x0 ^ x1 ^ x2 ^ rk[i + 3]);
        }
        // The reversed output words are both the ciphertext block and the next chaining value.
        c0 = x3;
        c1 = x2;
        c2 = x1;
        c3 = x0;
        storeBE(out, c0);
        storeBE(out + 4, c1);
        storeBE(out + 8, c2);
        storeBE(out + 12, c3);
    }
    storeBE(chain, c0);
    storeBE(chain + 4, c1);
    storeBE(chain + 8, c2);
    storeBE(chain + 12, c3);
}

} // namespace kivo::gm
