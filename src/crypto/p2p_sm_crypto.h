#pragma once

#include <QString>

#include <optional>

namespace kivo {

// The encrypted text of one-to-one messages: "SM4v1|" + Base64 IV + "|" +
// Base64 SM4-CBC ciphertext + "|" + Base64 HMAC-SM3 tag over IV and ciphertext.
namespace P2pSmCrypto {

inline constexpr const char* kPrefix = "SM4v1|";
// Shown for an encrypted text that cannot be decrypted.
inline constexpr const char* kUndecryptable = "[加密消息]";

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

} // namespace P2pSmCrypto

} // namespace kivo
