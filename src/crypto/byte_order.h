#pragma once

// Big-endian 32-bit words, the byte order of SM3 and SM4. Inline, so the
// ciphers' inner loops compile to one load and one byte swap.

#include <bit>
#include <cstdint>
#include <cstring>

namespace kivo::gm {

inline std::uint32_t loadBE(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
}

inline void storeBE(std::uint8_t* p, std::uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

} // namespace kivo::gm
