#include "services/store/app_state.h"

#include "services/calls/call_controller.h"

#include "network/api_client.h"
#include "services/store/lists/friend_list_model.h"
#include "services/store/lists/group_list_model.h"
#include "services/store/lists/message_list_model.h"
#include "services/store/lists/session_list_model.h"
#include "util/log.h"

#include <QJsonValue>
#include <QMetaObject>

namespace kivo {

AppState::AppState(QObject* parent)
    : AppState(AppStateOptions{}, parent) {
}

AppState::AppState(AppStateOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    m_sessions = new SessionListModel(this);
    m_messages = new MessageListModel(this);
    m_friends = new FriendListModel(this);
    m_groups = new GroupListModel(this);
    m_moments = new MomentListModel(this);
    m_channels = new ChannelVideoListModel(this);

    m_cacheWriteTimer.setSingleShot(true);
    m_cacheWriteTimer.setInterval(m_options.timings.sessionCacheWriteDelay);
    QObject::connect(&m_cacheWriteTimer, &QTimer::timeout, this,
                     [this] { writeSessionCache(m_cacheOwner); });

    m_toastTimer.setSingleShot(true);
    QObject::connect(&m_toastTimer, &QTimer::timeout, this, [this] {
        if (!m_toastMessage) return;
        m_toastMessage.reset();
        Q_EMIT toastMessageChanged();
    });

    m_im = new IMSocketClient(m_options.imTimings, this);
    m_im->setDelegate(this);
    // The call controller sends through the IM client; the desktop installs
    // its media engine once the application can make one.
    m_calls = new CallController(m_im, nullptr, {}, this);

    if (m_options.installAuthExpiredHandler) {
        QPointer<AppState> self(this);
        APIClient::shared().onAuthExpired = [self] {
            if (!self) return;
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self) self->handleLogout(false);
                },
                Qt::QueuedConnection);
        };
    }

    if (m_options.startBootstrap) {
        QMetaObject::invokeMethod(
            this, [this] { [[maybe_unused]] auto task = bootstrap(); }, Qt::QueuedConnection);
    }
}

AppState::~AppState() {
    flushSessionCache();
    if (m_options.installAuthExpiredHandler) APIClient::shared().onAuthExpired = nullptr;
    // The connection must not call back into a half-destroyed store.
    m_im->setDelegate(nullptr, nullptr);
}

QDateTime AppState::now() const {
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTimeUtc();
}

std::optional<ChatSession> AppState::selectedSession() const {
    if (!m_selectedSessionID) return std::nullopt;
    return m_sessions->find(*m_selectedSessionID);
}

// --- Published setters --------------------------------------------------------

void AppState::setErrorMessage(const QString& text) {
    assign(m_errorMessage, text.isEmpty() ? std::nullopt : std::optional<QString>(text),
           &AppState::errorMessageChanged);
}

void AppState::clearErrorMessage() {
    assign(m_errorMessage, std::optional<QString>(), &AppState::errorMessageChanged);
}

void AppState::setSelectedTab(Tab tab) {
    assign(m_selectedTab, tab, &AppState::selectedTabChanged);
}

void AppState::setPendingQuote(const std::optional<QuotePayload>& quote) {
    assign(m_pendingQuote, quote, &AppState::pendingQuoteChanged);
}

void AppState::setPendingAtUids(const QList<qint64>& uids) {
    assign(m_pendingAtUids, uids, &AppState::pendingAtUidsChanged);
}

void AppState::setReeditDraft(const QString& text) {
    assign(m_reeditDraft, text.isEmpty() ? std::nullopt : std::optional<QString>(text),
           &AppState::reeditDraftChanged);
}

void AppState::setBurnAfterReadEnabled(bool on) {
    assign(m_burnAfterReadEnabled, on, &AppState::burnAfterReadEnabledChanged);
}

void AppState::setMultiSelectMode(bool on) {
    assign(m_multiSelectMode, on, &AppState::multiSelectModeChanged);
}

