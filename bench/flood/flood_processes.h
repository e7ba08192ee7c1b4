#pragma once

// The three processes of the flood benchmark: the benchmark itself, which
// runs every case in a fresh window process; the window process, which runs
// the program against its own server process and measures one phase.

#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

namespace kivo::flood {

// "<self> --serve <case> <divisor>"
int serverMain(int argc, char* argv[]);
// "<self> --case <case> <divisor> <profile folder> <result file>"
int appMain(int argc, char* argv[]);

// This program's own path.
QString selfPath();

// Points the program's settings, data, cache and runtime folders into the
// profile folder, before the application object is made.
void prepareProfile(const QString& profile);
// Signed in as the demo account: the server's session cookie, kept the way
// the program keeps it after a login.
void signIn(const QUrl& base);

// Runs a window process to its end and reads the "name=value" lines it
// wrote to `resultPath`; empty (and a line on the error output naming
// `what` and the profile's log) when the process failed.
std::optional<QHash<QByteArray, double>> runForResults(QProcess& window, const QString& what,
                                                       const QString& profile,
                                                       const QString& resultPath);

// A message bus of the run's own, so that the program's desktop services
// talk to the server process's notification daemon and nothing else.
class PrivateBus {
public:
    ~PrivateBus();
    bool start();
    QByteArray address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QByteArray m_address;
};

// What main() does before its application object, in a window process with
// the profile and a message bus of its own; false when the bus does not
// start.
bool prepareWindowProcess(const QString& profile, PrivateBus& bus);
// What main() does with the application object once it is made.
void setUpApplication();

} // namespace kivo::flood
