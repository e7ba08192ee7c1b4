#pragma once

#include <QString>

#include <cstddef>
#include <optional>

namespace kivo {

// The encrypted text of one-to-one messages: "SM4v1|" + Base64 IV + "|" +
// Base64 SM4-CBC ciphertext + "|" + Base64 HMAC-SM3 tag over IV and ciphertext.
namespace P2pSmCrypto {

inline constexpr const char* kPrefix = "SM4v1|";
// Shown for an encrypted text that cannot be decrypted.
inline constexpr const char* kUndecryptable = "[加密消息]";
// The user-defaults key that holds the shared 16-byte key as 32 hexadecimal
// digits; every client that exchanges such texts must hold the same value.
// A value that does not decode to 16 bytes leaves the key missing: nothing
// is encrypted and nothing is decrypted.
inline constexpr const char* kKeySetting = "kivo.p2pKey";
// How many decrypted texts the display cache keeps; the least recently shown
// go first, and an evicted text is simply decrypted again.
inline constexpr std::size_t kDisplayCacheCapacity = 20000;

struct SendCipher {
    QString cipher;
    qint64 encryptflag = 1;
    qint64 encryptver = 1;
    bool operator==(const SendCipher&) const = default;
};

std::optional<QString> encryptText(const QString& plain);
// Text without the prefix comes back unchanged; an encrypted text gives its
// plain text, or nothing when it cannot be decrypted.
std::optional<QString> decryptText(const QString& text);
std::optional<SendCipher> encryptForSend(const QString& plain);
std::optional<QString> decryptForDisplay(const std::optional<QString>& text,
                                         std::optional<qint64> encryptFlag);

// The key is read from the settings once, on first use. Tests call this to
// make the next operation read the setting again.
void reloadKeyForTests();
// Empties the display cache and sets its capacity, for tests.
void resetCacheForTests(std::size_t capacity = kDisplayCacheCapacity);

} // namespace P2pSmCrypto

} // namespace kivo
