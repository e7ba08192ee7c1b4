// Pages of history (605, 621) merged into the open conversation.

#include "services/store/conversation_store_p.h"

#include "models/chat/message_page.h"
#include "json/json_readers.h"
#include "services/store/session_store.h"
#include "util/log.h"

#include <QFutureWatcher>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kivo {

namespace {

std::optional<bool> boolKey(const QJsonObject& body, const char* key) {
    const QJsonValue value = body.value(QLatin1StringView(key));
    if (!value.isBool()) return std::nullopt;
    return value.toBool();
}

std::optional<qint64> pageChatId(const QJsonObject& body) {
    const QJsonValue value = body.value(QLatin1StringView("chatlinkid"));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    return wholeNumber(value);
}

} // namespace

ConversationStore::Private::DecodedHistoryPage
ConversationStore::Private::decodedPage(std::optional<MessagePage> page,
                                        const std::optional<QString>& currentNick) {
    DecodedHistoryPage decoded;
    if (!page) return decoded;
    decoded.body = std::move(page->body);
    decoded.rawCount = int(page->rows);
    decoded.rows.reserve(page->messages.size());
    // The server sends newest first; the list runs oldest first.
    for (auto it = page->messages.rbegin(); it != page->messages.rend(); ++it)
        decoded.rows.append(MessageRow::make(std::move(*it), currentNick));
    return decoded;
}

void ConversationStore::applyHistoryPage(const std::optional<QJsonObject>& body) {
    d->decodeHistoryPage([body, nick = d->currentNick()] {
        return Private::decodedPage(body ? std::optional(MessagePage::of(*body)) : std::nullopt,
                                    nick);
    });
}

void ConversationStore::applyHistoryPageText(const QByteArray& bodyText) {
    d->decodeHistoryPage([bodyText, nick = d->currentNick()] {
        return Private::decodedPage(MessagePage::read(bodyText), nick);
    });
}

void ConversationStore::Private::decodeHistoryPage(std::function<DecodedHistoryPage()> decode) {
    // The records are built on the thread pool (a page may hold a hundred
    // messages to decrypt and read); pages are applied in the order they
    // arrived, and only to the chat that was open when they did.
    const quint64 seq = ++m_historyPagesIssued;
    const std::optional<qint64> openChat = m_selectedSessionID;
    // The watcher belongs to the store: if the store goes first, the built
    // page is simply never applied.
    auto* watcher = new QFutureWatcher<DecodedHistoryPage>(q);
    QObject::connect(watcher, &QFutureWatcherBase::finished, q, [this, watcher, seq, openChat] {
        watcher->deleteLater();
        m_decodedHistoryPages.insert(seq, PendingHistoryPage{watcher->result(), openChat});
        applyDecodedHistoryPages();
    });
    watcher->setFuture(QtConcurrent::run(std::move(decode)));
}

void ConversationStore::Private::applyDecodedHistoryPages() {
    while (!m_decodedHistoryPages.isEmpty() &&
           m_decodedHistoryPages.firstKey() == m_historyPagesApplied + 1) {
        PendingHistoryPage pending = m_decodedHistoryPages.take(m_historyPagesApplied + 1);
        ++m_historyPagesApplied;
        applyHistoryPage(std::move(pending));
    }
}

void ConversationStore::Private::applyHistoryPage(PendingHistoryPage pending) {
    if (!pending.decoded.body) {
        set(m_isLoadingMessages, false, &ConversationStore::isLoadingMessagesChanged);
        logLine(QStringLiteral("[history] empty body"));
        return;
    }
    const QJsonObject& body = *pending.decoded.body;
    const std::optional<qint64> chatId = pageChatId(body);
    if (chatId && m_selectedSessionID && *chatId != *m_selectedSessionID) {
        // A late page of a chat left behind. The open chat's own request is
        // still outstanding: its loading state and its retry stay armed.
        logLine(QStringLiteral("[history] ignore mismatched chatlinkid=%1 selected=%2")
                    .arg(*chatId)
                    .arg(*m_selectedSessionID));
        return;
    }
    if (pending.openChat != m_selectedSessionID) {
        logLine(QStringLiteral("[history] drop page of a chat left while it was read"));
        return;
    }

    const std::optional<bool> lastPage = boolKey(body, "lastPage");
    const bool last = lastPage ? *lastPage : boolKey(body, "last").value_or(true);
    set(m_isLoadingMessages, false, &ConversationStore::isLoadingMessagesChanged);
    set(m_hasMoreHistory, !last, &ConversationStore::hasMoreHistoryChanged);
    QList<MessageRow>& page = pending.decoded.rows;
    logLine(QStringLiteral("[history] chatlinkid=%1 raw=%2 decoded=%3 order=old→new")
                .arg(chatId ? QString::number(*chatId) : QStringLiteral("nil"))
                .arg(pending.decoded.rawCount)
                .arg(page.size()));
    if (!page.isEmpty() && page.first().message.mid) m_historyStartMid = page.first().message.mid;

    mergeHistoryPage(std::move(page));
    refreshRowFromLastMessage(chatId ? chatId : m_selectedSessionID);
}

void ConversationStore::Private::mergeHistoryPage(QList<MessageRow> page) {
    if (!m_messages->hasConfirmedRows()) {
        // Only local rows (or none): the page becomes the list, and a local row
        // whose content the page already holds counts as delivered.
        QSet<QString> texts;
        for (const MessageRow& row : page)
            if (row.message.c) texts.insert(*row.message.c);
        for (int i = m_messages->count() - 1; i >= 0; --i) {
            // A row whose frame was dropped never reached the server, so no
            // page holds it.
            const auto& c = m_messages->at(i).c;
            if (c && texts.contains(*c) && !m_messages->rowAt(i).sendFailed)
                m_messages->removeAt(i);
        }
        m_messages->insertRows(0, std::move(page));
        return;
    }

    // Confirmed rows are shown: each new message goes where its id puts it
    // among them, so a re-requested newest page lands after what is shown
    // and an older page in front of it. Local rows stay at the end.
    m_messages->mergeByMid(std::move(page));
}

void ConversationStore::Private::refreshRowFromLastMessage(std::optional<qint64> chatId) {
    if (!chatId || m_messages->isEmpty()) return;
    SessionListModel* rows = peers.sessions->list();
    auto row = rows->find(*chatId);
    if (!row) return;
    const MessageRow& last = m_messages->rowAt(m_messages->count() - 1);
    if (!last.displayText.isEmpty()) row->msgresume = last.displayText;
    if (last.message.t) row->sendtime = last.message.t;
    row->lastmsgid = last.message.mid;
    row->ct = last.message.ct;
    rows->update(*row);
}

} // namespace kivo
