#pragma once

// The conversation pane's hosted pieces: the message list, the composer
// banners, the input bar and the emoji panel come from their own features,
// and so do the sheets its presenter opens. The app builds one set and hands
// it to every pane; the pane puts an empty placeholder where a piece is
// missing.

#include "views/chat/pane_sheets.h"

#include <functional>
#include <memory>

class QWidget;

namespace kivo {

class AppState;
class MessagePaneState;
class PaneSheetOpener;
class SpeechInputHelper;
class VoicePlayer;
class VoiceRecorder;

struct MessagePanePieces {
    std::function<QWidget*(AppState&, MessagePaneState&, PaneSheetOpener&, VoicePlayer&, QWidget*)>
        list;
    std::function<QWidget*(AppState&, MessagePaneState&, QWidget*)> banners;
    std::function<QWidget*(AppState&, MessagePaneState&, PaneSheetOpener&, VoiceRecorder&,
                           SpeechInputHelper&, QWidget*)>
        composer;
    std::function<QWidget*(AppState&, MessagePaneState&, QWidget*)> emojiPanel;
    PaneSheets sheets;
};

using SharedPanePieces = std::shared_ptr<const MessagePanePieces>;

} // namespace kivo
