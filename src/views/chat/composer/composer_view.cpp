/*
 * Builds the chat input bar and ties it to the pane state, the store, the voice recorder and the
 * speech helper. The constructor stacks the toolbar, the text row, the hold-to-talk bar and the
 * listening row in one column. It then connects signals so that the pane's draft, focus and voice
 * mode drive the widgets, and edits flow back into the pane. A hold-to-talk press runs through
 * onPressed, onMoved and then onReleased or onInterrupted, which start the recorder in beginRecord
 * and settle it in endRecord; all of them share pane.pressOrigin and cancelBySlide. Speech input
 * and clip sending run as coroutines that test QPointer guards after each suspension.
 */
#include "views/chat/composer/composer_view.h"

#include "platform/media_error.h"
#include "services/media/voice_recorder.h"
#include "services/speech/speech_input_helper.h"
#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "views/chat/composer/at_candidates_loader.h"
#include "views/chat/composer/composer_style.h"
#include "views/chat/composer/composer_text_edit.h"
#include "views/chat/composer/composer_toolbar.h"
#include "views/chat/composer/hold_to_talk_bar.h"
#include "views/chat/message_pane_state.h"
#include "views/common/busy_spinner.h"
#include "views/common/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace kivo {

namespace S = ComposerStyle;

namespace {

// The white rounded field the text edit sits in, padded on every side.
class FieldFrame : public QWidget {
public:
    explicit FieldFrame(QWidget* parent)
        : QWidget(parent) {}

protected:
    // Fills only the rounded shape, so the corners stay unpainted and the bar's background painted
    // by the parent shows through them.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), S::kTextRadius, S::kTextRadius);
        painter.fillPath(path, Qt::white);
    }
};

// The disabled state uses the primary colour with its alpha lowered to kSendDisabledOpacity,
// written with HexArgb because the default name() form drops the alpha.
QString sendButtonSheet() {
    const QColor fill = Theme::primary();
    QColor faded = fill;
    faded.setAlphaF(S::kSendDisabledOpacity);
    return QStringLiteral("QPushButton{color:white;background:%1;border:none;border-radius:%2px;"
                          "padding:%3px %4px;font-size:%5px;font-weight:600;}"
                          "QPushButton:disabled{background:%6;}")
        .arg(fill.name())
        .arg(S::kSendRadius)
        .arg(S::kSendPadV)
        .arg(S::kSendPadH)
        .arg(S::kSendTextSize)
        .arg(faded.name(QColor::HexArgb));
}

} // namespace

