/*
 * Runs the mini-program tab. reload() fills m_items with the programs on offer. open() installs a
 * package and publishes a MiniRuntimeLaunch in m_runtime. The window then builds the run with
 * makeRuntime() and reads its title with windowTitle(). Both coroutines hold a QPointer to the
 * store and return after their await if it was destroyed. m_openingId lets only one open() run at
 * a time, m_reloads counts overlapping reloads for the loading flag, and the recent list is
 * re-read from the device at construction, on reload, after a successful open and on
 * closeRuntime().
 */
#include "services/store/mini_programs_store.h"

#include "network/api/api_mini_packages.h"
#include "services/mini_programs/mini_page.h"
#include "services/mini_programs/mini_runtime.h"
#include "storage/mini_program_recent_store.h"
#include "util/api_error.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace kivo {

MiniProgramsStore::MiniProgramsStore(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    // Both list models are parented to the store, so Qt deletes them with it; the recent list is
    // filled at once so the tab shows it before any network load.
    m_items = new MiniProgramListModel(this);
    m_recent = new MiniProgramListModel(this);
    refreshRecent();
}

MiniProgramsStore::~MiniProgramsStore() = default;

void MiniProgramsStore::setLoading(bool loading) {
    if (m_loading == loading) return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void MiniProgramsStore::setOpeningId(std::optional<QString> id) {
    if (m_openingId == id) return;
    m_openingId = std::move(id);
    Q_EMIT openingIdChanged();
}

void MiniProgramsStore::refreshRecent() {
    m_recent->update(MiniProgramRecentStore::recent(kRecentShown));
}

QCoro::Task<> MiniProgramsStore::reload() {
    const QPointer<MiniProgramsStore> self(this);
    // Loads may overlap (the header's button while one runs): the flag
    // stays up until the last one ends.
    ++m_reloads;
    setLoading(true);
    refreshRecent();
    std::optional<QList<MiniProgramItem>> list;
    QString failure;
    try {
        // Named first: GCC 12 destroys the temporaries of a co_await
        // full-expression twice.
        QCoro::Task<QList<MiniProgramItem>> loading = APIService::miniList();
        list = co_await std::move(loading);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // If the store was destroyed during the await, nothing more is touched, including m_reloads.
    if (!self) co_return;
    if (list)
        m_items->update(*list);
    else
        Q_EMIT errorOccurred(QStringLiteral("小程序列表加载失败：") + failure);
    // Example: two reloads start and the count goes to 2; the first to finish brings it to 1 and
    // the flag stays up; the second brings it to 0 and clears it.
    if (--m_reloads == 0) setLoading(false);
}

QCoro::Task<> MiniProgramsStore::open(MiniProgramItem item) {
    // The check comes before setOpeningId, so a second tap while one install runs returns at once
    // and the first program's id stays shown.
    if (m_openingId) co_return;
    const QPointer<MiniProgramsStore> self(this);
    setOpeningId(item.appId);
    std::optional<QString> root;
    QString failure;
    try {
        QCoro::Task<QString> installing =
            MiniPackageManager::ensureInstalled(item, m_options.limits);
        root = co_await std::move(installing);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (root) {
        MiniProgramRecentStore::record(item);
        refreshRecent();
        m_runtime = MiniRuntimeLaunch{item, *root, std::nullopt};
        Q_EMIT runtimeChanged();
    } else {
        Q_EMIT errorOccurred(failure);
    }
    // Cleared after both success and failure, which frees open() for the next tap.
    setOpeningId(std::nullopt);
}

void MiniProgramsStore::closeRuntime() {
    dismissRuntime();
    refreshRecent();
}

void MiniProgramsStore::dismissRuntime() {
    if (!m_runtime) return;
    m_runtime.reset();
    Q_EMIT runtimeChanged();
}

MiniCurrentUser MiniProgramsStore::currentUser() const {
    // An environment without a currentUser callback gives a default-constructed user.
    return m_options.runtime.currentUser ? m_options.runtime.currentUser() : MiniCurrentUser();
}

void MiniProgramsStore::signOut() {
    dismissRuntime();
    m_items->update({});
}

std::unique_ptr<MiniRuntime> MiniProgramsStore::makeRuntime(const MiniRuntimeLaunch& launch,
                                                            std::unique_ptr<MiniPage> page,
                                                            MiniBridgeHost& host) const {
    return std::make_unique<MiniRuntime>(launch, std::move(page), m_options.runtime, host);
}

QCoro::Task<QString> MiniProgramsStore::windowTitle(MiniRuntimeLaunch launch) {
    const QString root = launch.packageRoot;
    const QString name = launch.app.name;
    // The lambda captures copies of the two strings; the package read runs on Qt's global thread
    // pool and the coroutine resumes with its result.
    QFuture<QString> reading =
        QtConcurrent::run([root, name] { return MiniPackageManager::windowTitle(root, name); });
    co_return co_await reading;
}

} // namespace kivo
