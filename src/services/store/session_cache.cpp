/*
 * Keeps the chat list on disk as one JSON file. write and remove queue jobs on a single-thread
 * pool; load reads there and returns prepared list contents only when the stored owner matches.
 * The path lives in a mutex-guarded static, so useFile can redirect it after draining the queue.
 * write and remove drop a list left in the preferences; load instead moves such a list into the
 * file when no file exists yet.
 */
#include "services/store/session_cache.h"

#include "json/json_text.h"
#include "settings/user_defaults.h"
#include "storage/app_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace kivo::SessionCache {

namespace {

// Read and write for the owner only. The folder also gets the owner's execute bit, without which
// it cannot be entered.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString listKey() {
    return QString::fromLatin1(ChatSession::kCacheKey);
}

QString ownerKey() {
    return listKey() + QStringLiteral(".owner");
}

struct Place {
    QMutex mutex;
    QString path;
};

Place& place() {
    static Place instance;
    return instance;
}

// One thread, so that jobs run in the order they were asked for.
QThreadPool& worker() {
    // Created on first use and never deleted. With one thread, a write asked for before a load is
    // on disk when the load reads.
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

// An empty path, at start or after useFile with an empty string, is replaced by the default under
// the app cache root and kept.
QString currentPath() {
    QMutexLocker lock(&place().mutex);
    if (place().path.isEmpty())
        place().path = AppCache::root() + QStringLiteral("/Cache/sessions.json");
    return place().path;
}

const ChatSession& sessionOf(const ChatSession& session) {
    return session;
}
const ChatSession& sessionOf(const SessionListModel::RowPtr& row) {
    return row->session;
}

template <typename Sessions>
void writeFile(const QString& path, const Sessions& sessions, std::optional<qint64> owner) {
    QJsonArray array;
    for (const auto& session : sessions)
        array.append(sessionOf(session).cacheDict());
    QJsonObject object{{listKey(), array}};
    if (owner) object.insert(ownerKey(), double(*owner));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);
    QSaveFile file(path);
    // If the file cannot be opened, nothing is written and the old file stays. A short write
    // cancels the save, so the old file stays whole; only commit replaces it.
    if (!file.open(QIODevice::WriteOnly)) return;
    file.setPermissions(kOwnerOnly);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

// A non-array list gives none. A row that is an object but does not parse as a session is skipped,
// whereas a non-object row rejects the whole list. A non-number owner reads as no owner.
std::optional<Saved> savedOf(const QJsonValue& list, const QJsonValue& owner) {
    if (!list.isArray()) return std::nullopt;
    Saved saved;
    if (owner.isDouble()) saved.owner = qint64(owner.toDouble());
    const QJsonArray array = list.toArray();
    saved.sessions.reserve(array.size());
    for (const QJsonValue& value : array) {
        // A list with a row that is not an object is not ours: none of it.
        if (!value.isObject()) return std::nullopt;
        if (auto session = ChatSession::from(value.toObject()))
            saved.sessions.append(std::move(*session));
    }
    return saved;
}

std::optional<Saved> readFile(const QString& path) {
    QFile file(path);
    // A file over the limit is refused before reading, and the read itself stops at the limit.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return std::nullopt;
    const auto parsed = parseJsonText(file.read(kMaxFileBytes));
    if (!parsed || !parsed->isObject()) return std::nullopt;
    const QJsonObject object = parsed->toObject();
    return savedOf(object.value(listKey()), object.value(ownerKey()));
}

// A list an earlier version kept in the preferences moves to the file.
std::optional<Saved> takeFromPreferences(const QString& path) {
    // The keys are removed before parsing, so a list that cannot be parsed is dropped rather than
    // tried again next time. A parsed list is written to the file at once, on the worker thread
    // this runs on.
    if (!UserDefaults::contains(listKey())) return std::nullopt;
    const QString text = UserDefaults::stringValue(listKey());
    const QJsonValue owner = UserDefaults::json(ownerKey());
    UserDefaults::remove(listKey());
    UserDefaults::remove(ownerKey());
    const auto parsed = parseJsonText(text.toUtf8());
    if (!parsed) return std::nullopt;
    auto saved = savedOf(*parsed, owner);
    if (saved) writeFile(path, saved->sessions, saved->owner);
    return saved;
}

std::optional<Saved> readOnWorker(const QString& path) {
    // An existing file wins; the preferences are consulted only when there is none.
    if (QFileInfo::exists(path)) return readFile(path);
    return takeFromPreferences(path);
}

} // namespace

QString filePath() {
    return currentPath();
}

// Drains the queue first, so jobs that captured the old path finish before the switch.
void useFile(const QString& path) {
    waitForDone();
    QMutexLocker lock(&place().mutex);
    place().path = path;
}

// The path is captured here, on the calling thread, so a later useFile does not redirect this
// write. The sessions move into the job.
void write(QList<ChatSession> sessions, std::optional<qint64> owner) {
    // What an earlier version kept in the preferences is superseded.
    if (UserDefaults::contains(listKey())) {
        UserDefaults::remove(listKey());
        UserDefaults::remove(ownerKey());
    }
    [[maybe_unused]] auto done =
        QtConcurrent::run(&worker(), [path = currentPath(), sessions = std::move(sessions), owner] {
            writeFile(path, sessions, owner);
        });
}

void write(SessionListModel::Rows rows, std::optional<qint64> owner) {
    if (UserDefaults::contains(listKey())) {
        UserDefaults::remove(listKey());
        UserDefaults::remove(ownerKey());
    }
    [[maybe_unused]] auto done =
        QtConcurrent::run(&worker(), [path = currentPath(), rows = std::move(rows), owner] {
            writeFile(path, rows, owner);
        });
}

// Queued like a write, so it runs after the writes asked for before it and before those asked for
// later.
void remove() {
    if (UserDefaults::contains(listKey())) {
        UserDefaults::remove(listKey());
        UserDefaults::remove(ownerKey());
    }
    [[maybe_unused]] auto done =
        QtConcurrent::run(&worker(), [path = currentPath()] { QFile::remove(path); });
}

// An owner mismatch, including a file with no owner, gives empty contents: a file written for user
// 7 and read by load(8) returns nothing. Rows are built and prepared on the worker, so the main
// thread only receives them.
QCoro::Task<SessionListModel::Contents> load(qint64 owner) {
    // Shared, so that taking the answer from its future copies a pointer.
    using Shared = std::shared_ptr<SessionListModel::Contents>;
    QFuture<Shared> reading = QtConcurrent::run(&worker(), [path = currentPath(), owner] {
        auto contents = std::make_shared<SessionListModel::Contents>();
        std::optional<Saved> saved = readOnWorker(path);
        if (!saved || saved->owner != owner) return contents;
        SessionListModel::Rows rows;
        rows.reserve(size_t(saved->sessions.size()));
        for (ChatSession& session : saved->sessions)
            rows.push_back(
                std::make_shared<const SessionRow>(SessionRow::make(std::move(session))));
        *contents = SessionListModel::prepare(std::move(rows));
        return contents;
    });
    const Shared contents = co_await reading;
    // Moves the contents out of the shared object instead of copying them.
    co_return std::move(*contents);
}

void waitForDone() {
    worker().waitForDone();
}

// Drains the queue first, so it sees the last write. Unlike load, it neither checks the owner nor
// moves a list from the preferences.
std::optional<Saved> readNow() {
    waitForDone();
    return readFile(currentPath());
}

} // namespace kivo::SessionCache
