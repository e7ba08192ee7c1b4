#pragma once

// ZorqGmCrypto: SM4 (GB/T 32907-2016) in CBC mode with PKCS#7 padding, and
// HMAC over SM3 (GB/T 32905-2016). A plain C interface over pointers and byte
// lengths; no state, reentrant, nothing printed.
//
// Every function returns 0 on success and -1 on failure. On failure the out
// pointers are left untouched and nothing is left for the caller to release.
// Keys and IVs of the SM4 functions are 16 bytes and are not checked.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Pads with PKCS#7 (a whole block when the length is already a multiple of
// 16) and encrypts. *out receives a buffer of *outLen bytes, released with
// zorq_gm_crypto_free. Fails only when memory runs out.
int zorq_sm4_cbc_pkcs7_encrypt(const uint8_t* plaintext, size_t plaintextLen, const uint8_t* key,
                               const uint8_t* iv, uint8_t** out, size_t* outLen);

// Decrypts and strips the padding. Fails for a length of 0 or not a multiple
// of 16, for bad padding and when memory runs out. The buffer handed out has
// the ciphertext's size; *outLen is the plaintext length.
int zorq_sm4_cbc_pkcs7_decrypt(const uint8_t* ciphertext, size_t ciphertextLen, const uint8_t* key,
                               const uint8_t* iv, uint8_t** out, size_t* outLen);

// HMAC-SM3 (block 64 bytes, digest 32 bytes) of the message under the key;
// writes 32 bytes to out. An empty message is allowed.
int zorq_sm3_hmac(const uint8_t* key, size_t keyLen, const uint8_t* message, size_t messageLen,
                  uint8_t* out);

// Releases a buffer handed out by the SM4 functions; null is ignored.
void zorq_gm_crypto_free(void* buffer);

#ifdef __cplusplus
}
#endif
