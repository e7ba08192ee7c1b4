// The server side of the flood benchmark, in a process of its own so that
// its memory and work never count against the window's: the local Zorq
// server with the case's world, and a notification daemon on the session
// bus the window uses. Commands arrive one per line on standard input:
// "flood", "stats", "quit"; each is answered with one line.

#include "flood/flood_cases.h"
#include "flood/flood_processes.h"

#include "fakezorq/fake_zorq.h"
#include "fakezorq/fake_zorq_ws.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace kivo::flood {

namespace {

// A notification daemon that keeps count: a Notify that names one of its
// notifications in replaces_id updates it in place.
class CountingNotificationDaemon : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    int calls = 0;
    int replaced = 0;
    QHash<uint, bool> live;
    uint nextId = 1;

public slots:
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    uint Notify(const QString&, uint replacesId, const QString&, const QString&, const QString&,
                const QStringList&, const QVariantMap&, int) {
        ++calls;
        if (replacesId != 0 && live.contains(replacesId)) {
            ++replaced;
            return replacesId;
        }
        const uint id = nextId++;
        live.insert(id, true);
        return id;
    }
    void CloseNotification(uint id) { live.remove(id); }
};

void answer(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int serverMain(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const int divisor = std::max(1, QByteArray(argv[3]).toInt());
    const std::optional<Case> flood = caseNamed(name, divisor);
    if (!flood) {
        std::fprintf(stderr, "unknown case %s\n", argv[2]);
        return 2;
    }

    fakezorq::FakeZorq http;
    fakezorq::FakeZorqIM im;
    if (!http.start() || !im.start()) return 3;
    fakezorq::FloodWorld world(http, im, flood->world);
    world.install();

    CountingNotificationDaemon daemon;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &daemon,
                           QDBusConnection::ExportAllSlots);
        bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    answer("ready " + QByteArray::number(http.httpPort()) + ' ' +
           QByteArray::number(bus.isConnected() ? 1 : 0));

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "flood") {
                runFlood(name, divisor, world);
                answer("flooded");
            } else if (command == "stats") {
                answer("turnRequests=" + QByteArray::number(world.turnServerRequests()) +
                       " historyRequests=" + QByteArray::number(world.historyRequests()) +
                       " notifyCalls=" + QByteArray::number(daemon.calls) +
                       " notifyReplaced=" + QByteArray::number(daemon.replaced) +
                       " notifyLive=" + QByteArray::number(daemon.live.size()));
            } else if (command == "quit") {
                answer("bye");
                QCoreApplication::quit();
            }
        }
    });
    return app.exec();
}

} // namespace kivo::flood

#include "flood_server.moc"