// The guards are QPointer copies of the pane and recorder, so the destructor can tell whether they
// still exist; the clock is only read by sendDraft.
ComposerView::ComposerView(AppState& store, MessagePaneState& pane, PaneSheetOpener& sheets,
                           VoiceRecorder& recorder, SpeechInputHelper& speech, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_pane(pane)
    , m_recorder(recorder)
    , m_speech(speech)
    , m_paneGuard(&pane)
    , m_recorderGuard(&recorder)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); }) {
    // paintEvent fills the whole rect, so Qt can skip clearing the background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(S::kBarPadding, S::kBarPadding, S::kBarPadding, S::kBarPadding);
    column->setSpacing(S::kBarSpacing);

    // The toolbar receives the sheet opener; the composer itself never keeps it.
    m_toolbar = new ComposerToolbar(store, pane, sheets, speech, this);
    column->addWidget(m_toolbar);

    // Both the text row and the hold bar stay in the layout; showMode only toggles which one is
    // visible.
    m_textRow = buildTextRow();
    m_holdBar = new HoldToTalkBar(this);
    column->addWidget(m_textRow);
    column->addWidget(m_holdBar);

    m_listenRow = buildListeningRow();
    column->addWidget(m_listenRow);

    // The task is not awaited here; toggleSpeechInput guards what it touches after resuming,
    // because this view may be gone by then.
    connect(m_toolbar, &ComposerToolbar::speechRequested, this,
            [this] { [[maybe_unused]] auto task = toggleSpeechInput(); });
    connect(&m_pane, &MessagePaneState::draftChanged, this, &ComposerView::onDraftChanged);
    connect(&m_pane, &MessagePaneState::inputFocusedChanged, this,
            &ComposerView::onInputFocusedChanged);
    connect(&m_pane, &MessagePaneState::voiceModeChanged, this, &ComposerView::showMode);
    connect(m_store.account(), &AccountStore::enterToSendChanged, this,
            [this] { m_edit->setReturnSends(m_store.account()->enterToSend()); });

    connect(m_holdBar, &HoldToTalkBar::pressed, this, &ComposerView::onPressed);
    connect(m_holdBar, &HoldToTalkBar::moved, this, &ComposerView::onMoved);
    connect(m_holdBar, &HoldToTalkBar::released, this, &ComposerView::onReleased);
    connect(m_holdBar, &HoldToTalkBar::interrupted, this, &ComposerView::onInterrupted);
    // Every elapsed tick rebuilds the caption, which is how the seconds count in the hold bar
    // advances.
    connect(&m_recorder, &VoiceRecorder::isRecordingChanged, this, &ComposerView::refreshVoice);
    connect(&m_recorder, &VoiceRecorder::elapsedChanged, this, &ComposerView::refreshVoice);
    // Only records the fact; endRecord reads it on release to choose the right error text.
    connect(&m_recorder, &VoiceRecorder::limitReached, this, [this] { m_limitReached = true; });
    // A chat switch ends a press whose release would land in another chat.
    connect(m_store.conversation(), &ConversationStore::selectedSessionIDChanged, this, [this] {
        if (m_pane.pressOrigin) onInterrupted();
    });

    connect(&m_speech, &SpeechInputHelper::isListeningChanged, this,
            &ComposerView::refreshListening);
    connect(&m_speech, &SpeechInputHelper::partialTextChanged, this,
            &ComposerView::refreshListening);

    // The initial refreshes run after every connect, so the widgets start from the current pane,
    // recorder and speech state instead of waiting for the first change signal.
    m_edit->setReturnSends(m_store.account()->enterToSend());
    showMode();
    onDraftChanged();
    refreshVoice();
    refreshListening();
}

ComposerView::~ComposerView() {
    // Closing the window hides and unfocuses the children after this
    // object is gone: their signals must not reach it any more.
    m_holdBar->disconnect(this);
    m_edit->disconnect(this);
    m_toolbar->disconnect(this);
    // A press cut short by the composer going away records no further.
    if (m_paneGuard && m_paneGuard->pressOrigin) {
        // Clearing pressOrigin and cancelBySlide leaves the pane ready for a fresh press; the
        // guards are tested because the pane or recorder may already be destroyed.
        m_paneGuard->pressOrigin.reset();
        m_paneGuard->cancelBySlide = false;
        if (m_recorderGuard) m_recorderGuard->cancel();
    }
}

void ComposerView::setClock(Clock clock) {
    m_clock = std::move(clock);
}

