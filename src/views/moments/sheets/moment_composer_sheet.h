#pragma once

// The sheet in which the user writes a new moment: the text, up to nine
// pictures (picked files and stickers) or one video, a location, a
// visibility rule with its friends, mentions, the emoji panel, and the
// writing assistant. Publishing and the assistant run through the feed
// store; the sheet may close while either runs, and only the store's work
// goes on. Window-modal; nothing is kept when it closes.

#include "views/moments/pending_moment_media.h"
#include "views/moments/sheets/moment_friend_picker_sheet.h"

#include <QCoroTask>
#include <QDialog>
#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kivo {

class AppState;
class EmojiPanelView;

class MomentComposerSheet : public QDialog {
    Q_OBJECT
public:
    // The visibility rules, in the order the picker lists them.
    enum Visibility { everyone = 0, onlyMe = 1, onlyThese = 2, notThese = 3 };

    explicit MomentComposerSheet(AppState& state, QWidget* parent = nullptr);
    ~MomentComposerSheet() override;

    QString draft() const;
    void setDraft(const QString& text);
    QString location() const;
    void setLocation(const QString& text);
    int visType() const { return m_visType; }
    // A rule other than 2 and 3 forgets the chosen friends; 2 and 3 keep
    // them (the same set then means the opposite).
    void setVisType(int visType);
    const QSet<qint64>& selectedVisUids() const { return m_selectedVisUids; }
    const QSet<qint64>& selectedAtUids() const { return m_selectedAtUids; }
    const QList<PendingMomentMedia>& pending() const { return m_pending; }
    bool publishing() const { return m_publishing; }
    bool aiBusy() const { return m_aiBusy; }
    QString status() const { return m_status; }
    bool showsEmoji() const { return m_emoji != nullptr; }
    void setShowEmoji(bool show);

    bool hasVideo() const;
    bool canPublish() const;
    // The height the sheet has for its state.
    int sheetHeight() const;

    // The file panels' choices. Pictures: as many as there is room for, in
    // order, each checked and previewed off the GUI thread (a file that
    // cannot be opened is left out). A video: the first file, replacing
    // whatever was pending. Each task ends when the strip shows them.
    QCoro::Task<> handleImagePick(QStringList paths);
    QCoro::Task<> handleVideoPick(QStringList paths);
    // A sticker from the emoji panel; false (nothing added) beside a video,
    // at nine items, or for an empty emotion.
    bool addSticker(const QString& emotion);
    void removePending(const QUuid& id);
    // Appends an emoji's text at the end of the draft.
    void insertText(const QString& text);

    // What "发布" and "AI 辅助" do.
    QCoro::Task<> publish();
    QCoro::Task<> runAIAssist();

    // The friend pickers of the visibility rule and of the mentions.
    void openVisibilityPicker();
    void openMentionPicker();
    MomentFriendPickerSheet* visibilityPicker() const { return m_visPicker; }
    MomentFriendPickerSheet* mentionPicker() const { return m_atPicker; }

    // The pieces, for tests and accessibility.
    QPlainTextEdit* textArea() const { return m_text; }
    QComboBox* visibilityBox() const { return m_visibility; }
    QLineEdit* locationField() const { return m_location; }
    QPushButton* visibilityFriendsButton() const { return m_visFriends; }
    QPushButton* mentionButton() const { return m_mention; }
    QPushButton* aiButton() const { return m_ai; }
    QWidget* thumbnailStrip() const { return m_strip; }
    QList<QToolButton*> removeButtons() const;
    EmojiPanelView* emojiPanel() const { return m_emoji; }
    QToolButton* emojiButton() const { return m_emojiButton; }
    QToolButton* imageButton() const { return m_imageButton; }
    QToolButton* videoButton() const { return m_videoButton; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* publishButton() const { return m_publish; }
    // The file panel up now; null when none.
    QFileDialog* filePanel() const { return m_filePanel; }

Q_SIGNALS:
    // The status line's text changed.
    void statusChanged(const QString& status);

private:
    QWidget* makeVisibilityRow();
    QWidget* makeMentionRow();
    QWidget* makeStrip();
    QWidget* makeToolbar();
    void openFilePanel(bool video);
    void openPicker(QPointer<MomentFriendPickerSheet>& slot, const QString& title,
                    QSet<qint64>& selection);
    void rebuildStrip();
    void refresh();
    void setStatus(const QString& status);

    AppState& m_state;
    QList<PendingMomentMedia> m_pending;
    bool m_publishing = false;
    bool m_aiBusy = false;
    QString m_status;
    int m_visType = everyone;
    QSet<qint64> m_selectedVisUids;
    QSet<qint64> m_selectedAtUids;
    bool m_keepEmojiOpen = false; // a refused sticker leaves the panel open

    QVBoxLayout* m_column = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QComboBox* m_visibility = nullptr;
    QLineEdit* m_location = nullptr;
    QWidget* m_visRow = nullptr;
    QPushButton* m_visFriends = nullptr;
    QPushButton* m_mention = nullptr;
    QPushButton* m_ai = nullptr;
    QScrollArea* m_strip = nullptr;
    QHBoxLayout* m_stripRow = nullptr;
    QFrame* m_emojiFrame = nullptr;
    EmojiPanelView* m_emoji = nullptr;
    QToolButton* m_emojiButton = nullptr;
    QToolButton* m_imageButton = nullptr;
    QToolButton* m_videoButton = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_publish = nullptr;
    QPointer<QFileDialog> m_filePanel;
    QPointer<MomentFriendPickerSheet> m_visPicker;
    QPointer<MomentFriendPickerSheet> m_atPicker;
};

} // namespace kivo