void AppState::setSelectedMessageMids(const QSet<qint64>& mids) {
    assign(m_selectedMessageMids, mids, &AppState::selectedMessageMidsChanged);
}

void AppState::setBootstrapping(bool on) {
    assign(m_isBootstrapping, on, &AppState::isBootstrappingChanged);
}

void AppState::setLoggedIn(bool on) {
    assign(m_isLoggedIn, on, &AppState::isLoggedInChanged);
}

void AppState::setCurrentUser(std::optional<User> user) {
    assign(m_currentUser, std::move(user), &AppState::currentUserChanged);
}

void AppState::setLoginBusy(bool on) {
    assign(m_loginBusy, on, &AppState::loginBusyChanged);
}

void AppState::setLoadingMessages(bool on) {
    assign(m_isLoadingMessages, on, &AppState::isLoadingMessagesChanged);
}

void AppState::setHasMoreHistory(bool on) {
    assign(m_hasMoreHistory, on, &AppState::hasMoreHistoryChanged);
}

void AppState::setSelectedSessionID(std::optional<qint64> id) {
    assign(m_selectedSessionID, id, &AppState::selectedSessionIDChanged);
}

void AppState::setAppLocked(bool on) {
    assign(m_isAppLocked, on, &AppState::isAppLockedChanged);
}

void AppState::setUnlockRequestPending(bool on) {
    assign(m_unlockRequestPending, on, &AppState::unlockRequestPendingChanged);
}

void AppState::setUnlockRequestBusy(bool on) {
    assign(m_unlockRequestBusy, on, &AppState::unlockRequestBusyChanged);
}

void AppState::setWsConnected(bool on) {
    assign(m_wsConnected, on, &AppState::wsConnectedChanged);
}

void AppState::setUpdateAvailable(std::optional<AppUpdateCheckResult> result) {
    assign(m_updateAvailable, std::move(result), &AppState::updateAvailableChanged);
}

void AppState::setUserSettings(const UserSettings& settings) {
    assign(m_userSettings, settings, &AppState::userSettingsChanged);
}

void AppState::setEnterToSend(bool on) {
    assign(m_enterToSend, on, &AppState::enterToSendChanged);
}

// --- Tolerant integers ----------------------------------------------------------

std::optional<qint64> AppState::intValue(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || number >= 9.2233720368547758e18 ||
            number < -9.2233720368547758e18)
            return std::nullopt;
        return static_cast<qint64>(number); // the fraction is dropped
    }
    if (value.isString()) {
        const QString text = value.toString();
        int start = 0;
        if (text.startsWith(u'+') || text.startsWith(u'-')) start = 1;
        if (text.size() <= start) return std::nullopt;
        for (int i = start; i < text.size(); ++i)
            if (text.at(i) < u'0' || text.at(i) > u'9') return std::nullopt;
        bool ok = false;
        const qint64 number = QStringView(text).mid(text.startsWith(u'+') ? 1 : 0).toLongLong(&ok);
        if (!ok) return std::nullopt;
        return number;
    }
    return std::nullopt;
}

// --- Notification clicks --------------------------------------------------------

void AppState::openSessionFromNotify(const QVariant& chatlinkid) {
    if (!chatlinkid.isValid() || chatlinkid.isNull()) return;
    const std::optional<qint64> id = intValue(QJsonValue(chatlinkid.toString()));
    if (!id) return;
    setSelectedTab(Tab::chat);
    if (const auto row = m_sessions->find(*id)) {
        selectSession(*row);
        return;
    }
    auto reloadThenOpen = [](QPointer<AppState> self, qint64 chatId) -> QCoro::Task<> {
        co_await self->refreshSessions(true);
        if (!self) co_return;
        if (const auto row = self->m_sessions->find(chatId)) self->selectSession(*row);
    };
    [[maybe_unused]] auto task = reloadThenOpen(QPointer<AppState>(this), *id);
}

} // namespace kivo
