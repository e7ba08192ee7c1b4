// Placeholders for store operations whose bodies land with the send path and
// the chat-settings work. Each one is moved into its area's file when built;
// this file goes away once it is empty.

#include "services/store/app_state.h"

#include "network/api/api_relay.h"
#include "util/api_error.h"

namespace kivo {

// Entry points of AppState for sending, screenshots, pats, message operations, session settings,
// translation, location, calls and opening chats, each returning at once with no effect. The
// coroutines complete without awaiting anything, and handlePatAvatar answers false.
// createGroupRelay alone does work: it requires the open session to be a group with a bizid,
// awaits the relay request, and shows a thrown error's text while the store still exists.
void AppState::sendText(const QString&) {
}
QCoro::Task<> AppState::sendImageData(QByteArray, QString) {
    co_return;
}
QCoro::Task<> AppState::sendImageFromPath(QString) {
    co_return;
}
QCoro::Task<> AppState::sendFileData(QByteArray, QString) {
    co_return;
}
QCoro::Task<> AppState::sendFileFromPath(QString) {
    co_return;
}
QCoro::Task<> AppState::sendAudioData(QByteArray, QString, int) {
    co_return;
}
QCoro::Task<> AppState::sendEmotion(int, QString, int, int) {
    co_return;
}
void AppState::handleScreenshotShortcut() {
}
QCoro::Task<> AppState::captureScreenshotAndSendOrCopy() {
    co_return;
}

bool AppState::handlePatAvatar(const ChatMessage&) {
    return false;
}
QCoro::Task<> AppState::confirmRecallLastPat() {
    co_return;
}
void AppState::syncPatMidFromIncoming(const ChatMessage&) {
}

QCoro::Task<> AppState::withdrawMessage(ChatMessage) {
    co_return;
}
QCoro::Task<> AppState::deleteMessage(ChatMessage) {
    co_return;
}
QCoro::Task<> AppState::forwardMessage(ChatMessage, QList<qint64>, QList<qint64>) {
    co_return;
}
QCoro::Task<> AppState::mergeForwardSelected(std::optional<qint64>, std::optional<qint64>) {
    co_return;
}
void AppState::toggleMultiSelect() {
}
QCoro::Task<> AppState::collectMessage(ChatMessage) {
    co_return;
}
QCoro::Task<> AppState::receiveTransfer(ChatMessage) {
    co_return;
}

QCoro::Task<> AppState::setSessionPinned(qint64, bool) {
    co_return;
}
QCoro::Task<> AppState::setSessionMuted(ChatSession, bool) {
    co_return;
}
void AppState::setSessionFolded(qint64, bool) {
}
QCoro::Task<> AppState::setSessionRemind(qint64, bool) {
    co_return;
}
QCoro::Task<> AppState::clearChatHistory(qint64) {
    co_return;
}
QCoro::Task<> AppState::reportSession(qint64) {
    co_return;
}
QCoro::Task<> AppState::updateFriendRemark(qint64, QString) {
    co_return;
}

QCoro::Task<> AppState::translateMessage(ChatMessage) {
    co_return;
}
void AppState::ackBurnIfNeeded(const ChatMessage&) {
}
QCoro::Task<> AppState::sendStaticLocation(double, double, QString, QByteArray) {
    co_return;
}
QCoro::Task<> AppState::startLiveLocation(double, double) {
    co_return;
}
QCoro::Task<> AppState::joinLiveLocation(qint64, double, double) {
    co_return;
}
void AppState::startCall(CallType) {
}
void AppState::openFriendChat(const Friend&) {
}
void AppState::openGroupChat(const GroupItem&) {
}
void AppState::addAtUser(const AtGroupUser&) {
}

// Wanted by the relay creation sheet before the store's money and relay
// operations land; the store's own version replaces it.
QCoro::Task<> AppState::createGroupRelay(QString title, QString example) {
    const auto session = selectedSession();
    // A session counts as a group by isGroup, and one without a bizid is refused like a non-group.
    if (!session || !session->isGroup() || !session->bizid) {
        setErrorMessage(QStringLiteral("仅支持群聊接龙"));
        co_return;
    }
    const QPointer<AppState> self(this);
    std::optional<QString> failure;
    try {
        // The task is awaited directly rather than through failureOf, so a thrown error is caught
        // here and its text kept.
        QCoro::Task<> creating = APIService::createGroupRelay(*session->bizid, title, example);
        co_await creating;
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    // The error is shown only while the store exists. Success shows nothing.
    if (self && failure) self->setErrorMessage(*failure);
}

} // namespace kivo
