#pragma once

// The building blocks behind zorq_gm_crypto.h, for its own translation units,
// the tests and the benchmarks. Not part of the C interface.

#include <cstddef>
#include <cstdint>

namespace kivo::gm {

inline constexpr std::size_t kSm4BlockSize = 16;
inline constexpr std::size_t kSm4KeySize = 16;
inline constexpr std::size_t kSm3BlockSize = 64;
inline constexpr std::size_t kSm3DigestSize = 32;

// Key schedule: the 16-byte key to the 32 round keys, in encryption order.
void sm4_set_key(const std::uint8_t* key, std::uint32_t* roundKeys);

// One block through the 32 rounds; with the round keys in reverse order this
// decrypts. in and out may be the same buffer.
void sm4_crypt_block(const std::uint32_t* roundKeys, const std::uint8_t* in, std::uint8_t* out);

// Runs `blocks` independent blocks through the 32 rounds (ECB), using the
// widest implementation the processor offers. in and out may be the same.
void sm4_crypt_blocks(const std::uint32_t* roundKeys, const std::uint8_t* in, std::uint8_t* out,
                      std::size_t blocks);

// CBC encryption of whole blocks; chain holds the previous ciphertext block
// (the IV at first) and receives the last one.
void sm4_cbc_encrypt_blocks(const std::uint32_t* roundKeys, const std::uint8_t* in,
                            std::uint8_t* out, std::size_t blocks, std::uint8_t* chain);

// Which implementation sm4_crypt_blocks uses ("table" or a vector one).
const char* sm4_blocks_implementation();
// Forces the portable table implementation (true) or restores the automatic
// choice (false), so both paths can be checked on one machine.
void sm4_force_portable(bool portable);

// The SM3 compression function on an 8-word state and one 64-byte block.
void sm3_compress(std::uint32_t* state, const std::uint8_t* block);

// Whole-message SM3: writes the 32-byte digest to out.
void sm3_hash(const std::uint8_t* message, std::size_t length, std::uint8_t* out);

// Incremental SM3, so that HMAC needs no copy of the message.
struct Sm3Context {
    std::uint32_t state[8];
    std::uint8_t buffer[kSm3BlockSize];
    std::size_t buffered;
    std::uint64_t total;
};
void sm3_init(Sm3Context& ctx);
void sm3_update(Sm3Context& ctx, const std::uint8_t* data, std::size_t length);
void sm3_final(Sm3Context& ctx, std::uint8_t* out);

// HMAC-SM3 with the key's two pad blocks hashed once, for a key that
// authenticates many messages.
struct HmacSm3Key {
    Sm3Context inner;
    Sm3Context outer;
};
void hmac_sm3_prepare(const std::uint8_t* key, std::size_t keyLength, HmacSm3Key& prepared);
void hmac_sm3(const HmacSm3Key& prepared, const std::uint8_t* message, std::size_t length,
              std::uint8_t* out);

// CBC decryption with PKCS#7 padding under round keys already in decryption
// order (the key schedule reversed); the rest as zorq_sm4_cbc_pkcs7_decrypt.
int sm4_cbc_pkcs7_decrypt(const std::uint32_t* decryptRoundKeys, const std::uint8_t* ciphertext,
                          std::size_t ciphertextLength, const std::uint8_t* iv, std::uint8_t** out,
                          std::size_t* outLength);

} // namespace kivo::gm
