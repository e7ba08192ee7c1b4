// The HTTP client against a server that sends faster than the client's
// thread reads: the server runs on a thread of its own and writes an endless
// body while the client's thread is busy. The client must stop the body near
// its cap, so the server can only send what the socket buffers hold on top.
#include "network/api_client.h"
#include "network/cookie_store.h"
#include "settings/user_defaults.h"
#include "support/task_runner.h"
#include "support/test_env.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace kivo;
using namespace std::chrono_literals;
using kivo::test::runTask;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// One connection on 127.0.0.1, served on its own thread: after the request's
// head, an endless body of JSON text, written as fast as the socket takes it.
// The writing starts when the test says so, and pauses (stalled) once the
// socket has taken nothing for a while: the client has stopped reading.
class FloodServer {
public:
    FloodServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~FloodServer() {
        m_quit = true;
        go();
        if (m_thread.joinable()) m_thread.join();
        ::close(m_listener);
    }

    quint16 port() const { return m_port; }
    qint64 sent() const { return m_sent; }
    bool headSent() const { return m_headSent; }
    void go() {
        std::lock_guard lock(m_mutex);
        m_go = true;
        m_changed.notify_all();
    }
    // Blocks this thread (no events handled) until the server has sent
    // `bytes`, or stalled, or ended.
    void waitUntilSentOrStalled(qint64 bytes) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 30s, [&] { return m_sent >= bytes || m_stalled || m_ended; });
    }

private:
    void notify() {
        std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }

    bool waitFor(int fd, short events, int timeoutMs) {
        pollfd entry{fd, events, 0};
        return ::poll(&entry, 1, timeoutMs) > 0 && (entry.revents & events);
    }

    void serve() {
        int client = -1;
        while (!m_quit && client < 0)
            if (waitFor(m_listener, POLLIN, 100)) client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0) return;
        QByteArray request;
        char buffer[4096];
        while (!m_quit && !request.contains("\r\n\r\n")) {
            if (!waitFor(client, POLLIN, 100)) continue;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            request.append(buffer, got);
        }
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                "Connection: close\r\n\r\n{\"data\":\"";
        ::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
        m_headSent = true;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_go; });
        }
        const QByteArray chunk(64 * 1024, 'x');
        while (!m_quit) {
            // A socket that takes nothing for this long has a reader that
            // stopped reading.
            if (!waitFor(client, POLLOUT, 300)) {
                if (!m_stalled) {
                    m_stalled = true;
                    notify();
                }
                continue;
            }
            const ssize_t put = ::send(client, chunk.constData(), size_t(chunk.size()),
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (put <= 0) break;
            m_sent += put;
            notify();
        }
        m_ended = true;
        notify();
        ::close(client);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_go = false;
    std::atomic<bool> m_quit{false};
    std::atomic<bool> m_headSent{false};
    std::atomic<bool> m_stalled{false};
    std::atomic<bool> m_ended{false};
    std::atomic<qint64> m_sent{0};
};

} // namespace

class TestAPIClientFlood : public QObject {
    Q_OBJECT

    kivo::test::TestEnvironment m_env;

private Q_SLOTS:
    void init() {
        m_env.resetDefaults();
        CookieStore::shared().clear();
    }

    // The client's thread is held while the server writes: what the reply
    // may take in meanwhile is bounded, so the server soon finds the socket
    // full. Unbounded, the network thread would take in every byte.
    void aFastServerIsStoppedNearTheCap() {
        FloodServer server;
        QVERIFY(server.port() != 0);
        UserDefaults::setValue(QStringLiteral("kivo.apiTarget"),
                               QStringLiteral("http://127.0.0.1:%1").arg(server.port()));
        APIClient client;
        const qint64 cap = 1 * kMiB;
        client.setReadLimit(AnswerKind::apiAnswer, {cap, 1min});
        kivo::test::TaskOutcome<AnyJSON> outcome;
        auto body = [&]() -> QCoro::Task<> {
            try {
                outcome.value =
                    co_await client.get<AnyJSON>(QStringLiteral("/flood"), {}, PathSuffix::none);
            } catch (...) {
                outcome.error = std::current_exception();
            }
            outcome.finished = true;
        };
        auto running = body();
        QTRY_VERIFY_WITH_TIMEOUT(server.headSent(), 10000);

        // What a server can push past the cap while nobody reads: the
        // socket buffers of both ends, at most a few tens of MiB.
        const qint64 flood = 256 * kMiB;
        server.go();
        server.waitUntilSentOrStalled(flood);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.finished, 20000);

        const auto error = outcome.errorAs<APIError>();
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("服务器返回的内容超过 1 MiB"));
        QVERIFY2(server.sent() < flood / 4, qPrintable(QString::number(server.sent() / kMiB)));
    }
};

QTEST_GUILESS_MAIN(TestAPIClientFlood)
#include "test_api_client_flood.moc"
