// kivo-fakezorq: the local Zorq test server on its own, for trying the client
// without a real server.
#include "fakezorq/demo_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kivo-fakezorq"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("HTTP port (0: any)"),
                                  QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    QCommandLineOption imPortOption(QStringLiteral("im-port"),
                                    QStringLiteral("IM WebSocket port (0: any)"),
                                    QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(imPortOption);
    parser.process(app);

    fakezorq::DemoServer server([](const QString& line) {
        std::fprintf(stderr, "kivo-fakezorq: %s\n", qPrintable(line));
        std::fflush(stderr);
    });
    if (!server.start(static_cast<quint16>(parser.value(portOption).toUInt()),
                      static_cast<quint16>(parser.value(imPortOption).toUInt()))) {
        std::fprintf(stderr, "kivo-fakezorq: cannot listen\n");
        return 1;
    }
    // The demo's stand-in phone confirms every payment after two polls, and
    // its chats hold red packets to open.
    server.world().money().setPhoneConfirmsAfter(2);
    server.world().seedMoney();
    std::printf("kivo-fakezorq listening on %s\n", qPrintable(server.http().baseUrl().toString()));
    std::printf("kivo-fakezorq IM sockets on ws://%s:%u\n", qPrintable(server.im().host()),
                static_cast<unsigned>(server.im().port()));
    std::fflush(stdout);
    return app.exec();
}
