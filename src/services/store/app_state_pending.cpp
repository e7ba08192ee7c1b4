// Placeholders for store operations whose bodies land with the send path and
// the chat-settings work. Each one is moved into its area's file when built;
// this file goes away once it is empty.

#include "services/store/app_state.h"

namespace kivo {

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

} // namespace kivo
