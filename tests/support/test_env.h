#pragma once

#include <QTemporaryDir>

namespace kivo::test {

// A private home for one test program: the XDG data, cache, config and
// runtime folders, the user-defaults file and the secrets file all point into
// one temporary folder, removed when the object goes.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    QString path() const { return m_dir.path(); }
    // Empties the user-defaults store and the secret store (fresh files).
    void resetDefaults();

private:
    QTemporaryDir m_dir;
    int m_generation = 0;
};

} // namespace kivo::test