// Creates m_edit and m_send; the constructor calls it before anything that touches either of them,
// such as setReturnSends and onDraftChanged.
QWidget* ComposerView::buildTextRow() {
    auto* rowWidget = new QWidget(this);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(S::kTextRowSpacing);

    auto* frame = new FieldFrame(rowWidget);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(S::kTextPadH, S::kTextPadV, S::kTextPadH, S::kTextPadV);
    m_edit = new ComposerTextEdit(frame);
    m_edit->setAccessibleName(QStringLiteral("消息"));
    inner->addWidget(m_edit, 0, Qt::AlignTop);
    // Stretch 1 gives the field all spare width; bottom alignment keeps the send button level with
    // the field's lower edge as the edit grows.
    row->addWidget(frame, 1, Qt::AlignBottom);

    m_send = new QPushButton(QStringLiteral("发送"), rowWidget);
    m_send->setAccessibleName(m_send->text());
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setStyleSheet(sendButtonSheet());
    row->addWidget(m_send, 0, Qt::AlignBottom);

    // The button and the edit's send request share one path, so both respect the send lock and the
    // blank-draft check.
    connect(m_send, &QPushButton::clicked, this, &ComposerView::sendDraft);
    connect(m_edit, &ComposerTextEdit::sendRequested, this, &ComposerView::sendDraft);
    // textChanged also fires when onDraftChanged writes the pane's draft into the edit;
    // m_syncingText is what stops that from being written back.
    connect(m_edit, &QPlainTextEdit::textChanged, this, &ComposerView::onTextEdited);
    connect(m_edit, &ComposerTextEdit::focusChanged, this, [this](bool focused) {
        // Focus lost to another window comes back with it; only a focus
        // change inside the window is the user's.
        if (!focused && !isActiveWindow()) return;
        m_pane.setInputFocused(focused);
    });
    return rowWidget;
}

QWidget* ComposerView::buildListeningRow() {
    auto* rowWidget = new QWidget(this);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(S::kListenPadH, 0, S::kListenPadH, 0);
    row->setSpacing(S::kListenSpacing);
    row->addWidget(new BusySpinner(S::kListenSpinner, Theme::textSecondary(), rowWidget));
    m_listenText = new QLabel(rowWidget);
    m_listenText->setTextFormat(Qt::PlainText);
    m_listenText->setWordWrap(true);
    QFont f = m_listenText->font();
    f.setPixelSize(S::kListenTextSize);
    m_listenText->setFont(f);
    // Caps the label at two lines of its own font; longer partial text is clipped instead of
    // growing the bar.
    m_listenText->setMaximumHeight(QFontMetrics(f).lineSpacing() * 2);
    QPalette p = m_listenText->palette();
    p.setColor(QPalette::WindowText, Theme::textSecondary());
    m_listenText->setPalette(p);
    row->addWidget(m_listenText, 1);
    auto* done = new QPushButton(QStringLiteral("完成"), rowWidget);
    done->setAccessibleName(done->text());
    done->setFlat(true);
    done->setCursor(Qt::PointingHandCursor);
    done->setStyleSheet(QStringLiteral("QPushButton{color:%1;border:none;background:none;}")
                            .arg(Theme::primary().name()));
    // Done only stops the helper; the row then hides through refreshListening once isListening
    // changes.
    connect(done, &QPushButton::clicked, this, [this] { m_speech.stop(); });
    row->addWidget(done);
    return rowWidget;
}

// The hold-to-talk bar takes the text row's place in voice mode.
void ComposerView::showMode() {
    m_textRow->setVisible(!m_pane.voiceMode);
    m_holdBar->setVisible(m_pane.voiceMode);
}

// Draws a top hairline whose alpha is the separator's alpha scaled by kBarHairlineOpacity, for
// example 0.6 × 0.5 = 0.3.
void ComposerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), S::kBarBackground);
    QColor line = Theme::separator();
    line.setAlphaF(line.alphaF() * S::kBarHairlineOpacity);
    painter.fillRect(QRectF(0, 0, width(), S::kBarHairline), line);
}

// --- The text ------------------------------------------------------------

void ComposerView::onDraftChanged() {
    // Send is enabled only for a draft with non-whitespace content, matching sendDraft's own
    // check; a draft of spaces and newlines leaves it disabled.
    m_send->setEnabled(!m_pane.draft.trimmed().isEmpty());
    // When the edit already shows the draft, nothing is rewritten, so a keystroke in the middle of
    // the text does not jump the cursor to the end.
    if (m_edit->toPlainText() == m_pane.draft) return;
    // Set around setPlainText so that onTextEdited ignores the resulting textChanged.
    m_syncingText = true;
    m_edit->setPlainText(m_pane.draft);
    m_edit->moveCursor(QTextCursor::End);
    m_syncingText = false;
}

