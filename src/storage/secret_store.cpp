/*
 * Keeps secrets in the desktop keyring through QtKeychain, or in a private JSON file when no
 * Secret Service runs, a file is forced or the keyring fails. One mutex-guarded State holds the
 * chosen backend and an in-memory cache of every key read or written. Each public call decides the
 * backend first, serves from the cache, reads the keyring only for uncached keys and writes
 * changes through. Keyring writes are queued to the main thread and not awaited, so the cache
 * holds a new value before the keyring does.
 */
#include "storage/secret_store.h"

#include "json/json_text.h"
#include "util/log.h"
#include "settings/user_defaults.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace kivo {

namespace {

const QString kService = QStringLiteral("KivoIM");
const QString kSecretServiceName = QStringLiteral("org.freedesktop.secrets");
// A read still unanswered after 10 s counts as a failure and moves the store to the file.
constexpr int kKeyringReadTimeoutMs = 10000;

// Undecided until the first call needs a backend; Keyring can still turn into File, and File stays
// until useFile resets it.
enum class Backend { Undecided, Keyring, File };

struct State {
    // Guards every field below; functions named ...Locked expect it held.
    QMutex mutex;
    Backend backend = Backend::Undecided;
    QString forcedPath;
    // A key present here has been read; nullopt means "no such secret".
    QHash<QString, std::optional<QString>> cache;
    QSet<QString> scrubbed; // keys already looked for in the user defaults
    // Set before reading, so the file is read at most once per reset, even when the read fails.
    bool fileLoaded = false;
};

State& state() {
    static State instance;
    return instance;
}

QString defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/KivoIM/secrets.json");
}

QString filePathLocked() {
    return state().forcedPath.isEmpty() ? defaultFilePath() : state().forcedPath;
}

// The service counts as present when it is registered now or can be started on demand.
bool secretServiceRuns() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    if (bus.interface()->isServiceRegistered(kSecretServiceName)) return true;
    const QDBusReply<QStringList> names =
        bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return names.isValid() && names.value().contains(kSecretServiceName);
}

// A missing, unreadable or non-object file reads as no secrets; the next write replaces it.
QJsonObject readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object() : QJsonObject();
}

// Writes the whole set; the file is created with owner-only permissions
// before any secret goes into it.
void writeFileLocked() {
    State& s = state();
    const QString path = filePathLocked();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QJsonObject object;
    // Keys cached as absent are left out, so a removal drops the entry from the file.
    for (auto it = s.cache.cbegin(); it != s.cache.cend(); ++it)
        if (it.value()) object.insert(it.key(), *it.value());
    // QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves
    // the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        logLine(QStringLiteral("[secrets] cannot write the secrets file: ") + file.errorString());
        return;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    if (!file.commit())
        logLine(QStringLiteral("[secrets] cannot write the secrets file: ") + file.errorString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void loadFileLocked() {
    State& s = state();
    if (s.fileLoaded) return;
    s.fileLoaded = true;
    const QJsonObject object = readFile(filePathLocked());
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString() && !s.cache.contains(it.key()))
            s.cache.insert(it.key(), it.value().toString());
}

void decideBackendLocked() {
    State& s = state();
    if (s.backend != Backend::Undecided) return;
    // A forced path skips the D-Bus probe altogether.
    if (!s.forcedPath.isEmpty() || !secretServiceRuns()) {
        s.backend = Backend::File;
        loadFileLocked();
    } else {
        s.backend = Backend::Keyring;
    }
}

// The keyring failed: keep what is known in memory and go on with the file.
void fallBackToFileLocked(const QString& reason) {
    State& s = state();
    // Already on the file: later failures log nothing more.
    if (s.backend == Backend::File) return;
    logLine(
        QStringLiteral("[secrets] keyring unavailable (%1), using the private file").arg(reason));
    s.backend = Backend::File;
    loadFileLocked();
    // The write keeps in the file what was known only in memory while the keyring was in use.
    writeFileLocked();
}

// Runs on the main thread: the keyring's jobs need its event loop.
template <class Fn> void onMainThread(Fn fn) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application, or on the main thread already, fn runs inline; otherwise the calling
    // thread waits until the main thread has run it.
    if (!app || QThread::currentThread() == app->thread())
        fn();
    else
        QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

std::optional<QString> readKeyring(const QString& key, bool& failed) {
    std::optional<QString> result;
    onMainThread([&] {
        auto* job = new QKeychain::ReadPasswordJob(kService);
        job->setAutoDelete(true);
        job->setKey(key);
        QEventLoop loop;
        bool done = false;
        // done is set by the handler, so a job that finishes during start() skips the loop. The
        // loop is the connection's context, so a late signal after a timeout finds no handler.
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* finished) {
            // A missing entry leaves the result empty without counting as a failure.
            done = true;
            if (finished->error() == QKeychain::NoError)
                result = static_cast<QKeychain::ReadPasswordJob*>(finished)->textData();
            else if (finished->error() != QKeychain::EntryNotFound)
                failed = true;
            loop.quit();
        });
        QTimer::singleShot(kKeyringReadTimeoutMs, &loop, &QEventLoop::quit);
        job->start();
        // Other events keep being processed while waiting; user input is held back.
        if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!done) failed = true;
    });
    return result;
}

