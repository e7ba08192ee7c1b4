#pragma once

// The comment panel of one article: page 1 of its comments, the composer,
// and the comment count it shares with the reader (the number of comments
// loaded is written back into it).

#include "services/store/lists/mp_comment_list_model.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

namespace kivo {

class MpArticleState;
class OfficialAccountsStore;

class MpCommentsState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(kivo::MpCommentListModel* comments READ comments CONSTANT)

public:
    MpCommentsState(OfficialAccountsStore& store, qint64 articleId, MpArticleState* reader,
                    QObject* parent);

    qint64 articleId() const { return m_articleId; }
    MpCommentListModel* comments() const { return m_comments; }
    bool loading() const { return m_loading; }
    bool sending() const { return m_sending; }
    QString draft() const { return m_draft; }
    void setDraft(const QString& text);
    bool canSend() const;
    // The shared count: the reader's when there is one.
    qint64 commentCount() const;
    // The title's number: the larger of the shared count and the comments
    // loaded.
    qint64 titleCount() const;

    QCoro::Task<> loadComments();
    // Posts the trimmed draft, empties it once the server took it, and
    // reloads. Nothing while a post is under way.
    QCoro::Task<> sendComment();

Q_SIGNALS:
    void loadingChanged();
    void sendingChanged();
    void draftChanged();
    // The shared count or the list changed: the title follows.
    void countChanged();

private:
    void setLoading(bool on);
    void setSending(bool on);
    void writeCount(qint64 count);
    void applyPage(QList<MpArticleComment> rows);

    QPointer<OfficialAccountsStore> m_store;
    qint64 m_articleId = 0;
    QPointer<MpArticleState> m_reader;
    bool m_hasReader = false;
    qint64 m_ownCount = 0;
    MpCommentListModel* m_comments = nullptr;
    QString m_draft;
    bool m_loading = false;
    bool m_sending = false;
};

} // namespace kivo
