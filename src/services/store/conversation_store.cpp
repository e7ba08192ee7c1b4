// The conversation's state, the composer's setters, sign-out, and the
// look-ups of the conversation's sheets.

#include "services/store/conversation_store_p.h"

#include "network/api/api_contacts.h"
#include "network/api/api_official_accounts.h"
#include "network/api/api_system.h"
#include "services/store/account_store.h"
#include "services/store/session_store.h"

namespace kivo {

// Private keeps the owner in q so its helpers can emit the store's signals, and copies the options
// and peers it was given.
ConversationStore::Private::Private(ConversationStore* owner, const AppStateOptions& storeOptions,
                                    const Peers& storePeers)
    : q(owner)
    , options(storeOptions)
    , peers(storePeers) {
    // The message model is a QObject child of the store, so it is freed with the store and not by
    // Private.
    m_messages = new MessageListModel(q);
}

// An injected clock in the options, when set, takes the place of the UTC wall clock for every time
// this store stamps.
QDateTime ConversationStore::Private::now() const {
    return options.clock ? options.clock() : QDateTime::currentDateTimeUtc();
}

// Nick, uid, errors and toasts all go through the account peer, which must be set before any of
// them is called.
std::optional<QString> ConversationStore::Private::currentNick() const {
    return peers.account->currentNick();
}

std::optional<qint64> ConversationStore::Private::currentUid() const {
    return peers.account->currentUid();
}

// Failures reach the user through the account store's error message, not through a property of the
// conversation.
void ConversationStore::Private::setError(const QString& text) {
    peers.account->setErrorMessage(text);
}

void ConversationStore::Private::toast(const QString& text) {
    peers.account->showToast(text);
}

// The sessions peer must be non-null here, since the connections are made at construction; with
// this as context they end when the store is destroyed.
ConversationStore::ConversationStore(const AppStateOptions& options, Peers peers, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this, options, peers)) {
    // A chat whose history was cleared, or the whole local history, leaves
    // the open conversation empty too.
    connect(peers.sessions, &SessionStore::chatHistoryCleared, this, [this](qint64 chatId) {
        // Only the open chat's messages are dropped; the chat stays selected, so new messages can
        // still arrive in it.
        if (d->m_selectedSessionID == chatId) d->m_messages->clear();
    });
    // Clearing all local history empties the messages first and then closes the chat, so no chat
    // stays open over an empty list.
    connect(peers.sessions, &SessionStore::localHistoryCleared, this, [this] {
        d->m_messages->clear();
        d->set(d->m_selectedSessionID, std::optional<qint64>(),
               &ConversationStore::selectedSessionIDChanged);
    });
}

ConversationStore::~ConversationStore() = default;

// --- The open chat -------------------------------------------------------------------

MessageListModel* ConversationStore::messages() const {
    return d->m_messages;
}

const std::optional<qint64>& ConversationStore::selectedSessionID() const {
    return d->m_selectedSessionID;
}

// The row is looked up in the session list on each call, so a chat whose row has gone gives
// nothing even while its id is still selected.
std::optional<ChatSession> ConversationStore::selectedSession() const {
    if (!d->m_selectedSessionID) return std::nullopt;
    return d->peers.sessions->list()->find(*d->m_selectedSessionID);
}

bool ConversationStore::isLoadingMessages() const {
    return d->m_isLoadingMessages;
}

bool ConversationStore::hasMoreHistory() const {
    return d->m_hasMoreHistory;
}

const std::optional<qint64>& ConversationStore::historyStartMid() const {
    return d->m_historyStartMid;
}

int ConversationStore::historyAttempt() const {
    return d->m_historyAttempt;
}

// --- Composer and selection -----------------------------------------------------------

bool ConversationStore::isUploading() const {
    return d->m_isUploading;
}

bool ConversationStore::isCapturingScreenshot() const {
    return d->m_isCapturingScreenshot;
}

const std::optional<QuotePayload>& ConversationStore::pendingQuote() const {
    return d->m_pendingQuote;
}

void ConversationStore::setPendingQuote(const std::optional<QuotePayload>& quote) {
    d->set(d->m_pendingQuote, quote, &ConversationStore::pendingQuoteChanged);
}

void ConversationStore::quoteMessage(const ChatMessage& message) {
    setPendingQuote(QuotePayload::from(message, d->currentNick()));
}

const QList<qint64>& ConversationStore::pendingAtUids() const {
    return d->m_pendingAtUids;
}

void ConversationStore::setPendingAtUids(const QList<qint64>& uids) {
    d->set(d->m_pendingAtUids, uids, &ConversationStore::pendingAtUidsChanged);
}

// A uid already pending is ignored, so choosing the same member twice leaves one entry: [5] plus
// uid 5 stays [5]. The list is copied and passed to the setter so the change signal goes out.
void ConversationStore::addAtUser(const AtGroupUser& user) {
    if (d->m_pendingAtUids.contains(user.uid)) return;
    QList<qint64> uids = d->m_pendingAtUids;
    uids.append(user.uid);
    setPendingAtUids(uids);
}

