// SM4-CBC, SM3, HMAC-SM3 and the encrypted message text, each beside
// libcrypto's implementation in the same run.

#include "crypto/gm_crypto_internal.h"
#include "crypto/p2p_sm_crypto.h"
#include "crypto/zorq_gm_crypto.h"
#include "settings/user_defaults.h"

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/params.h>

#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

namespace {

// Fills n bytes with i*131+7 cut to eight bits, so every row and every run gets the same input:
// i=0 gives 7, i=1 gives 138, i=2 gives 269-256=13. Because 131 is odd, each run of 256 positions
// holds every byte value once.
std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::uint8_t(i * 131 + 7);
    return v;
}

// Both are filled at namespace scope before main runs. The 16 bytes of kKey serve as the SM4 key
// and also as the HMAC key below.
const std::vector<std::uint8_t> kKey = pattern(16);
// OpenSSL's SM4-CBC reads a 16-byte IV, so only the first 16 of these bytes reach it.
const std::vector<std::uint8_t> kIv = pattern(32);

// Each row runs at 64 bytes, 1 KiB and 64 KiB. The fixed per-call cost weighs most at 64 bytes and
// the block throughput most at 64 KiB.
void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(64)->Arg(1024)->Arg(65536);
}

// The library hands back a buffer that is freed in the same iteration, so the timing covers that
// allocation and free as well as the cipher.
void ours_sm4_encrypt(benchmark::State& state) {
    const auto in = pattern(std::size_t(state.range(0)));
    for (auto _ : state) {
        std::uint8_t* out = nullptr;
        std::size_t len = 0;
        zorq_sm4_cbc_pkcs7_encrypt(in.data(), in.size(), kKey.data(), kIv.data(), &out, &len);
        benchmark::DoNotOptimize(out);
        zorq_gm_crypto_free(out);
    }
    // Throughput counts plaintext bytes, not the padded output, so every SM4 row is measured
    // against the same input size.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

void openssl_sm4_cbc(benchmark::State& state, bool encrypt) {
    const auto plain = pattern(std::size_t(state.range(0)));
    // The cipher is fetched and the context made once, outside the timed loop, so only the
    // per-call work is measured.
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "SM4-CBC", nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<std::uint8_t> in = plain;
    if (!encrypt) {
        // Decrypt what encryption produced, padding included.
        in.resize(plain.size() + 16);
        // Encrypt is set up once here and not timed: only the decrypting loop below is measured.
        int n1 = 0, n2 = 0;
        EVP_EncryptInit_ex2(ctx, cipher, kKey.data(), kIv.data(), nullptr);
        EVP_EncryptUpdate(ctx, in.data(), &n1, plain.data(), int(plain.size()));
        EVP_EncryptFinal_ex(ctx, in.data() + n1, &n2);
        // Shrinks the buffer to the real ciphertext. A 64-byte input is a multiple of 16, so
        // PKCS#7 adds a whole block and leaves 80 bytes.
        in.resize(std::size_t(n1 + n2));
    }
    // An update may write up to one block more than it is given, and the final call up to one more
    // block. Adding 32 bytes covers both cases in either direction.
    std::vector<std::uint8_t> out(in.size() + 32);
    for (auto _ : state) {
        int n1 = 0, n2 = 0;
        // Re-initialising with key and IV in every iteration resets the CBC chain and pays the key
        // schedule each time, as the library calls do.
        EVP_CipherInit_ex2(ctx, cipher, kKey.data(), kIv.data(), encrypt ? 1 : 0, nullptr);
        EVP_CipherUpdate(ctx, out.data(), &n1, in.data(), int(in.size()));
        EVP_CipherFinal_ex(ctx, out.data() + n1, &n2);
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

void openssl_sm4_encrypt(benchmark::State& state) {
    openssl_sm4_cbc(state, true);
}
void openssl_sm4_decrypt(benchmark::State& state) {
    openssl_sm4_cbc(state, false);
}

// The ciphertext is made once before timing. The label records which block implementation was
// actually in use after the switch.
void ours_sm4_decrypt_with(benchmark::State& state, bool portable) {
    const auto plain = pattern(std::size_t(state.range(0)));
    std::uint8_t* cipher = nullptr;
    std::size_t cipherLen = 0;
    zorq_sm4_cbc_pkcs7_encrypt(plain.data(), plain.size(), kKey.data(), kIv.data(), &cipher,
                               &cipherLen);
    kivo::gm::sm4_force_portable(portable);
    state.SetLabel(kivo::gm::sm4_blocks_implementation());
    for (auto _ : state) {
        std::uint8_t* out = nullptr;
        std::size_t len = 0;
        zorq_sm4_cbc_pkcs7_decrypt(cipher, cipherLen, kKey.data(), kIv.data(), &out, &len);
        benchmark::DoNotOptimize(out);
        zorq_gm_crypto_free(out);
    }
    // Restores the default before the next row runs, so later rows are not left on the portable
    // path.
    kivo::gm::sm4_force_portable(false);
    zorq_gm_crypto_free(cipher);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

void ours_sm4_decrypt(benchmark::State& state) {
    ours_sm4_decrypt_with(state, false);
}
void ours_sm4_decrypt_tables(benchmark::State& state) {
    ours_sm4_decrypt_with(state, true);
}

void ours_sm3(benchmark::State& state) {
    const auto in = pattern(std::size_t(state.range(0)));
    // SM3 digests are 32 bytes. One buffer is reused across iterations.
    std::uint8_t digest[32];
    for (auto _ : state) {
        kivo::gm::sm3_hash(in.data(), in.size(), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

void openssl_sm3(benchmark::State& state) {
    const auto in = pattern(std::size_t(state.range(0)));
    // The digest is fetched once and the context reused. The init in each iteration clears the
    // state from the previous hash.
    EVP_MD* md = EVP_MD_fetch(nullptr, "SM3", nullptr);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char digest[32];
    unsigned len = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex2(ctx, md, nullptr);
        EVP_DigestUpdate(ctx, in.data(), in.size());
        EVP_DigestFinal_ex(ctx, digest, &len);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

// Uses the same 16-byte key as the OpenSSL HMAC rows, so their outputs and costs can be compared.
void ours_hmac_sm3(benchmark::State& state) {
    const auto in = pattern(std::size_t(state.range(0)));
    std::uint8_t mac[32];
    for (auto _ : state) {
        zorq_sm3_hmac(kKey.data(), kKey.size(), in.data(), in.size(), mac);
        benchmark::DoNotOptimize(mac);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

// Like ours: the key schedule in every call, the MAC and its digest fetched
// once and the context reused, as the SM3 and SM4 rows do.
void openssl_hmac_sm3(benchmark::State& state) {
    const auto in = pattern(std::size_t(state.range(0)));
    EVP_MAC* hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(hmac);
    // The parameter constructor takes a non-const char pointer, so the name sits in a writable
    // array. A size of 0 makes OpenSSL measure the string itself.
    char digest[] = "SM3";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    // The digest is set on the context once. Each EVP_MAC_init below passes no parameters, so it
    // keeps SM3 and only loads the key.
    EVP_MAC_CTX_set_params(ctx, params);
    unsigned char mac[32];
    std::size_t len = 0;
    for (auto _ : state) {
        EVP_MAC_init(ctx, kKey.data(), kKey.size(), nullptr);
        EVP_MAC_update(ctx, in.data(), in.size());
        EVP_MAC_final(ctx, mac, &len, sizeof mac);
        benchmark::DoNotOptimize(mac);
    }
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(hmac);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

// The one-shot HMAC(), which looks the digest up and builds a context in
// every call: kept to show what that costs.
void openssl_hmac_sm3_oneshot(benchmark::State& state) {
    const auto in = pattern(std::size_t(state.range(0)));
    unsigned char mac[32];
    unsigned len = 0;
    // The digest object is obtained once. HMAC() still builds and tears down its own context in
    // every call, as the comment above says.
    const EVP_MD* md = EVP_sm3();
    for (auto _ : state) {
        HMAC(md, kKey.data(), int(kKey.size()), in.data(), in.size(), mac, &len);
        benchmark::DoNotOptimize(mac);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

// range(0) is used as a count of ASCII characters. The row's bytes figure counts one per
// character.
QString textOf(std::int64_t bytes) {
    return QString(qsizetype(bytes), u'a');
}

void encrypt_text(benchmark::State& state) {
    const QString plain = textOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(kivo::P2pSmCrypto::encryptText(plain));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

void decrypt_text(benchmark::State& state) {
    // The ciphertext is produced once before the loop, so only decryptText is timed.
    const QString cipher = *kivo::P2pSmCrypto::encryptText(textOf(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(kivo::P2pSmCrypto::decryptText(cipher));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * state.range(0));
}

} // namespace

// The rows are registered in pairs, so each implementation of ours sits beside OpenSSL's for the
// same operation and sizes.
BENCHMARK(ours_sm4_encrypt)->Apply(sizes);
BENCHMARK(openssl_sm4_encrypt)->Apply(sizes);
BENCHMARK(ours_sm4_decrypt)->Apply(sizes);
BENCHMARK(ours_sm4_decrypt_tables)->Apply(sizes);
BENCHMARK(openssl_sm4_decrypt)->Apply(sizes);
BENCHMARK(ours_sm3)->Apply(sizes);
BENCHMARK(openssl_sm3)->Apply(sizes);
BENCHMARK(ours_hmac_sm3)->Apply(sizes);
BENCHMARK(openssl_hmac_sm3)->Apply(sizes);
BENCHMARK(openssl_hmac_sm3_oneshot)->Apply(sizes);
BENCHMARK(encrypt_text)->Apply(sizes);
BENCHMARK(decrypt_text)->Apply(sizes);

int main(int argc, char** argv) {
    // The message-text benchmarks read the key setting: keep them away from
    // the user's own defaults file (the built-in key applies).
    QTemporaryDir home;
    kivo::UserDefaults::useFile(home.filePath(QStringLiteral("defaults.json")));
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows. Anything left over is reported, and the program exits
    // with 1 instead of running every row.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
