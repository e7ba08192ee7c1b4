// Placeholders for store operations whose bodies land with the send path and
// the chat-settings work. Each one is moved into its area's file when built;
// this file goes away once it is empty.

#include "services/store/app_state.h"

namespace kivo {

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

} // namespace kivo