void ComposerView::onTextEdited() {
    if (m_syncingText) return;
    m_pane.setDraft(m_edit->toPlainText());
}

void ComposerView::onInputFocusedChanged() {
    // Focus is moved only when the edit disagrees with the pane, so the focusChanged handler that
    // set the pane's flag does not loop back.
    if (m_pane.inputFocused) {
        if (!m_edit->hasFocus()) m_edit->setFocus(Qt::OtherFocusReason);
    } else if (m_edit->hasFocus()) {
        m_edit->clearFocus();
    }
}

void ComposerView::sendDraft() {
    // An invalid sendLockedUntil means there is no lock. If kSendLockMs were 500, a send at t
    // would block a second press at t+200 ms without clearing its draft, and let one at t+500 ms
    // through.
    const QDateTime now = m_clock();
    if (m_pane.sendLockedUntil.isValid() && now < m_pane.sendLockedUntil) return;
    const QString text = m_pane.draft.trimmed();
    if (text.isEmpty()) return;
    // The draft is cleared and the @ picker closed before the text is handed on, and the lock is
    // stamped with the same time that was checked.
    m_pane.setDraft(QString());
    m_pane.setShowAtPicker(false);
    m_pane.sendLockedUntil = now.addMSecs(S::kSendLockMs);
    m_store.conversation()->sendText(text);
}

// --- Speech ----------------------------------------------------------------

QCoro::Task<> ComposerView::toggleSpeechInput() {
    // A request while listening stops the helper, which makes the toolbar button a toggle.
    if (m_speech.isListening()) {
        m_speech.stop();
        co_return;
    }
    // The current draft becomes the base that transcriptions are appended to; voice mode is turned
    // off so that the text row showing the draft is visible.
    m_pane.speechBase = m_pane.draft;
    m_pane.setVoiceMode(false);

    // The callbacks and the code after the await may run after these objects are gone, so they
    // only reach them through these pointers.
    const QPointer<MessagePaneState> pane(&m_pane);
    const QPointer<AppState> store(&m_store);
    const QPointer<SpeechInputHelper> speech(&m_speech);
    // The helper always passes the whole transcription so far, so each
    // update replaces the previous one behind the base.
    const auto apply = [pane](const QString& text) {
        if (!pane) return;
        // For example, base "Hi " with updates "how" then "how are you" gives "Hi how" then "Hi
        // how are you", not "Hi howhow are you".
        pane->setDraft(pane->speechBase.isEmpty() ? text : pane->speechBase + text);
    };
    const auto applyFinal = [pane, apply](const QString& text) {
        apply(text);
        if (pane) pane->setInputFocused(true);
    };
    QCoro::Task<> starting = m_speech.start(apply, applyFinal);
    co_await starting;
    // Only the guarded store and helper are used after resuming; this view itself is not touched.
    if (!store || !speech) co_return;
    if (const std::optional<QString> error = speech->errorMessage())
        store->account()->setErrorMessage(*error);
}

void ComposerView::refreshListening() {
    const bool listening = m_speech.isListening();
    m_listenRow->setVisible(listening);
    const QString heard = m_speech.partialText();
    // Shows a placeholder until the helper has heard something.
    m_listenText->setText(heard.isEmpty() ? QStringLiteral("正在听…") : heard);
}

// --- Hold to talk ----------------------------------------------------------

QString ComposerView::holdLabel() const {
    // elapsed is truncated to whole seconds by the cast, so 3.8 s shows as 3.
    if (!m_recorder.isRecording()) return QStringLiteral("按住 说话");
    if (m_pane.cancelBySlide) return QStringLiteral("松开取消");
    return QStringLiteral("松开 发送 %1″").arg(static_cast<qint64>(m_recorder.elapsed()));
}

void ComposerView::refreshVoice() {
    m_holdBar->setCaption(holdLabel());
    using Look = HoldToTalkBar::Look;
    // Same precedence as holdLabel: not recording wins over an armed cancel, so a press whose
    // start failed looks idle.
    const Look look = !m_recorder.isRecording() ? Look::idle
                      : m_pane.cancelBySlide    ? Look::cancelArmed
                                                : Look::recording;
    m_holdBar->setLook(look);
}

