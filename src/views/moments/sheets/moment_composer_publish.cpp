// The composer's two server operations, run through the feed store:
// publishing the moment and asking the writing assistant for its text.

#include "services/store/app_state.h"
#include "services/store/feed_store.h"
#include "views/moments/sheets/moment_composer_sheet.h"

#include <QPointer>

namespace kivo {

QCoro::Task<> MomentComposerSheet::publish() {
    const QString text = draft().trimmed();
    if ((text.isEmpty() && m_pending.isEmpty()) || m_publishing) co_return;
    QPointer<MomentComposerSheet> self(this);
    m_publishing = true;
    setStatus(QStringLiteral("上传中…"));

    MomentPost post;
    post.text = text;
    for (const PendingMomentMedia& media : std::as_const(m_pending))
        post.media.append(MomentPostMedia{media.fileURL, media.remotePath});
    post.location = location();
    post.atUids = m_selectedAtUids;
    post.visType = m_visType;
    post.visUids = m_selectedVisUids;
    // The sheet may close at any step; the store's work goes on without it.
    MomentPublishProgress progress = [self](MomentPublishStep step, int index) {
        if (!self) return;
        switch (step) {
        case MomentPublishStep::uploading:
            // The count is the strip's as it is now.
            self->setStatus(QStringLiteral("上传 ") + QString::number(index + 1) + u'/' +
                            QString::number(self->m_pending.size()) + QStringLiteral("…"));
            break;
        case MomentPublishStep::posting:
            self->setStatus(QStringLiteral("发布中…"));
            break;
        case MomentPublishStep::published:
            // Closed before the feed reloads.
            self->accept();
            break;
        }
    };
    const QString failure = co_await m_state.feeds()->publishMoment(std::move(post), progress);
    if (!self) co_return;
    // A failure leaves everything as it was but the status; the store has
    // raised the alert.
    m_publishing = false;
    if (!failure.isEmpty())
        setStatus(failure);
    else
        refresh();
}

QCoro::Task<> MomentComposerSheet::runAIAssist() {
    if (m_aiBusy) co_return;
    QPointer<MomentComposerSheet> self(this);
    m_aiBusy = true;
    refresh();
    const QString text = draft();
    // The location goes as typed, blanks and all.
    const QString theme = location();
    const MomentAssistOutcome outcome = co_await m_state.feeds()->runMomentsAIAssist(text, theme);
    if (!self) co_return;
    // Whatever the user wrote meanwhile is replaced.
    if (outcome.text) setDraft(*outcome.text);
    m_aiBusy = false;
    setStatus(outcome.text ? QStringLiteral("AI 已填入文案") : outcome.failure);
}

} // namespace kivo
