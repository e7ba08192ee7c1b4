// The server side of the long-session benchmark: the local Zorq server with
// the demo world, as kivo-fakezorq runs it, in a process of its own. It
// says "ready <port>" once it listens and ends when its input closes.

#include "long_session/long_session.h"

#include "fakezorq/demo_server.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace kivo::longsession {

int serverMain(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    fakezorq::DemoServer server(
        [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
    if (!server.start()) return 3;
    server.world().money().setPhoneConfirmsAfter(2);
    server.world().seedMoney();
    std::printf("ready %u\n", unsigned(server.http().httpPort()));
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) QCoreApplication::quit();
    });
    return app.exec();
}

} // namespace kivo::longsession