void writeKeyring(const QString& key, const std::optional<QString>& value) {
    // Without an application no job can run, so the store moves to the file. Callers hold the
    // mutex here.
    if (!QCoreApplication::instance()) {
        fallBackToFileLocked(QStringLiteral("no event loop"));
        return;
    }
    // Queued and not awaited: the caller returns at once, and a failure shows only in the finished
    // handler. key and value are captured by copy because the lambda runs after the caller has
    // returned.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [key, value] {
            QKeychain::Job* job = nullptr;
            if (value) {
                auto* write = new QKeychain::WritePasswordJob(kService);
                write->setTextData(*value);
                job = write;
            } else {
                job = new QKeychain::DeletePasswordJob(kService);
            }
            job->setAutoDelete(true);
            job->setKey(key);
            // Deleting a key that is not there counts as success.
            QObject::connect(job, &QKeychain::Job::finished, [](QKeychain::Job* finished) {
                if (finished->error() == QKeychain::NoError ||
                    finished->error() == QKeychain::EntryNotFound)
                    return;
                // The handler runs on the main thread outside any locked call, so it takes the
                // mutex itself.
                QMutexLocker lock(&state().mutex);
                fallBackToFileLocked(finished->errorString());
            });
            job->start();
        },
        Qt::QueuedConnection);
}

// A secret that an earlier build kept in the user defaults moves here (once
// per key and run); a newer value of ours wins, and the plain copy goes.
void scrubDefaultsLocked(const QString& key) {
    State& s = state();
    if (s.scrubbed.contains(key)) return;
    s.scrubbed.insert(key);
    if (!UserDefaults::contains(key)) return;
    // A list or dictionary (the cookie jar) moves as its JSON text.
    const QJsonValue stored = UserDefaults::json(key);
    const QString old = stored.isArray() || stored.isObject() ? QString::fromUtf8(writeJson(stored))
                                                              : UserDefaults::stringValue(key);
    UserDefaults::remove(key);
    // value() returns nullopt both for an absent key and for a key cached as absent; only a cached
    // string keeps the old copy out.
    if (s.cache.value(key)) return;
    s.cache.insert(key, old);
    if (s.backend == Backend::File)
        writeFileLocked();
    else
        writeKeyring(key, old);
}

} // namespace

std::optional<QString> SecretStore::value(const QString& key) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    decideBackendLocked();
    // A key cached as absent is answered without asking the keyring again.
    if (!s.cache.contains(key)) {
        if (s.backend == Backend::Keyring) {
            bool failed = false;
            // The main thread may need this mutex, as the write handler's fallback does; holding
            // it while waiting on the main thread could deadlock.
            lock.unlock();
            const std::optional<QString> read = readKeyring(key, failed);
            lock.relock();
            if (failed) {
                fallBackToFileLocked(QStringLiteral("read failed"));
            } else if (!s.cache.contains(key)) {
                s.cache.insert(key, read);
            }
        }
        // Covers the file backend and a failed read: a key still unknown is cached as absent.
        if (!s.cache.contains(key)) s.cache.insert(key, std::nullopt);
    }
    // Runs after the lookup, so a value already stored wins over the old user-defaults copy.
    scrubDefaultsLocked(key);
    return s.cache.value(key);
}

void SecretStore::setValue(const QString& key, const QString& value) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    decideBackendLocked();
    if (!s.scrubbed.contains(key)) {
        s.scrubbed.insert(key);
        if (UserDefaults::contains(key)) UserDefaults::remove(key);
    }
    // Cookies are saved after every answer: unchanged values write nothing.
    if (s.cache.contains(key) && s.cache.value(key) == value) return;
    s.cache.insert(key, value);
    if (s.backend == Backend::File)
        writeFileLocked();
    else
        writeKeyring(key, value);
}

void SecretStore::remove(const QString& key) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    decideBackendLocked();
    if (!s.scrubbed.contains(key)) {
        s.scrubbed.insert(key);
        if (UserDefaults::contains(key)) UserDefaults::remove(key);
    }
    // A key already known to be absent has nothing to delete.
    if (s.cache.contains(key) && !s.cache.value(key)) return;
    s.cache.insert(key, std::nullopt);
    if (s.backend == Backend::File)
        writeFileLocked();
    else
        writeKeyring(key, std::nullopt);
}

// The next call decides the backend again and rereads the file from the new path; keyring writes
// already queued still run.
void SecretStore::useFile(const QString& path) {
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.forcedPath = path;
    s.backend = Backend::Undecided;
    s.cache.clear();
    s.scrubbed.clear();
    s.fileLoaded = false;
}

// Does not decide the backend: it returns the file path even while the keyring is in use.
QString SecretStore::fallbackFilePath() {
    QMutexLocker lock(&state().mutex);
    return filePathLocked();
}

bool SecretStore::usesFile() {
    QMutexLocker lock(&state().mutex);
    // May probe D-Bus and load the file if no backend has been chosen yet.
    decideBackendLocked();
    return state().backend == Backend::File;
}

} // namespace kivo
