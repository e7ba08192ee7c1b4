#include "crypto/gm_crypto_internal.h"
#include "crypto/sm4_vector.h"

#if defined(KIVO_SM4_HAVE_GFNI_AVX512)

// GCC 12 reports its own AVX-512 intrinsics as reading an uninitialised
// value (they start from an undefined register on purpose).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

// Sixteen blocks at a time: each of four registers holds one word of all
// sixteen blocks, and the S-box is computed for every byte at once as an
// affine map, an inversion in GF(2^8) and another affine map. The SM4 S-box
// is A·inv(A·x + 0xd3) + 0xd3 over x^8+x^7+x^6+x^5+x^4+x^2+1 (A the circulant
// matrix of rotations 0, 1, 3, 6 and 7); the field isomorphism into the
// x^8+x^4+x^3+x+1 field that the instructions invert in is folded into the
// two matrices below. The tests compare this path with the tables.

#define KIVO_GFNI_TARGET __attribute__((target("avx512f,avx512bw,gfni")))

namespace kivo::gm {

namespace {

constexpr long long kPreMatrix = 0x4c287db91a22505dLL;
constexpr int kPreConstant = 0x3e;
constexpr long long kPostMatrix = static_cast<long long>(0xf3ab34a974a6b589ULL);
constexpr int kPostConstant = 0xd3;

KIVO_GFNI_TARGET inline __m512i byteSwapWords(__m512i v) {
    const __m512i order = _mm512_set4_epi32(0x0c0d0e0f, 0x08090a0b, 0x04050607, 0x00010203);
    return _mm512_shuffle_epi8(v, order);
}

// Four registers of four blocks each become four registers of one word each
// (per 128-bit lane); the same shuffle undoes itself.
KIVO_GFNI_TARGET inline void transpose(__m512i& a, __m512i& b, __m512i& c, __m512i& d) {
    const __m512i t0 = _mm512_unpacklo_epi32(a, b);
    const __m512i t1 = _mm512_unpacklo_epi32(c, d);
    const __m512i t2 = _mm512_unpackhi_epi32(a, b);
    const __m512i t3 = _mm512_unpackhi_epi32(c, d);
    a = _mm512_unpacklo_epi64(t0, t1);
    b = _mm512_unpackhi_epi64(t0, t1);
    c = _mm512_unpacklo_epi64(t2, t3);
    d = _mm512_unpackhi_epi64(t2, t3);
}

KIVO_GFNI_TARGET inline __m512i roundT(__m512i x) {
    const __m512i pre = _mm512_set1_epi64(kPreMatrix);
    const __m512i post = _mm512_set1_epi64(kPostMatrix);
    x = _mm512_gf2p8affine_epi64_epi8(x, pre, kPreConstant);
    x = _mm512_gf2p8affineinv_epi64_epi8(x, post, kPostConstant);
    // L(B) = B ^ (B <<< 2) ^ (B <<< 10) ^ (B <<< 18) ^ (B <<< 24)
    const __m512i r2 = _mm512_rol_epi32(x, 2);
    const __m512i r10 = _mm512_rol_epi32(x, 10);
    const __m512i r18 = _mm512_rol_epi32(x, 18);
    const __m512i r24 = _mm512_rol_epi32(x, 24);
    return _mm512_ternarylogic_epi32(_mm512_ternarylogic_epi32(x, r2, r10, 0x96), r18, r24, 0x96);
}

KIVO_GFNI_TARGET void cryptSixteen(const std::uint32_t* rk, const std::uint8_t* in,
                                   std::uint8_t* out) {
    __m512i x0 = byteSwapWords(_mm512_loadu_si512(in));
    __m512i x1 = byteSwapWords(_mm512_loadu_si512(in + 64));
    __m512i x2 = byteSwapWords(_mm512_loadu_si512(in + 128));
    __m512i x3 = byteSwapWords(_mm512_loadu_si512(in + 192));
    transpose(x0, x1, x2, x3);
    for (int i = 0; i < 32; i += 4) {
        x0 = _mm512_xor_si512(
            x0, roundT(_mm512_ternarylogic_epi32(
                    x1, x2, _mm512_xor_si512(x3, _mm512_set1_epi32(int(rk[i]))), 0x96)));
        x1 = _mm512_xor_si512(
            x1, roundT(_mm512_ternarylogic_epi32(
                    x2, x3, _mm512_xor_si512(x0, _mm512_set1_epi32(int(rk[i + 1]))), 0x96)));
        x2 = _mm512_xor_si512(
            x2, roundT(_mm512_ternarylogic_epi32(
                    x3, x0, _mm512_xor_si512(x1, _mm512_set1_epi32(int(rk[i + 2]))), 0x96)));
        x3 = _mm512_xor_si512(
            x3, roundT(_mm512_ternarylogic_epi32(
                    x0, x1, _mm512_xor_si512(x2, _mm512_set1_epi32(int(rk[i + 3]))), 0x96)));
    }
    // The output words come in reverse order.
    transpose(x3, x2, x1, x0);
    _mm512_storeu_si512(out, byteSwapWords(x3));
    _mm512_storeu_si512(out + 64, byteSwapWords(x2));
    _mm512_storeu_si512(out + 128, byteSwapWords(x1));
    _mm512_storeu_si512(out + 192, byteSwapWords(x0));
}

} // namespace

bool sm4_gfni_avx512_supported() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("gfni");
}

void sm4_crypt_blocks_gfni_avx512(const std::uint32_t* rk, const std::uint8_t* in,
                                  std::uint8_t* out, std::size_t blocks) {
    for (; blocks >= 16; blocks -= 16, in += 256, out += 256)
        cryptSixteen(rk, in, out);
    sm4_crypt_blocks_table(rk, in, out, blocks);
}

} // namespace kivo::gm

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
