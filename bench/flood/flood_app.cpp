// The window side of the flood benchmark: the program as main() starts it
// (the composition root, its real window and store), signed in to the case's
// server, watched from inside by a probe on its event loop. It only uses
// what a user or the desktop could: the server's pushes, a notification's
// "open this chat", and what the windows show.

#include "flood/flood_cases.h"
#include "flood/flood_processes.h"
#include "flood/loop_probe.h"

#include "app/app_controller.h"
#include "app/desktop_services.h"
#include "services/notices/app_notice_center.h"
#include "services/notifications/desktop_notify.h"
#include "services/store/session_cache.h"
#include "settings/user_defaults.h"
#include "storage/secret_store.h"
#include "views/chat/chat_list_view.h"
#include "views/chat/session_section_model.h"
#include "views/common/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include <functional>
#include <memory>

#include <unistd.h>

namespace kivo::flood {

namespace {

constexpr int kPhaseTimeoutMs = 600000;
constexpr int kQuietWindows = 4; // one second

// Counts windows as they come on screen, by kind.
class ShowCounter : public QObject {
public:
    QHash<QByteArray, int> shows;
    QHash<QByteArray, int> hides;

protected:
    // Counts Show and Hide events of top-level widgets only, keyed by class name. Windows whose
    // object name starts with "sid:" are counted together under "banner", whatever their class.
    // Returning false lets every event still reach its target.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool show = event->type() == QEvent::Show;
        if ((show || event->type() == QEvent::Hide) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            QByteArray kind = watched->metaObject()->className();
            // The message banner names itself after its chat.
            if (watched->objectName().startsWith(u"sid:")) kind = "banner";
            ++(show ? shows : hides)[kind];
        }
        return false;
    }
};

// The server process: started with the case, talked to line by line.
class ServerProcess {
public:
    // Starts this same executable in server mode with the case name and divisor, on the private
    // bus and the offscreen platform, and passes its stderr through. It then waits up to three
    // minutes for a "ready <port>" line. A missing line, a different prefix or a port that does
    // not parse to a positive number gives false; for example, "ready 41234" sets port to 41234.
    bool start(const QString& name, int divisor, const QByteArray& busAddress) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QString::fromUtf8(busAddress));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(selfPath(), {QStringLiteral("--serve"), name, QString::number(divisor)});
        const QByteArray ready = line(180000);
        if (!ready.startsWith("ready ")) return false;
        port = ready.split(' ').value(1).toInt();
        return port > 0;
    }
    // A server that is still running when the object is destroyed is killed, with up to three
    // seconds to end.
    ~ServerProcess() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    void send(const QByteArray& command) { m_process.write(command + '\n'); }

    // An answer that has arrived, or nothing; never waits.
    QByteArray arrivedLine() {
        return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    }

    // The next answer, waited for in an event loop so that the window keeps
    // running meanwhile.
    QByteArray line(int timeoutMs) {
        // Either the timer or readyRead quits the nested loop. The loop runs only when no full
        // line is buffered yet, because a line that is already buffered brings no new readyRead.
        // On timeout the result is an empty array.
        QEventLoop loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [&] {
            if (m_process.canReadLine()) loop.quit();
        });
        if (!m_process.canReadLine()) loop.exec();
        return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray();
    }

    int port = 0;

private:
    QProcess m_process;
};

// Runs the loop until `done` holds and the loop has been idle for a second.
bool settle(LoopProbe& probe, const std::function<bool()>& done, int timeoutMs = kPhaseTimeoutMs) {
    QEventLoop loop;
    bool reached = false;
    auto check = [&] {
        if (probe.quietFor(kQuietWindows) && done()) {
            reached = true;
            loop.quit();
        }
    };
    QObject::connect(&probe, &LoopProbe::windowClosed, &loop, check);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return reached;
}

// Results of one measured phase: resident memory after a heap trim before the phase, the probe's
// peak stall and long-stall count, busy time from the start to the probe's last busy moment, peak
// resident memory, and memory after a second trim. timedOut is set when settle did not reach its
// condition.
struct Phase {
    double beforeMiB = 0;
    qint64 startNs = 0;
    double stallMs = 0;
    int longStalls = 0;
    double workMs = 0;
    double peakMiB = 0;
    double afterMiB = 0;
    bool timedOut = false;

    // Resets both the probe's peak and the process's resident peak, so they cover only this phase.
    // Call begin just before the work and end right after it.
    void begin(LoopProbe& probe) {
        trimHeap();
        beforeMiB = residentMiB();
        resetPeakResident();
        probe.resetPeak();
        startNs = probe.nowNs();
    }
    void end(LoopProbe& probe, bool reached) {
        timedOut = !reached;
        stallMs = probe.peakMs();
        longStalls = probe.longStalls();
        workMs = double(probe.lastBusyNs() - startNs) / 1e6;
        peakMiB = peakResidentMiB();
        trimHeap();
        afterMiB = residentMiB();
    }
};

QWidget* mainWindow(AppController& app) {
    return app.mainWindow();
}

// Gives 0 while the window, its chat list or the list's row model does not exist yet, so settle
// conditions can be polled before the window is up.
int chatListRows(AppController& app) {
    QWidget* window = mainWindow(app);
    const auto* list = window ? window->findChild<ChatListView*>() : nullptr;
    return list && list->rows() ? list->rows()->rowCount() : 0;
}

// Finds the message view by the object name "messageList". The count is 0 while no chat is open.
int messageRows(AppController& app) {
    QWidget* window = mainWindow(app);
    const auto* view =
        window ? window->findChild<QAbstractItemView*>(QStringLiteral("messageList")) : nullptr;
    return view && view->model() ? view->model()->rowCount() : 0;
}

