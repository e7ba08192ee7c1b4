/*
 * Runs the chat with one official account. reload() loads the first feed page and the menu
 * buttons. sendText() shows the user's message at once and appends the account's replies.
 * clickMenu() acts on a button's answer by opening a web page, asking for an article or adding a
 * reply bubble. Locally built bubbles get ids from the store's clock in milliseconds, replies take
 * the following ids, and canSend() is false while any of the three is busy.
 */
#include "services/store/official_accounts/mp_conversation_state.h"

#include "models/official_accounts/mp_menu_click_result.h"
#include "network/api/api_official_accounts.h"
#include "platform/url_opener.h"
#include "services/store/official_accounts_store.h"
#include "util/api_error.h"
#include "util/log.h"

namespace kivo {

namespace {
// msgType values for the bubbles built here: the user's own text and the account's text replies.
constexpr const char* kSentType = "user_text";
constexpr const char* kReplyType = "mp_text";
} // namespace

MpConversationState::MpConversationState(OfficialAccountsStore& store, MpAccount account,
                                         QObject* parent)
    : QObject(parent)
    , m_store(&store)
    , m_account(std::move(account))
    , m_feed(new MpFeedItemListModel(this)) {
}

MpSessionFeedItem MpConversationState::sentItem(qint64 id, const QString& text) {
    MpSessionFeedItem item;
    item.id = id;
    item.msgType = QLatin1StringView(kSentType);
    item.text = text;
    item.isMine = true;
    return item;
}

MpSessionFeedItem MpConversationState::replyItem(qint64 id, const QString& text) {
    MpSessionFeedItem item;
    item.id = id;
    item.msgType = QLatin1StringView(kReplyType);
    item.text = text;
    item.isMine = false;
    return item;
}

// An explicit articleId wins; otherwise a positive item id serves as the article id, and zero or a
// negative id gives nothing. Example: id 42 with no articleId yields 42.
std::optional<qint64> MpConversationState::articleIdOf(const MpSessionFeedItem& item) {
    if (item.articleId) return item.articleId;
    if (item.id > 0) return item.id;
    return std::nullopt;
}

void MpConversationState::setBusy(bool on) {
    if (m_busy == on) return;
    m_busy = on;
    Q_EMIT busyChanged();
}

void MpConversationState::setDraft(const QString& text) {
    if (m_draft == text) return;
    m_draft = text;
    Q_EMIT draftChanged();
}

bool MpConversationState::canSend() const {
    return !m_draft.trimmed().isEmpty() && !m_busy;
}

QCoro::Task<> MpConversationState::reload() {
    QPointer<MpConversationState> self(this);
    const qint64 mpId = m_account.id;
    setBusy(true);
    // Both requests start before either is awaited. The feed is awaited first, so a feed failure
    // skips storing the menus, while a menu failure keeps the feed that already arrived.
    auto feedCall = APIService::mpSessionFeedItems(mpId, 1);
    auto menuCall = APIService::mpMenu(mpId);
    std::optional<QString> failure;
    try {
        QList<MpSessionFeedItem> items = co_await std::move(feedCall);
        if (!self) co_return;
        self->m_feed->replaceAll(std::move(items));
        QList<MpMenuButton> menus = co_await std::move(menuCall);
        if (!self) co_return;
        self->m_menus = std::move(menus);
        Q_EMIT self->menusChanged();
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (failure && self->m_store) self->m_store->reportError(*failure);
    self->setBusy(false);
}

QCoro::Task<> MpConversationState::sendText() {
    const QString text = m_draft.trimmed();
    if (text.isEmpty()) co_return;
    QPointer<MpConversationState> self(this);
    QPointer<OfficialAccountsStore> store = m_store;
    const qint64 mpId = m_account.id;
    setBusy(true);
    // Without a store the id base is 0.
    const qint64 base = m_store ? m_store->nowMs() : 0;
    // The bubble is appended and the draft cleared before the request, so the text shows at once;
    // on failure the bubble stays and the draft is not restored.
    m_feed->append({sentItem(base, text)});
    setDraft(QString());
    std::optional<QString> failure;
    QStringList replies;
    try {
        replies = co_await APIService::mpSendMsg(mpId, text);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (failure) {
        if (store) store->reportError(*failure);
        if (self) self->setBusy(false);
        co_return;
    }
    if (!self) co_return;
    if (!replies.isEmpty()) {
        // An empty reply still uses up its position in the ids.
        QList<MpSessionFeedItem> items;
        for (qsizetype k = 0; k < replies.size(); ++k)
            if (!replies.at(k).isEmpty()) items.append(replyItem(base + k + 1, replies.at(k)));
        self->m_feed->append(items);
    } else {
        // Without replies the server's own copy of the feed takes over.
        try {
            // A failed refetch is swallowed, and the local bubble stays.
            QList<MpSessionFeedItem> items = co_await APIService::mpSessionFeedItems(mpId, 1);
            if (self) self->m_feed->replaceAll(std::move(items));
        } catch (const std::exception&) {
        }
        if (!self) co_return;
    }
    self->setBusy(false);
}

QCoro::Task<> MpConversationState::clickMenu(MpMenuButton button) {
    QPointer<MpConversationState> self(this);
    QPointer<OfficialAccountsStore> store = m_store;
    const qint64 mpId = m_account.id;
    setBusy(true);
    std::optional<MpMenuClickResult> answer;
    try {
        // A failed click is reported here and leaves answer empty, so below only the busy flag is
        // reset.
        answer = co_await APIService::mpMenuClick(mpId, button.id);
    } catch (const std::exception& error) {
        if (store) store->reportError(errorText(error));
    }
    if (!self) co_return;
    if (answer) {
        if (answer->menuType == MpMenuClickResult::kOpenURL) {
            // Only a web page leaves the program; any other scheme is ignored
            // like a link that does not parse.
            if (answer->url) {
                // Parsed in StrictMode, so a malformed link yields an invalid QUrl rather than a
                // repaired one.
                const QUrl url(*answer->url, QUrl::StrictMode);
                if (isOpenableExternalUrl(url))
                    openExternalUrl(url);
                else
                    logLine(QStringLiteral("[mp] menu link ignored"));
            }
        } else if (answer->menuType == MpMenuClickResult::kOpenArticle) {
            // A missing or non-positive article id is dropped without a message.
            if (answer->articleId && *answer->articleId > 0)
                Q_EMIT self->openArticleRequested(*answer->articleId);
        } else if (answer->content && !answer->content->isEmpty()) {
            // Any other answer that carries text becomes a reply bubble stamped with the current
            // clock.
            const qint64 now = store ? store->nowMs() : 0;
            self->m_feed->append({replyItem(now, *answer->content)});
        }
    }
    self->setBusy(false);
}

} // namespace kivo
