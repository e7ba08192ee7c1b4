#pragma once

// What the open conversation's pieces share: the message list, the banners,
// the composer and the emoji panel read and write these fields. One instance
// lives as long as the pane; a chat switch resets only the fields the pane
// resets. The pane's sheets are opened by calls on its presenter.

#include "models/chat/at_group_user.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSet>
#include <QString>

#include <optional>

namespace kivo {

class MessagePaneState : public QObject {
    Q_OBJECT
public:
    explicit MessagePaneState(QObject* parent = nullptr)
        : QObject(parent) {}

    // Composer.
    QString draft;
    bool inputFocused = false;
    bool voiceMode = false;
    QString speechBase;
    std::optional<QPoint> pressOrigin;
    bool cancelBySlide = false;
    QDateTime sendLockedUntil; // invalid = the distant past
    bool showEmojiPicker = false;
    bool showAtPicker = false;
    QList<AtGroupUser> atCandidates;
    bool showReeditBanner = false;

    // Forward picker ticks (survive a chat switch).
    QSet<qint64> selectedForwardFriends;
    QSet<qint64> selectedForwardGroups;

    // Composer fields that more than one piece watches.
    void setDraft(const QString& text);
    void setInputFocused(bool on);
    void setVoiceMode(bool on);
    void setShowEmojiPicker(bool on);
    void setShowAtPicker(bool on);
    void setAtCandidates(QList<AtGroupUser> rows);
    void setShowReeditBanner(bool on);

signals:
    void draftChanged();
    void inputFocusedChanged();
    void voiceModeChanged();
    void showEmojiPickerChanged();
    void showAtPickerChanged();
    void atCandidatesChanged();
    void showReeditBannerChanged();
};

} // namespace kivo
