/*
 * Gives the test program a private home. The constructor makes data, cache, config and runtime
 * folders in a temporary directory, points the XDG variables at them and calls resetDefaults.
 * resetDefaults moves UserDefaults, SecretStore and SessionCache to new files numbered by a
 * generation counter. The destructor detaches all three with empty paths before the temporary
 * folder is removed.
 */
#include "support/test_env.h"

#include "services/store/session_cache.h"
#include "settings/user_defaults.h"
#include "storage/secret_store.h"

#include <QDir>

namespace kivo::test {

TestEnvironment::TestEnvironment() {
    const QString base = m_dir.path();
    for (const char* sub : {"data", "cache", "config", "runtime"})
        QDir(base).mkpath(QLatin1StringView(sub));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(base + QStringLiteral("/cache")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + QStringLiteral("/runtime")));
    // The runtime folder is made owner-only, as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    resetDefaults();
}

TestEnvironment::~TestEnvironment() {
    UserDefaults::useFile({});
    SecretStore::useFile({});
    SessionCache::useFile({});
}

void TestEnvironment::resetDefaults() {
    // The pre-increment makes the constructor's call use generation 1 (defaults-1, secrets-1,
    // sessions-1). Each later reset moves all three files to the next number, so no earlier
    // contents carry over.
    UserDefaults::useFile(m_dir.path() +
                          QStringLiteral("/config/defaults-%1.json").arg(++m_generation));
    // Never the developer's keyring: a private secrets file per generation.
    SecretStore::useFile(m_dir.path() +
                         QStringLiteral("/config/secrets-%1.json").arg(m_generation));
    // The chat list's cache is a file of its own: a fresh one per generation.
    SessionCache::useFile(m_dir.path() +
                          QStringLiteral("/data/sessions-%1.json").arg(m_generation));
}

} // namespace kivo::test
