/*
 * Resolves a program's page paths into page URLs off the GUI thread, and keeps the page's load
 * deadline and its recent-input window. The engine-side subclass supplies load and stopLoading,
 * and reports each load's start and end to arm and stop the timer.
 */
#include "services/mini_programs/mini_page.h"

#include "services/mini_programs/mini_package_manager.h"

#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace kivo {

MiniPage::MiniPage(QString appId, QString packageRoot, QObject* parent)
    : QObject(parent)
    , m_appId(std::move(appId))
    , m_packageRoot(std::move(packageRoot))
    , m_host(MiniPackageManager::pageHost(m_appId)) {
    m_loadTimer.setSingleShot(true);
    m_loadTimer.setInterval(kDefaultLoadTimeout);
    // The load is stopped before the timeout is reported, so listeners never see a page that is
    // still loading.
    connect(&m_loadTimer, &QTimer::timeout, this, [this] {
        stopLoading();
        Q_EMIT loadTimedOut();
    });
}

MiniPage::~MiniPage() = default;

QCoro::Task<std::optional<QUrl>> MiniPage::resolvePage(QString pagePath) {
    // The coroutine resumes after the file search, by which time the page may already be deleted;
    // the guard is checked before members are used again.
    QPointer<MiniPage> self(this);
    // The root is copied for the pool thread rather than read from the member there.
    const QString root = m_packageRoot;
    // Named first: GCC 12 destroys the temporaries of a co_await
    // full-expression twice.
    QFuture<std::optional<QString>> resolving = QtConcurrent::run(
        [root, pagePath] { return MiniPackageManager::resolvePageFile(root, pagePath); });
    const std::optional<QString> file = co_await resolving;
    if (!self || !file) co_return std::nullopt;
    const QUrl url = MiniPackageManager::pageURL(m_appId, *file, m_packageRoot, pagePath);
    if (!url.isValid()) co_return std::nullopt;
    co_return url;
}

QCoro::Task<bool> MiniPage::loadPage(QString pagePath) {
    QPointer<MiniPage> self(this);
    QCoro::Task<std::optional<QUrl>> resolving = resolvePage(std::move(pagePath));
    const std::optional<QUrl> url = co_await std::move(resolving);
    if (!self || !url) co_return false;
    load(*url);
    co_return true;
}

void MiniPage::setLoadTimeout(std::chrono::milliseconds limit) {
    m_loadTimer.setInterval(limit);
}

void MiniPage::noteLoadStarted() {
    m_loadTimer.start();
}

void MiniPage::noteLoadFinished() {
    m_loadTimer.stop();
}

void MiniPage::noteUserInput() {
    m_lastInput.start();
}

bool MiniPage::userActedRecently() const {
    // Invalid until the first noteUserInput, so a page the user never touched never counts as
    // recent; otherwise true for 1500 ms after the last input.
    return m_lastInput.isValid() && m_lastInput.elapsed() <= kUserInputWindowMs;
}

} // namespace kivo
