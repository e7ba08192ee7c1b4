/*
 * Drives one article's comment panel. loadComments() and sendComment() fetch page 1 into
 * m_comments through applyPage(), which writes the loaded count into the shared comment count.
 * With a reader, the count lives in the MpArticleState, and its commentCountChanged is forwarded
 * as countChanged; without one, m_ownCount holds it. Errors go to the OfficialAccountsStore.
 */
#include "services/store/official_accounts/mp_comments_state.h"

#include "network/api/api_official_accounts.h"
#include "services/store/official_accounts/mp_article_state.h"
#include "services/store/official_accounts_store.h"
#include "util/api_error.h"

namespace kivo {

MpCommentsState::MpCommentsState(OfficialAccountsStore& store, qint64 articleId,
                                 MpArticleState* reader, QObject* parent)
    : QObject(parent)
    , m_store(&store)
    , m_articleId(articleId)
    , m_reader(reader)
    , m_hasReader(reader != nullptr)
    , m_comments(new MpCommentListModel(this)) {
    if (reader)
        connect(reader, &MpArticleState::commentCountChanged, this, &MpCommentsState::countChanged);
}

void MpCommentsState::setLoading(bool on) {
    if (m_loading == on) return;
    m_loading = on;
    Q_EMIT loadingChanged();
}

void MpCommentsState::setSending(bool on) {
    if (m_sending == on) return;
    m_sending = on;
    Q_EMIT sendingChanged();
}

void MpCommentsState::setDraft(const QString& text) {
    if (m_draft == text) return;
    m_draft = text;
    Q_EMIT draftChanged();
}

bool MpCommentsState::canSend() const {
    return !m_draft.trimmed().isEmpty() && !m_sending;
}

qint64 MpCommentsState::commentCount() const {
    if (m_hasReader) return m_reader ? m_reader->commentCount() : 0;
    return m_ownCount;
}

qint64 MpCommentsState::titleCount() const {
    // Example: a shared count of 12 with 20 comments loaded shows 20; 12 with 5 loaded shows 12.
    return std::max<qint64>(commentCount(), m_comments->count());
}

void MpCommentsState::writeCount(qint64 count) {
    if (m_hasReader) {
        // Writing to the reader makes it emit commentCountChanged, which the constructor's
        // connection turns into countChanged here.
        if (m_reader) m_reader->setCommentCount(count);
        return;
    }
    if (m_ownCount == count) return;
    m_ownCount = count;
    Q_EMIT countChanged();
}

void MpCommentsState::applyPage(QList<MpArticleComment> rows) {
    m_comments->replaceAll(std::move(rows));
    // The count written is the size of page 1 alone.
    writeCount(m_comments->count());
    Q_EMIT countChanged();
}

QCoro::Task<> MpCommentsState::loadComments() {
    QPointer<MpCommentsState> self(this);
    setLoading(true);
    std::optional<QString> failure;
    QList<MpArticleComment> rows;
    try {
        rows = co_await APIService::mpArticleComments(m_articleId, 1);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (!self) co_return;
    if (failure) {
        if (self->m_store) self->m_store->reportError(*failure);
    } else {
        self->applyPage(std::move(rows));
    }
    self->setLoading(false);
}

QCoro::Task<> MpCommentsState::sendComment() {
    const QString text = m_draft.trimmed();
    // Return in the field while a post runs would post the text twice.
    if (text.isEmpty() || m_sending) co_return;
    QPointer<MpCommentsState> self(this);
    QPointer<OfficialAccountsStore> store = m_store;
    const qint64 articleId = m_articleId;
    setSending(true);
    std::optional<QString> failure;
    try {
        co_await APIService::mpArticleCommentAdd(articleId, text);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // On a failed post the draft is kept, so the user can retry.
    if (failure) {
        if (store) store->reportError(*failure);
        if (self) self->setSending(false);
        co_return;
    }
    if (!self) co_return;
    // The draft is emptied as soon as the server took the post and before the reload, so a reload
    // failure does not bring it back.
    self->setDraft(QString());
    QList<MpArticleComment> rows;
    try {
        rows = co_await APIService::mpArticleComments(articleId, 1);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // A reload failure is reported and the list stays as it was; sending is cleared either way.
    if (failure && store) store->reportError(*failure);
    if (!self) co_return;
    if (!failure) self->applyPage(std::move(rows));
    self->setSending(false);
}

} // namespace kivo
