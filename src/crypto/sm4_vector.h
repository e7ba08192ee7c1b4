#pragma once

// Vectorised SM4 for processors that have them, chosen at run time.

#include <cstddef>
#include <cstdint>

namespace kivo::gm {

// The portable implementation: the round transform from four byte-indexed
// tables, two blocks interleaved.
void sm4_crypt_blocks_table(const std::uint32_t* roundKeys, const std::uint8_t* in,
                            std::uint8_t* out, std::size_t blocks);

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KIVO_SM4_HAVE_GFNI_AVX512 1
// True when the processor and the operating system support GFNI with AVX-512.
bool sm4_gfni_avx512_supported();
// Same contract as sm4_crypt_blocks.
void sm4_crypt_blocks_gfni_avx512(const std::uint32_t* roundKeys, const std::uint8_t* in,
                                  std::uint8_t* out, std::size_t blocks);
#endif

} // namespace kivo::gm
