#pragma once

// The conversation pane's hosted pieces: the message list, the composer
// banners, the input bar and the emoji panel come from their own features.
// The pane builds each with the factory set here, and an empty placeholder
// where none is set.

#include <functional>

class QWidget;

namespace kivo {

class AppState;
class MessagePaneState;
class SpeechInputHelper;
class VoicePlayer;
class VoiceRecorder;

struct MessagePanePieces {
    std::function<QWidget*(AppState&, MessagePaneState&, VoicePlayer&, QWidget*)> list;
    std::function<QWidget*(AppState&, MessagePaneState&, QWidget*)> banners;
    std::function<QWidget*(AppState&, MessagePaneState&, VoiceRecorder&, SpeechInputHelper&,
                           QWidget*)>
        composer;
    std::function<QWidget*(AppState&, MessagePaneState&, QWidget*)> emojiPanel;
};

void setMessagePanePieces(MessagePanePieces pieces);
const MessagePanePieces& messagePanePieces();

} // namespace kivo
