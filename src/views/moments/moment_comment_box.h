#pragma once

// The open comment section's input under a moment card: the reply banner,
// the strip of pictures waiting to be sent, the emoji panel and the input
// row (emoji, pictures, the text field and "发送"). It lives as long as its
// card keeps its identity; the list takes it away, with all it holds, when
// the moment's like state or counts change.
//
// Sending uploads the local pictures one after another, streamed from the
// disk, then hands the comment to the store. A failed read, upload or
// comment keeps the text, the pictures and the reply target for another
// try; only a comment the server took clears them.

#include "models/moments/moment_comment.h"
#include "views/moments/pending_moment_media.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kivo {

class AccountStore;
class EmojiPanelView;
class EmotionStore;
class FeedStore;
class RemotePictureLoader;

class MomentCommentBox : public QWidget {
    Q_OBJECT
public:
    MomentCommentBox(qint64 momentId, FeedStore& feeds, AccountStore& account,
                     EmotionStore& emotions, QWidget* parent = nullptr);
    ~MomentCommentBox() override;

    qint64 momentId() const { return m_momentId; }
    QString draft() const;
    void setDraft(const QString& text);
    const QList<PendingMomentMedia>& pending() const { return m_pending; }
    const std::optional<MomentComment>& replyTarget() const { return m_replyTarget; }
    void setReplyTarget(std::optional<MomentComment> comment);
    bool commenting() const { return m_commenting; }
    bool showsEmoji() const { return m_emoji != nullptr; }
    void setShowEmoji(bool show);

    // Picked files, as the file panel gives them: only as many as there is
    // room for, each that can be opened, in order. Checked and previewed off
    // the GUI thread; the task ends when they are in the strip.
    QCoro::Task<> addFiles(QStringList paths);
    // A sticker's emotion as a pending picture; false (nothing added) when
    // it is empty or nine pictures wait already.
    bool addSticker(const QString& emotion);
    void removePending(const QUuid& id);
    // What "发送" does.
    QCoro::Task<> sendComment();

    // The pieces, for tests and accessibility.
    QLineEdit* field() const { return m_field; }
    QPushButton* sendButton() const { return m_send; }
    QToolButton* emojiButton() const { return m_emojiButton; }
    QToolButton* pictureButton() const { return m_pictureButton; }
    QLabel* replyLabel() const { return m_replyLabel; }
    QPushButton* replyCancel() const { return m_replyCancel; }
    EmojiPanelView* emojiPanel() const { return m_emoji; }
    QList<QToolButton*> pendingRemoveButtons() const;

Q_SIGNALS:
    // The box's height changed: the card is laid out again.
    void heightChanged();

private:
    void pickFiles();
    void refresh();
    void rebuildStrip();

    qint64 m_momentId = 0;
    FeedStore& m_feeds;
    AccountStore& m_account;
    EmotionStore& m_emotions;
    QList<PendingMomentMedia> m_pending;
    std::optional<MomentComment> m_replyTarget;
    bool m_commenting = false;
    bool m_keepEmojiOpen = false; // a refused sticker leaves the panel open

    QVBoxLayout* m_column = nullptr;
    QWidget* m_replyBanner = nullptr;
    QLabel* m_replyLabel = nullptr;
    QPushButton* m_replyCancel = nullptr;
    QWidget* m_strip = nullptr;
    QHBoxLayout* m_stripRow = nullptr;
    EmojiPanelView* m_emoji = nullptr;
    QToolButton* m_emojiButton = nullptr;
    QToolButton* m_pictureButton = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_send = nullptr;
    int m_lastHeight = -1;
};

} // namespace kivo
