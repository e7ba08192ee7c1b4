// kivo-fakezorq: the local Zorq test server on its own, for trying the client
// without a real server.
#include "fakezorq/demo_world.h"
#include "fakezorq/fake_zorq.h"
#include "fakezorq/fake_zorq_ws.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonObject>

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

    fakezorq::FakeZorq server;
    server.setDefaultReply(fakezorq::Reply::success());
    if (!server.start(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        std::fprintf(stderr, "kivo-fakezorq: cannot listen\n");
        return 1;
    }
    fakezorq::FakeZorqIM im;
    if (!im.start(static_cast<quint16>(parser.value(imPortOption).toUInt()))) {
        std::fprintf(stderr, "kivo-fakezorq: cannot listen for IM sockets\n");
        return 1;
    }
    // The world's routes name the IM port, so both servers listen first.
    fakezorq::DemoWorld world(server, im);
    world.install();
    // The demo's stand-in phone confirms every payment after two polls, and
    // its chats hold red packets to open.
    world.money().setPhoneConfirmsAfter(2);
    world.seedMoney();
    std::printf("kivo-fakezorq listening on %s\n", qPrintable(server.baseUrl().toString()));
    std::printf("kivo-fakezorq IM sockets on ws://%s:%u\n", qPrintable(im.host()),
                static_cast<unsigned>(im.port()));
    std::fflush(stdout);
    return app.exec();
}
