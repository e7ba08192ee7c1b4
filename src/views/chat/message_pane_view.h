#pragma once

#include "platform/voice_backends.h"
#include "views/chat/message_pane_state.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace kivo {

class AppState;
class ConversationHeaderView;
class PaneSheetPresenter;
class SpeechInputHelper;
class VoicePlayer;
class VoiceRecorder;

// The open conversation: the header, a divider, the message list, the emoji
// panel while it is shown, the composer banners and the input bar, stacked
// on the conversation background. It owns the state its pieces share, the
// voice recorder, speech input and voice player (made when the pane is first
// shown), and the presenter of its sheets. A chat switch keeps the pane and
// resets what a new conversation must not inherit.
class MessagePaneView : public QWidget {
    Q_OBJECT
public:
    // `voice` holds the back-ends of the pane's voice recorder, speech input
    // and voice player; without pieces the pane shows placeholders and opens
    // no sheet.
    MessagePaneView(AppState& state, VoiceBackends voice, SharedPanePieces pieces = {},
                    QWidget* parent = nullptr);
    ~MessagePaneView() override;

    MessagePaneState& paneState() { return *m_pane; }
    PaneSheetPresenter* presenter() const { return m_presenter; }
    ConversationHeaderView* header() const { return m_header; }
    // The hosted pieces (a placeholder where no feature supplied one); null
    // until the pane is first shown.
    QWidget* listPiece() const { return m_list; }
    QWidget* emojiPanel() const { return m_emoji; }
    QWidget* bannersPiece() const { return m_banners; }
    QWidget* composerPiece() const { return m_composer; }
    // Null until the pane is first shown.
    VoiceRecorder* voiceRecorder() const { return m_recorder.get(); }
    SpeechInputHelper* speechInput() const { return m_speech.get(); }
    VoicePlayer* voicePlayer() const { return m_player.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildPieces();
    void updateEmojiPanel();
    void onSelectionChanged();
    void resetForChatSwitch();

    AppState& m_state;
    VoiceBackends m_voice;
    SharedPanePieces m_pieces;
    MessagePaneState* m_pane = nullptr;
    PaneSheetPresenter* m_presenter = nullptr;
    QVBoxLayout* m_layout = nullptr;
    ConversationHeaderView* m_header = nullptr;
    QPointer<QWidget> m_list;
    QPointer<QWidget> m_emoji;
    QWidget* m_emojiDivider = nullptr;
    QPointer<QWidget> m_banners;
    QPointer<QWidget> m_composer;
    std::unique_ptr<VoiceRecorder> m_recorder;
    std::unique_ptr<SpeechInputHelper> m_speech;
    std::unique_ptr<VoicePlayer> m_player;
    std::optional<qint64> m_shownChat;
};

} // namespace kivo
