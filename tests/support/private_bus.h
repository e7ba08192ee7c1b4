#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kivo::test {

// A D-Bus message bus of the test's own (dbus-daemon with a minimal
// configuration in a temporary folder), so that fake desktop services can
// be registered without touching the user's session bus.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon; false (with the reason in error()) when it cannot.
    bool start();
    QString address() const { return m_address; }
    QString error() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};

} // namespace kivo::test
