#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace kivo {

class AppState;
class ComposerTextEdit;
class ComposerToolbar;
class HoldToTalkBar;
class MessagePaneState;
class PaneSheetOpener;
class SpeechInputHelper;
class VoiceRecorder;

// The input bar at the foot of the conversation: the tool row, then either
// the growing text field with its send button or the hold-to-talk bar, and
// while speech input listens, the row with the words heard so far. It keeps
// no state of its own beyond the press in progress: everything lives in the
// pane's state, the pane's recorder and speech helper, and the store.
class ComposerView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    ComposerView(AppState& store, MessagePaneState& pane, PaneSheetOpener& sheets,
                 VoiceRecorder& recorder, SpeechInputHelper& speech, QWidget* parent = nullptr);
    ~ComposerView() override;

    // The send lock's clock; the current time unless a test sets another.
    void setClock(Clock clock);

    // Sends the trimmed draft, unless it is blank or a send happened less
    // than the lock's time ago.
    void sendDraft();
    // Starts listening with the draft as the base, or stops listening.
    QCoro::Task<> toggleSpeechInput();
    void beginRecord();
    // Sends the clip, or discards it when cancel is set.
    QCoro::Task<> endRecord(bool cancel);
    // Loads the open group's members into the pane's candidates.
    QCoro::Task<> loadAtCandidates(QString search);
    // The caption of the hold-to-talk bar now.
    QString holdLabel() const;

    ComposerToolbar* toolbar() const { return m_toolbar; }
    ComposerTextEdit* textField() const { return m_edit; }
    QPushButton* sendButton() const { return m_send; }
    HoldToTalkBar* holdToTalkBar() const { return m_holdBar; }
    QWidget* listeningRow() const { return m_listenRow; }
    QLabel* listeningText() const { return m_listenText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildTextRow();
    QWidget* buildListeningRow();
    void onDraftChanged();
    void onTextEdited();
    void onInputFocusedChanged();
    void onPressed(QPoint at);
    void onMoved(QPoint at);
    void onReleased();
    void onInterrupted();
    void refreshVoice();
    void refreshListening();
    void showMode();

    AppState& m_store;
    MessagePaneState& m_pane;
    VoiceRecorder& m_recorder;
    SpeechInputHelper& m_speech;
    // The pane may tear its state down before its children.
    QPointer<MessagePaneState> m_paneGuard;
    QPointer<VoiceRecorder> m_recorderGuard;
    Clock m_clock;

    ComposerToolbar* m_toolbar = nullptr;
    QWidget* m_textRow = nullptr;
    ComposerTextEdit* m_edit = nullptr;
    QPushButton* m_send = nullptr;
    HoldToTalkBar* m_holdBar = nullptr;
    QWidget* m_listenRow = nullptr;
    QLabel* m_listenText = nullptr;

    bool m_syncingText = false;
    // The recorder's own limit stopped this press's recording (its clip is
    // kept for the release).
    bool m_limitReached = false;
    // This press's recording never started: its release has nothing to end.
    bool m_startFailed = false;
};

} // namespace kivo
