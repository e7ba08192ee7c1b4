#pragma once

#include <QString>

#include <optional>

namespace kivo {

// Secrets (session tokens, the cookie jar) by key name. They live in the
// desktop keyring (Secret Service) when one runs, else in a JSON file
// readable only by the user. Reads are answered from memory once a key has
// been read; writes update memory at once and reach the keyring in the
// background. Values are never logged. Safe to use from any thread.
class SecretStore {
public:
    static std::optional<QString> value(const QString& key);
    static void setValue(const QString& key, const QString& value);
    static void remove(const QString& key);

    // Keeps every secret in this file (mode 0600) and never asks the keyring;
    // tests use it for a private, deterministic store. An empty path returns
    // to the automatic choice.
    static void useFile(const QString& path);
    // The file used when no keyring runs: "<config dir>/KivoIM/secrets.json".
    static QString fallbackFilePath();
    // True while the secrets go to the file rather than the keyring.
    static bool usesFile();
};

} // namespace kivo