// What a click on a notification of that chat does.
void openChat(qint64 chatlinkid) {
    AppNoticeCenter::shared().post(
        QString::fromLatin1(DesktopNotify::kOpenSessionFromNotify),
        {{QString::fromLatin1(DesktopNotify::kChatLinkIdKey), QVariant::fromValue(chatlinkid)}});
}

} // namespace

// The arguments from argv[2] on are the case name, the divisor (at least 1), the profile directory
// and the result path. Exit codes: 2 unknown case, 3 profile or bus set-up failed, 4 server did
// not start, 5 chat list not loaded in a case other than launch, 6 chat did not open, 7 result
// file not writable.
int appMain(int argc, char* argv[]) {
    const QString name = QString::fromLocal8Bit(argv[2]);
    const int divisor = std::max(1, QByteArray(argv[3]).toInt());
    const QString profile = QString::fromLocal8Bit(argv[4]);
    const QString resultPath = QString::fromLocal8Bit(argv[5]);
    const std::optional<Case> flood = caseNamed(name, divisor);
    if (!flood) return 2;
    // The profile and bus are prepared before QApplication is constructed, because they set
    // environment variables and an attribute that are read at start-up.
    PrivateBus bus;
    if (!prepareWindowProcess(profile, bus)) return 3;
    QApplication app(argc, argv);
    setUpApplication();

    LoopProbe probe;
    probe.start();
    probe.calibrate(500);

    ServerProcess server;
    if (!server.start(name, divisor, bus.address())) return 4;
    const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(server.port));
    // The secrets file, the server address and the session cookie are in place before the
    // controller is created.
    SecretStore::useFile(profile + QStringLiteral("/config/secrets.json"));
    signIn(base);
    AppController::setFileLogPath(profile + QStringLiteral("/debug.log"));

    ShowCounter windows;
    app.installEventFilter(&windows);
    Theme::apply(app);

    Phase phase;
    // In a launch case the measured phase covers creating the controller and loading the chat
    // list. In every other case that load is only a precondition, and failing it ends the run with
    // 5.
    const bool launchPhase = flood->start == Start::launch;
    if (launchPhase) phase.begin(probe);
    auto controller = std::make_unique<AppController>();
    controller->didFinishLaunching();
    bool reached = settle(probe, [&] { return chatListRows(*controller) >= flood->listRows; });
    if (!launchPhase && !reached) return 5;
    DesktopNotify& notify = controller->desktop().notify();
    // Inactive cases make the notifier see the application as never active. The value it then
    // reports is recorded and written to the results.
    if (flood->inactive) notify.setApplicationActiveProbe([] { return false; });
    const bool active = notify.applicationIsActive();

    if (flood->start == Start::openChat) {
        openChat(fakezorq::FloodWorld::kOpenChat);
        if (!settle(probe, [&] { return messageRows(*controller) >= flood->openRows; })) return 6;
    }
    // openIsFlood measures opening the chat itself. Every other case except launch tells the
    // server to flood and waits for both its "flooded" answer and the expected message rows.
    // flooded stays true once set, because arrivedLine consumes the line it reads.
    if (flood->start == Start::openIsFlood) {
        probe.calibrate(500);
        phase.begin(probe);
        openChat(fakezorq::FloodWorld::kOpenChat);
        reached = settle(probe, [&] { return messageRows(*controller) >= flood->openRows; });
    } else if (!launchPhase) {
        probe.calibrate(500);
        phase.begin(probe);
        server.send("flood");
        bool flooded = false;
        reached = settle(probe, [&] {
            if (!flooded) flooded = server.arrivedLine() == "flooded";
            return flooded && messageRows(*controller) >= flood->floodRows;
        });
    }
    phase.end(probe, reached);

    // The server's stats answer is a space-separated list of key=value pairs. They are copied to
    // the result file after the window's own values, and pairs with no '=' or with '=' first are
    // dropped.
    server.send("stats");
    const QByteArray stats = server.line(10000);
    UserDefaults::sync();

    QFile out(resultPath);
    if (!out.open(QIODevice::WriteOnly)) return 7;
    // Each value is written as key=value on its own line, the format that runForResults reads back
    // as doubles.
    auto put = [&](const char* key, const QVariant& value) {
        out.write(QByteArray(key) + '=' + value.toString().toUtf8() + '\n');
    };
    put("timedOut", phase.timedOut ? 1 : 0);
    put("stallMs", phase.stallMs);
    put("longStalls", phase.longStalls);
    put("workMs", phase.workMs);
    put("beforeMiB", phase.beforeMiB);
    put("peakMiB", phase.peakMiB);
    put("afterMiB", phase.afterMiB);
    put("defaultsKiB", QFileInfo(UserDefaults::filePath()).size() / 1024.0);
    // Waits for the session cache to finish writing, so the file size read next is final.
    SessionCache::waitForDone();
    put("sessionCacheKiB", QFileInfo(SessionCache::filePath()).size() / 1024.0);
    put("listRows", chatListRows(*controller));
    put("messageRows", messageRows(*controller));
    put("active", active ? 1 : 0);
    put("bannerShows", windows.shows.value("banner"));
    put("callPanelShows", windows.shows.value("kivo::CallPanelWindow"));
    put("callPanelHides", windows.hides.value("kivo::CallPanelWindow"));
    for (const QByteArray& pair : stats.split(' ')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0) out.write(pair.left(eq) + '=' + pair.mid(eq + 1) + '\n');
    }
    out.close();
    // Tells the server to quit and waits up to two seconds for its reply before the process exits.
    server.send("quit");
    server.line(2000);
    // Tearing the program down is not part of any case.
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace kivo::flood
