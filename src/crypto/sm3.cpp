/*
 * Computes SM3 digests. sm3_init loads the IV into a context, and sm3_update buffers partial input
 * and hands whole 64-byte blocks to compressBlocks. sm3_final appends the padding and the bit
 * length, then writes the eight state words big-endian. compressBlocks keeps the state in locals
 * across blocks and expands each block's message schedule inside the rounds. The round macros
 * rename the working registers instead of moving them, and every group of four rounds puts the
 * names back where they started. sm3_hash chains init, update and final for a one-shot digest.
 */
#include "crypto/byte_order.h"
#include "crypto/gm_crypto_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace kivo::gm {

namespace {

// GB/T 32905-2016, the initial value IV.
constexpr std::array<std::uint32_t, 8> SM3_IV = {0x7380166fu, 0x4914b2b9u, 0x172442d7u,
                                                 0xda8a0600u, 0xa96f30bcu, 0x163138aau,
                                                 0xe38dee4du, 0xb0fb0e4eu};

// The constant T of each of the 64 rounds.
constexpr std::array<std::uint32_t, 64> makeT() {
    // Rounds 0–15 take the first constant and rounds 16–63 the second, the same split at which
    // compressBlocks switches from ff0/gg0 to ff1/gg1.
    std::array<std::uint32_t, 64> t{};
    for (int j = 0; j < 64; ++j)
        t[j] = j < 16 ? 0x79cc4519u : 0x7a879d8au;
    return t;
}
constexpr std::array<std::uint32_t, 64> SM3_T = makeT();

// Round j uses T(j) <<< (j mod 32); rotating once here keeps it out of the loop.
constexpr std::array<std::uint32_t, 64> makeRotatedT() {
    std::array<std::uint32_t, 64> t{};
    // The count j % 32 stays below the word width; round 40, for example, rotates its constant
    // left by 8.
    for (int j = 0; j < 64; ++j)
        t[j] = std::rotl(SM3_T[j], j % 32);
    return t;
}
constexpr std::array<std::uint32_t, 64> kTj = makeRotatedT();

// p0 is applied to each round's new E; p1 is used only inside the message expansion.
inline std::uint32_t p0(std::uint32_t x) {
    return x ^ std::rotl(x, 9) ^ std::rotl(x, 17);
}
inline std::uint32_t p1(std::uint32_t x) {
    return x ^ std::rotl(x, 15) ^ std::rotl(x, 23);
}

inline std::uint32_t ff0(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
// This is the bitwise majority of x, y and z: a bit is set when at least two of the inputs have it
// set.
inline std::uint32_t ff1(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return (x & y) | ((x | y) & z);
}
inline std::uint32_t gg0(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
// This selects y where x has a 1 bit and z where x has a 0 bit, the same result as (x & y) | (~x &
// z).
inline std::uint32_t gg1(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return ((y ^ z) & x) ^ z;
}

// Word j of the expanded message, from the words before it.
inline std::uint32_t expand(const std::uint32_t* w, int j) {
    // It is valid for j from 16 to 67 and reads w[j-16] to w[j-3], so those entries must already
    // be filled; the round macro fills them four rounds ahead.
    return p1(w[j - 16] ^ w[j - 9] ^ std::rotl(w[j - 3], 15)) ^ std::rotl(w[j - 13], 7) ^ w[j - 6];
}

// One round with the registers renamed instead of moved: D receives TT1 (the
// new A) and H receives P0(TT2) (the new E); the caller rotates the names.
#define KIVO_SM3_ROUND(A, B, C, D, E, F, G, H, J, FF, GG)                                          \
    do {                                                                                           \
        /* The message word four ahead is expanded here, where it overlaps the */                  \
        /* round's dependency chain; the sums that do not wait on A and E come */                  \
        /* first, so that the chain from A and E to the new A and E stays short. */                \
        if ((J) >= 12) w[(J) + 4] = expand(w, (J) + 4);                                            \
        const std::uint32_t dSum = D + (w[J] ^ w[(J) + 4]) + FF(A, B, C);                          \
        const std::uint32_t hSum = H + w[J] + GG(E, F, G);                                         \
        const std::uint32_t a12 = std::rotl(A, 12);                                                \
        const std::uint32_t ss1 = std::rotl(a12 + (E + kTj[J]), 7);                                \
        D = dSum + (ss1 ^ a12);                                                                    \
        H = p0(hSum + ss1);                                                                        \
        B = std::rotl(B, 9);                                                                       \
        F = std::rotl(F, 19);                                                                      \
    } while (0)

// Each call shifts the register names by one position, because the previous round left the new A
// in d and the new E in h. After four rounds a..h hold A..H again, so the feed-forward can XOR
// them straight into v0..v7.
#define KIVO_SM3_FOUR(J, FF, GG)                                                                   \
    KIVO_SM3_ROUND(a, b, c, d, e, f, g, h, (J), FF, GG);                                           \
    KIVO_SM3_ROUND(d, a, b, c, h, e, f, g, (J) + 1, FF, GG);                                       \
    KIVO_SM3_ROUND(c, d, a, b, g, h, e, f, (J) + 2, FF, GG);                                       \
    KIVO_SM3_ROUND(b, c, d, a, f, g, h, e, (J) + 3, FF, GG)

// The state stays in v0..v7 across all blocks of one call and is stored once at the end. p must
// hold blocks * 64 bytes; with blocks equal to 0 the state is written back unchanged.
void compressBlocks(std::uint32_t* state, const std::uint8_t* p, std::size_t blocks) {
    std::uint32_t v0 = state[0], v1 = state[1], v2 = state[2], v3 = state[3], v4 = state[4],
                  v5 = state[5], v6 = state[6], v7 = state[7];
    for (; blocks; --blocks, p += kSm3BlockSize) {
        // 16 words are loaded from the block, and the rounds from 12 to 63 expand w[16] to w[67].
        std::uint32_t w[68];
        for (int j = 0; j < 16; ++j)
            w[j] = loadBE(p + 4 * j);

        std::uint32_t a = v0, b = v1, c = v2, d = v3, e = v4, f = v5, g = v6, h = v7;
        // The first four groups, rounds 0–15, use the XOR forms, and the remaining twelve use the
        // majority and choose forms.
        KIVO_SM3_FOUR(0, ff0, gg0);
        KIVO_SM3_FOUR(4, ff0, gg0);
        KIVO_SM3_FOUR(8, ff0, gg0);
        KIVO_SM3_FOUR(12, ff0, gg0);
        KIVO_SM3_FOUR(16, ff1, gg1);
        KIVO_SM3_FOUR(20, ff1, gg1);
        KIVO_SM3_FOUR(24, ff1, gg1);
        KIVO_SM3_FOUR(28, ff1, gg1);
        KIVO_SM3_FOUR(32, ff1, gg1);
        KIVO_SM3_FOUR(36, ff1, gg1);
        KIVO_SM3_FOUR(40, ff1, gg1);
        KIVO_SM3_FOUR(44, ff1, gg1);
        KIVO_SM3_FOUR(48, ff1, gg1);
        KIVO_SM3_FOUR(52, ff1, gg1);
        KIVO_SM3_FOUR(56, ff1, gg1);
        KIVO_SM3_FOUR(60, ff1, gg1);
        // The feed-forward is an XOR with the chaining value, not an addition.
        v0 ^= a;
        v1 ^= b;
        v2 ^= c;
        v3 ^= d;
        v4 ^= e;
        v5 ^= f;
        v6 ^= g;
        v7 ^= h;
    }
    state[0] = v0;
    state[1] = v1;
    state[2] = v2;
    state[3] = v3;
    state[4] = v4;
    state[5] = v5;
    state[6] = v6;
    state[7] = v7;
}

#undef KIVO_SM3_FOUR
#undef KIVO_SM3_ROUND

} // namespace

// This compresses one 64-byte block into the eight-word state, with no buffering, padding or
// length counting.
void sm3_compress(std::uint32_t* state, const std::uint8_t* block) {
    compressBlocks(state, block, 1);
}

// A context must be initialised before sm3_update. sm3_final overwrites the buffer and state, so a
// context has to be initialised again before reuse.
void sm3_init(Sm3Context& ctx) {
    std::memcpy(ctx.state, SM3_IV.data(), sizeof ctx.state);
    ctx.buffered = 0;
    ctx.total = 0;
}

// Between calls buffered stays below 64. For example, with 60 bytes buffered and 100 new ones, 4
// complete the buffer, which is compressed. One whole block of the remaining 96 goes straight from
// data, and the last 32 are buffered.
void sm3_update(Sm3Context& ctx, const std::uint8_t* data, std::size_t length) {
    if (length == 0) return;
    ctx.total += length;
    if (ctx.buffered) {
        const std::size_t take = std::min(length, kSm3BlockSize - ctx.buffered);
        std::memcpy(ctx.buffer + ctx.buffered, data, take);
        ctx.buffered += take;
        data += take;
        length -= take;
        // The input did not complete the pending block, so nothing is compressed yet.
        if (ctx.buffered < kSm3BlockSize) return;
        compressBlocks(ctx.state, ctx.buffer, 1);
        ctx.buffered = 0;
    }
    const std::size_t whole = length / kSm3BlockSize;
    if (whole) {
        compressBlocks(ctx.state, data, whole);
        data += whole * kSm3BlockSize;
        length -= whole * kSm3BlockSize;
    }
    // buffered is 0 at this point, so the remainder (under 64 bytes) goes to the start of the
    // buffer.
    if (length) {
        std::memcpy(ctx.buffer, data, length);
        ctx.buffered = length;
    }
}

// The bit count wraps modulo 2^64. The 0x80 byte is placed right after the buffered data.
void sm3_final(Sm3Context& ctx, std::uint8_t* out) {
    // A 1 bit, zeros up to 56 bytes modulo 64, then the length in bits.
    const std::uint64_t bits = ctx.total * 8;
    std::size_t n = ctx.buffered;
    ctx.buffer[n++] = 0x80;
    // A buffered count of 56 or more leaves no room for the 8-byte length. The rest of the block
    // is zeroed and compressed, and the length goes into a fresh block. With 55 bytes buffered, n
    // becomes 56, so everything still fits in one block.
    if (n > kSm3BlockSize - 8) {
        std::memset(ctx.buffer + n, 0, kSm3BlockSize - n);
        compressBlocks(ctx.state, ctx.buffer, 1);
        n = 0;
    }
    std::memset(ctx.buffer + n, 0, kSm3BlockSize - 8 - n);
    // The 64-bit bit count is stored big-endian, high word first.
    storeBE(ctx.buffer + 56, std::uint32_t(bits >> 32));
    storeBE(ctx.buffer + 60, std::uint32_t(bits));
    compressBlocks(ctx.state, ctx.buffer, 1);
    // The digest is the eight state words in big-endian order, 32 bytes in all.
    for (int i = 0; i < 8; ++i)
        storeBE(out + 4 * i, ctx.state[i]);
}

void sm3_hash(const std::uint8_t* message, std::size_t length, std::uint8_t* out) {
    Sm3Context ctx;
    sm3_init(ctx);
    sm3_update(ctx, message, length);
    sm3_final(ctx, out);
}

} // namespace kivo::gm
