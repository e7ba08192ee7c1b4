#pragma once

// What every bubble action of the message list does: store operations
// started as independent tasks, pane fields that open the pane's sheets, and
// the list's own operations (opening a received file, a read-receipt sheet,
// a business card). Awaited work holds a QPointer to this object, which
// lives as long as the list: a result for a closed list is dropped.

#include "models/chat/chat_message.h"
#include "models/chat/msg_card_info.h"
#include "views/chat/bubbles/bubble_rules.h"
#include "views/chat/bubbles/message_body.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace kivo {

class AppState;
class MessagePaneState;
class PaneSheetOpener;
class FileRevealer;
class VoicePlayer;

class MessageListActions : public QObject {
    Q_OBJECT
public:
    // Finds the device's position (latitude, longitude) within a time-out;
    // nothing without a fix.
    using CoordinateFetcher =
        std::function<QCoro::Task<std::optional<QPointF>>(std::chrono::milliseconds timeout)>;
    static constexpr std::chrono::milliseconds kLocationTimeout{8000};

    // revealer shows downloaded files that could run instead of opening them.
    MessageListActions(AppState& store, MessagePaneState& pane, PaneSheetOpener& sheets,
                       VoicePlayer& player, FileRevealer& revealer, QObject* parent = nullptr);

    // The bubble's callbacks.
    void withdraw(const ChatMessage& message);
    void remove(const ChatMessage& message);
    void quote(const ChatMessage& message);
    void forward(const ChatMessage& message);
    void collect(const ChatMessage& message);
    void translate(const ChatMessage& message);
    void grabRed(const ChatMessage& message);
    void receiveTransfer(const ChatMessage& message);
    void openRelay(const ChatMessage& message);
    void joinLiveLocation(qint64 sessionId);
    void playVideo(const QUrl& url);
    void openFile(const QUrl& url, const QString& name, std::optional<qint64> declaredBytes);
    void openReadUsers(const ChatMessage& message);
    void appearBurn(const ChatMessage& message);
    void openCard(const MsgCardInfo& card);
    void patAvatar(const ChatMessage& message);
    void openProfile(const ChatMessage& message);

    // The list's own controls.
    void toggleSelected(const ChatMessage& message);
    void loadEarlier();
    // The message's display text on the clipboard as plain text, emoji codes
    // as written.
    void copy(const ChatMessage& message);
    void perform(BubbleRules::MenuItem item, const ChatMessage& message);
    void perform(const BodyAction& action, const ChatMessage& message);

    // The pane's operations that belong to the list.
    QCoro::Task<> openRemoteFile(QUrl url, QString name,
                                 std::optional<qint64> declaredBytes = std::nullopt);
    QCoro::Task<> openChatCard(MsgCardInfo card);
    QCoro::Task<> joinLiveLocationTask(qint64 sessionId);

    // Without a fetcher set, every fetch ends without a fix.
    void setCoordinateFetcher(CoordinateFetcher fetcher) { m_fetchCoordinate = std::move(fetcher); }

private:
    AppState& m_store;
    MessagePaneState& m_pane;
    PaneSheetOpener& m_sheets;
    VoicePlayer& m_player;
    FileRevealer& m_revealer;
    CoordinateFetcher m_fetchCoordinate;
};

} // namespace kivo
