// The window side of the long-session benchmark: the program as main()
// starts it, signed in to the demo world of a server process of its own,
// driven round after round the way a user goes through it: each round opens
// three chats from the chat list, then presses every other tab of the
// sidebar and comes back to the chats. At the rounds asked for it writes
// down the process's memory and the objects alive.

#include "long_session/long_session.h"
#include "long_session/object_census.h"

#include "flood/flood_processes.h"
#include "flood/loop_probe.h"

#include "app/app_controller.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "settings/user_defaults.h"
#include "storage/secret_store.h"
#include "views/chat/chat_list_view.h"
#include "views/chat/session_section_model.h"
#include "views/common/theme.h"
#include "views/main/main_shell_view.h"
#include "views/main/sidebar_button.h"
#include "views/main/sidebar_view.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <functional>
#include <memory>

#include <malloc.h>
#include <unistd.h>

namespace kivo::longsession {

namespace {

// A step is over once its condition holds and the event loop has slept
// through this many ticks in a row (nothing but the tick woke it).
constexpr int kQuietTickMs = 20;
constexpr int kQuietTicks = 3;
// A step that never goes quiet (an animation that runs on) moves on after
// this long; the run counts such steps.
constexpr int kStepCapMs = 3000;
constexpr int kLoadTimeoutMs = 120000;
constexpr int kChatsPerRound = 3;

// The demo server in its own process: its memory and work never count.
class ServerProcess {
public:
    bool start(const QString& log) {
        m_process.setStandardErrorFile(log);
        m_process.start(flood::selfPath(), {QStringLiteral("--serve")});
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < kLoadTimeoutMs)
            if (!m_process.waitForReadyRead(1000) && m_process.state() == QProcess::NotRunning)
                return false;
        const QByteArray ready = m_process.readLine().trimmed();
        if (!ready.startsWith("ready ")) return false;
        port = ready.split(' ').value(1).toInt();
        return port > 0;
    }
    ~ServerProcess() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) m_process.kill();
        m_process.waitForFinished(3000);
    }

    int port = 0;

private:
    QProcess m_process;
};

// Runs the loop until `done` holds and the loop has gone quiet; false when
// the cap passed first.
bool settle(const std::function<bool()>& done, int capMs = kStepCapMs) {
    QEventLoop loop;
    int wakes = 0;
    int quietTicks = 0;
    bool reached = false;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] { ++wakes; });
    QTimer tick;
    tick.setInterval(kQuietTickMs);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        quietTicks = wakes <= 2 && done() ? quietTicks + 1 : 0;
        wakes = 0;
        if (quietTicks >= kQuietTicks) {
            reached = true;
            loop.quit();
        } else if (clock.elapsed() > capMs) {
            loop.quit();
        }
    });
    tick.start();
    loop.exec();
    return reached;
}

// The bytes the heap hands out now, in MiB: unlike the resident size it
// does not depend on how freed memory lies in the heap's pages.
double heapInUseMiB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

MainShellView* shellOf(AppController& app) {
    QWidget* window = app.mainWindow();
    return window ? window->findChild<MainShellView*>() : nullptr;
}

ChatListView* chatListOf(AppController& app) {
    QWidget* window = app.mainWindow();
    return window ? window->findChild<ChatListView*>() : nullptr;
}

int messageRows(AppController& app) {
    QWidget* window = app.mainWindow();
    const auto* view =
        window ? window->findChild<QAbstractItemView*>(QStringLiteral("messageList")) : nullptr;
    return view && view->model() ? view->model()->rowCount() : 0;
}

// The first chats of the list, which every round opens.
QList<qint64> chatsToOpen(AppController& app) {
    QList<qint64> ids;
    const ChatListView* list = chatListOf(app);
    if (!list) return ids;
    const SessionSectionModel* rows = list->rows();
    for (int row = 0; row < rows->rowCount() && ids.size() < kChatsPerRound; ++row)
        if (const SessionRow* session = rows->sessionRowAt(row)) ids.append(session->session.id);
    return ids;
}

class Rounds {
public:
    Rounds(AppController& app, QList<qint64> chats)
        : m_app(app)
        , m_chats(std::move(chats)) {}