void ComposerView::onPressed(QPoint at) {
    // pressOrigin being set is what marks a press in progress for every handler here; a second
    // press during one is ignored.
    if (m_pane.pressOrigin) return;
    m_pane.pressOrigin = at;
    m_pane.cancelBySlide = false;
    // beginRecord runs before refreshVoice, so the caption and look already reflect whether
    // recording started.
    beginRecord();
    refreshVoice();
}

void ComposerView::onMoved(QPoint at) {
    if (!m_pane.pressOrigin) return;
    // y grows downward: origin y 100 and current y 40 is a rise of 60, which arms the cancel when
    // it exceeds kCancelRise. Moving back down disarms it.
    m_pane.cancelBySlide = m_pane.pressOrigin->y() - at.y() > S::kCancelRise;
    refreshVoice();
}

void ComposerView::onReleased() {
    if (!m_pane.pressOrigin) return;
    // The cancel choice is passed in because cancelBySlide is reset right after this call.
    [[maybe_unused]] auto task = endRecord(m_pane.cancelBySlide);
    m_pane.pressOrigin.reset();
    m_pane.cancelBySlide = false;
    refreshVoice();
}

void ComposerView::onInterrupted() {
    if (!m_pane.pressOrigin) return;
    // An interrupted press always discards its clip.
    [[maybe_unused]] auto task = endRecord(true);
    m_pane.pressOrigin.reset();
    m_pane.cancelBySlide = false;
    refreshVoice();
}

void ComposerView::beginRecord() {
    // Both per-press flags are reset before each start, so a limit or failure from an earlier
    // press cannot affect this one.
    m_limitReached = false;
    m_startFailed = false;
    try {
        m_recorder.start();
    } catch (const MediaError& error) {
        m_startFailed = true;
        m_store.account()->setErrorMessage(error.localizedDescription());
    } catch (const std::exception& error) {
        m_startFailed = true;
        m_store.account()->setErrorMessage(QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> ComposerView::endRecord(bool cancel) {
    // A press whose recording never started already showed why; its
    // release must not replace that with a second, wrong reason.
    if (cancel || m_startFailed) {
        m_startFailed = false;
        m_recorder.cancel();
        co_return;
    }
    // Both values are captured before the await, because a new press may start and beginRecord
    // resets m_limitReached before finish completes.
    const double elapsed = m_recorder.elapsed();
    // Past the limit the recorder reads 0 s but holds the whole clip: if
    // that clip cannot be had, it was not too short.
    const bool limitReached = m_limitReached;
    m_limitReached = false;
    // After the await, only the guarded store is used.
    const QPointer<AppState> store(&m_store);
    QCoro::Task<std::optional<VoiceClip>> finishing = m_recorder.finish();
    const std::optional<VoiceClip> clip = co_await finishing;
    if (!store) co_return;
    if (clip) {
        // The send's task is not awaited; this coroutine ends here.
        [[maybe_unused]] auto task =
            store->conversation()->sendAudioData(clip->data, clip->fileName, clip->seconds);
        co_return;
    }
    // If kShortestClip were 1 s, a failed 0.4 s clip without the limit gets the too-short message,
    // while a failure after the limit or on a longer clip gets the microphone-permission message.
    store->account()->setErrorMessage(!limitReached && elapsed < S::kShortestClip
                                          ? QStringLiteral("说话时间太短")
                                          : QStringLiteral("录音失败，请检查麦克风权限后重试"));
}

QCoro::Task<> ComposerView::loadAtCandidates(QString search) {
    // search is taken by value so it lives in the coroutine frame across the suspension.
    QCoro::Task<> loading = kivo::loadAtCandidates(m_store, m_pane, std::move(search));
    co_await loading;
}

} // namespace kivo