QString ConversationStore::reeditDraft() const {
    return d->m_reeditDraft.value_or(QString());
}

// An empty text is stored as no draft, so the getter gives an empty text in both cases and the two
// cannot be told apart.
void ConversationStore::setReeditDraft(const QString& text) {
    d->set(d->m_reeditDraft, text.isEmpty() ? std::nullopt : std::optional<QString>(text),
           &ConversationStore::reeditDraftChanged);
}

bool ConversationStore::burnAfterReadEnabled() const {
    return d->m_burnAfterReadEnabled;
}

void ConversationStore::setBurnAfterReadEnabled(bool on) {
    d->set(d->m_burnAfterReadEnabled, on, &ConversationStore::burnAfterReadEnabledChanged);
}

const QHash<QString, QString>& ConversationStore::translations() const {
    return d->m_translations;
}

// The same text under the same key emits nothing; a new key or a changed text overwrites the entry
// and emits translationsChanged once.
void ConversationStore::Private::setTranslation(const QString& key, const QString& text) {
    if (const auto known = m_translations.constFind(key);
        known != m_translations.constEnd() && *known == text)
        return;
    m_translations.insert(key, text);
    Q_EMIT q->translationsChanged();
}

bool ConversationStore::multiSelectMode() const {
    return d->m_multiSelectMode;
}

void ConversationStore::setMultiSelectMode(bool on) {
    d->set(d->m_multiSelectMode, on, &ConversationStore::multiSelectModeChanged);
}

// The new mode is read after the flip: turning it off also empties the selection, while turning it
// on keeps whatever selection is already set.
void ConversationStore::toggleMultiSelect() {
    setMultiSelectMode(!d->m_multiSelectMode);
    if (!d->m_multiSelectMode) setSelectedMessageMids({});
}

const QSet<qint64>& ConversationStore::selectedMessageMids() const {
    return d->m_selectedMessageMids;
}

void ConversationStore::setSelectedMessageMids(const QSet<qint64>& mids) {
    d->set(d->m_selectedMessageMids, mids, &ConversationStore::selectedMessageMidsChanged);
}

const std::optional<qint64>& ConversationStore::liveLocationSessionId() const {
    return d->m_liveLocationSessionId;
}

const std::optional<QString>& ConversationStore::lastSendFingerprint() const {
    return d->m_lastSendFingerprint;
}

const std::optional<QDateTime>& ConversationStore::lastSendAt() const {
    return d->m_lastSendAt;
}

bool ConversationStore::collectInFlight() const {
    return d->m_collectInFlight;
}

const std::optional<qint64>& ConversationStore::lastPatChatLinkId() const {
    return d->m_lastPatChatLinkId;
}

qint64 ConversationStore::lastPatTargetUid() const {
    return d->m_lastPatTargetUid;
}

const std::optional<qint64>& ConversationStore::lastPatMid() const {
    return d->m_lastPatMid;
}

const std::optional<QDateTime>& ConversationStore::lastPatAt() const {
    return d->m_lastPatAt;
}

// --- Sign-out -----------------------------------------------------------------------

void ConversationStore::signOut() {
    // Forgetting the last send's fingerprint and time, and the pat record, means the next
    // account's first text and pat are not compared with this account's.
    d->m_sentFrames.clear();
    d->m_lastSendFingerprint.reset();
    d->m_lastSendAt.reset();
    d->clearPatRecord();
    // The messages are cleared before the selection resets, so listeners of
    // selectedSessionIDChanged already see an empty list.
    d->m_messages->clear();
    d->set(d->m_selectedSessionID, std::optional<qint64>(),
           &ConversationStore::selectedSessionIDChanged);
}

// --- Look-ups of the conversation's sheets ---------------------------------------------

QCoro::Task<QList<AtGroupUser>> ConversationStore::mentionCandidates(qint64 groupId,
                                                                     QString search) {
    // The sheet look-ups await the API directly; a failed request's exception passes on to whoever
    // awaits the task.
    co_return co_await APIService::atGroupUserList(groupId, std::move(search));
}

QCoro::Task<GroupMsgReadUsers> ConversationStore::readUsers(qint64 groupId, qint64 mid) {
    co_return co_await APIService::groupMsgReadUsers(groupId, mid);
}

QCoro::Task<MpAccount> ConversationStore::cardAccount(qint64 accountId) {
    co_return co_await APIService::mpDetail(accountId);
}

// A declaredBytes of nullopt passes no size limit on to the download.
QCoro::Task<QUrl> ConversationStore::localFileOf(QUrl remoteURL, QString suggestedName,
                                                 std::optional<qint64> declaredBytes) {
    co_return co_await APIService::downloadChatResource(std::move(remoteURL),
                                                        std::move(suggestedName), declaredBytes);
}

} // namespace kivo