    // One round; false when a step could not be taken at all.
    bool run() {
        for (qint64 chat : m_chats)
            if (!openChat(chat)) return false;
        for (const SidebarView::TabItem& item : SidebarView::tabItems())
            if (item.tab != Navigation::Tab::chat && !pressTab(item.tab)) return false;
        return pressTab(Navigation::Tab::chat);
    }

    int unsettledSteps = 0;

private:
    bool openChat(qint64 chat) {
        ChatListView* list = chatListOf(m_app);
        const int row = list ? list->rows()->rowOfChat(chat) : -1;
        if (row < 0) return false;
        list->activate(row);
        ConversationStore* conversation = m_app.appState().conversation();
        count(settle([&] {
            return conversation->selectedSessionIDValue() == chat && messageRows(m_app) > 0;
        }));
        return true;
    }

    bool pressTab(Navigation::Tab tab) {
        MainShellView* shell = shellOf(m_app);
        SidebarButton* button = shell ? shell->sidebar()->tabButton(tab) : nullptr;
        if (!button) return false;
        button->click();
        Navigation* navigation = m_app.appState().navigation();
        count(settle([&] { return navigation->selectedTab() == tab; }));
        return true;
    }

    void count(bool settled) {
        if (!settled) ++unsettledSteps;
    }

    AppController& m_app;
    QList<qint64> m_chats;
};

void writeCensus(const QString& path, const QMap<QByteArray, int>& counts) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        file.write(QByteArray::number(it.value()) + ' ' + it.key() + '\n');
}

} // namespace

int windowMain(int argc, char* argv[]) {
    const int rounds = std::max(1, QByteArray(argv[2]).toInt());
    const QString profile = QString::fromLocal8Bit(argv[3]);
    const QString resultPath = QString::fromLocal8Bit(argv[4]);
    QList<int> checkpoints;
    for (const QByteArray& at : QByteArray(argv[5]).split(','))
        if (const int round = at.toInt(); round > 0 && round <= rounds) checkpoints.append(round);
    census::start();

    flood::PrivateBus bus;
    if (!flood::prepareWindowProcess(profile, bus)) return 3;
    QApplication app(argc, argv);
    flood::setUpApplication();

    ServerProcess server;
    if (!server.start(profile + QStringLiteral("/server.log"))) return 4;
    const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(server.port));
    SecretStore::useFile(profile + QStringLiteral("/config/secrets.json"));
    flood::signIn(base);
    // As the demo's start script does: pictures come from the same server.
    UserDefaults::setValue(QStringLiteral("kivo.resTarget"), base.toString());
    AppController::setFileLogPath(profile + QStringLiteral("/debug.log"));
    Theme::apply(app);

    auto controller = std::make_unique<AppController>();
    controller->didFinishLaunching();
    QList<qint64> chats;
    settle(
        [&] {
            chats = chatsToOpen(*controller);
            return chats.size() == kChatsPerRound;
        },
        kLoadTimeoutMs);
    if (chats.size() < kChatsPerRound) return 5;

    QFile out(resultPath);
    if (!out.open(QIODevice::WriteOnly)) return 7;
    auto put = [&](const QByteArray& key, double value) {
        out.write(key + '=' + QByteArray::number(value, 'f', 3) + '\n');
        out.flush();
    };
    const bool writeClasses = qEnvironmentVariableIsSet("KIVO_LONG_SESSION_CENSUS");
    auto record = [&](int round) {
        flood::trimHeap();
        const QByteArray at = QByteArray::number(round);
        put("rss" + at + "MiB", flood::residentMiB());
        put("heap" + at + "MiB", heapInUseMiB());
        put("objects" + at, double(census::liveObjects()));
        put("widgets" + at, double(QApplication::allWidgets().size()));
        if (writeClasses)
            writeCensus(profile + QStringLiteral("/census-%1.txt").arg(round), census::byClass());
    };

    record(0);
    Rounds driver(*controller, chats);
    QElapsedTimer clock;
    clock.start();
    for (int round = 1; round <= rounds; ++round) {
        if (!driver.run()) return 6;
        if (checkpoints.contains(round)) record(round);
    }
    put("workMs", double(clock.elapsed()));
    put("unsettledSteps", driver.unsettledSteps);
    out.close();
    UserDefaults::sync();
    // Tearing the program down is not part of the run.
    std::fflush(nullptr);
    ::_exit(0);
}

} // namespace kivo::longsession
