/*
 * Reads the password salt and AES key from user settings, falling back to the built-in values, and
 * provides the two steps of the password transform: MD5 as hex, and AES-128-CBC as Base64. On any
 * failure, aesEncrypt returns the input text unchanged instead of reporting an error.
 */
#include "network/password_hasher.h"

#include "util/log.h"
#include "settings/user_defaults.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <memory>

namespace kivo::PasswordHasher {

namespace {

QString setting(const char* key, const char* fallback) {
    return UserDefaults::stringValue(QString::fromLatin1(key), QString::fromLatin1(fallback));
}

} // namespace

QString salt() {
    return setting(kSaltKey, kDefaultSalt);
}

QString aesKey() {
    return setting(kAESKeyKey, kDefaultAESKey);
}

QString md5Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString aesEncrypt(const QString& text, const QString& key) {
    // The ASCII check comes first so that toLatin1 below cannot map other characters silently; the
    // log line never includes the key.
    for (const QChar c : key) {
        if (c.unicode() > 0x7f) {
            logLine(QStringLiteral("[password] configuration error: the AES key is not ASCII"));
            return text;
        }
    }
    const QByteArray keyBytes = key.toLatin1();
    // AES-128 needs exactly 16 key bytes; for example, a 15-character key logs "has 15 bytes" and
    // returns the text.
    if (keyBytes.size() != 16) {
        logLine(QStringLiteral("[password] configuration error: the AES key has %1 bytes, not 16")
                    .arg(keyBytes.size()));
        return text;
    }
    const QByteArray input = text.toUtf8();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    if (!context) return text;
    const auto* keyData = reinterpret_cast<const unsigned char*>(keyBytes.constData());
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, keyData, keyData) != 1)
        return text;
    // Padding adds at most one block, so input size plus 16 always fits; for example, 32 input
    // bytes become 48 output bytes, because a full padding block is appended.
    QByteArray output(input.size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    int tail = 0;
    if (EVP_EncryptUpdate(context.get(), out, &written,
                          reinterpret_cast<const unsigned char*>(input.constData()),
                          static_cast<int>(input.size())) != 1)
        return text;
    if (EVP_EncryptFinal_ex(context.get(), out + written, &tail) != 1) return text;
    // Keeps only the bytes the update and final steps actually wrote before encoding.
    output.truncate(written + tail);
    return QString::fromLatin1(output.toBase64());
}

} // namespace kivo::PasswordHasher
