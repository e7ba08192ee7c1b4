#pragma once

#include <QByteArray>
#include <QString>

namespace kivo {

// The password transform shared with the server: MD5 of salt + password as
// lower-case hex, then AES-128-CBC (PKCS#7, the key doubling as the IV) in
// Base64. The salt and the key are deployment settings whose defaults are the
// values the server is built with.
namespace PasswordHasher {

inline constexpr const char* kSaltKey = "kivo.password.salt";
inline constexpr const char* kAESKeyKey = "kivo.password.aesKey";
// "${" + 32 upper-case hex digits + "}".
inline constexpr const char* kDefaultSalt = "${7C3A91E05B2D48F6A1E9D0C4B8F27A63}";
// 16 ASCII letters.
inline constexpr const char* kDefaultAESKey = "KqVmTzRwLpXnHsJd";

// The configured salt ("kivo.password.salt", else the built-in one).
QString salt();
// The configured AES key ("kivo.password.aesKey", else the built-in one).
QString aesKey();

// The MD5 digest as 32 lower-case hex digits.
QString md5Hex(const QByteArray& bytes);

// AES-128-CBC of the text's UTF-8 bytes in standard Base64. A key that is not
// exactly 16 ASCII bytes is a configuration error (logged, never the key
// itself); then, as on a cipher error, the input comes back unchanged.
QString aesEncrypt(const QString& text, const QString& key);

} // namespace PasswordHasher

} // namespace kivo
