#include "views/chat/message_pane_view.h"

#include "services/media/voice_player.h"
#include "services/media/voice_recorder.h"
#include "services/speech/speech_input_helper.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "views/chat/chat_style.h"
#include "views/chat/conversation_header_view.h"
#include "views/chat/message_pane_pieces.h"
#include "views/chat/painted_panel.h"
#include "views/chat/pane_sheet_presenter.h"
#include "views/common/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kivo {

using namespace ChatStyle;

namespace {

QWidget* makeDivider(QWidget* parent) {
    auto* divider = new PaintedPanel(
        [](QPainter& painter, const QRect& rect) { painter.fillRect(rect, Theme::separator()); },
        parent);
    divider->setFixedHeight(kDividerHeight);
    return divider;
}

// Holds a piece's place until its feature supplies it.
QWidget* makePlaceholder(QWidget* parent, bool fills) {
    auto* placeholder = new QWidget(parent);
    placeholder->setSizePolicy(QSizePolicy::Preferred,
                               fills ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    if (!fills) placeholder->setFixedHeight(0);
    return placeholder;
}

} // namespace

MessagePaneView::MessagePaneView(AppState& state, VoiceBackends voice, SharedPanePieces pieces,
                                 QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_voice(std::move(voice))
    , m_pieces(pieces ? std::move(pieces) : std::make_shared<const MessagePanePieces>())
    , m_pane(new MessagePaneState(this))
    , m_shownChat(state.conversation()->selectedSessionID()) {
    m_presenter = new PaneSheetPresenter(state, *m_pane, m_pieces->sheets, this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_header = new ConversationHeaderView(state, *m_presenter, this);
    m_layout->addWidget(m_header);
    m_layout->addWidget(makeDivider(this));

    // Neither reaction fires for the values the pane starts with.
    connect(state.conversation(), &ConversationStore::selectedSessionIDChanged, this,
            &MessagePaneView::onSelectionChanged);
    connect(state.conversation(), &ConversationStore::reeditDraftChanged, this, [this] {
        // The store keeps no empty re-edit text: empty means none.
        m_pane->setShowReeditBanner(!m_state.conversation()->reeditDraft().isEmpty());
    });
    connect(m_pane, &MessagePaneState::showEmojiPickerChanged, this,
            &MessagePaneView::updateEmojiPanel);
}

MessagePaneView::~MessagePaneView() {
    // The pieces and open sheets hold the state and the owned objects by
    // reference: they go first.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
    delete m_presenter;
    m_speech.reset();
    m_recorder.reset();
    m_player.reset();
}

void MessagePaneView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_recorder) return;
    m_recorder = std::make_unique<VoiceRecorder>(m_voice.microphone);
    m_speech = std::make_unique<SpeechInputHelper>(m_voice.speech);
    m_player = std::make_unique<VoicePlayer>(m_voice.clipPlayers);
    buildPieces();
}

void MessagePaneView::buildPieces() {
    const MessagePanePieces& pieces = *m_pieces;
    m_list = pieces.list ? pieces.list(m_state, *m_pane, *m_presenter, *m_player, this) : nullptr;
    if (!m_list) m_list = makePlaceholder(this, true);
    m_layout->addWidget(m_list, 1);

    // The emoji panel is made each time it is opened.
    m_emojiDivider = makeDivider(this);
    m_layout->addWidget(m_emojiDivider);

    m_banners = pieces.banners ? pieces.banners(m_state, *m_pane, this) : nullptr;
    if (!m_banners) m_banners = makePlaceholder(this, false);
    m_layout->addWidget(m_banners);

    m_composer = pieces.composer
                     ? pieces.composer(m_state, *m_pane, *m_presenter, *m_recorder, *m_speech, this)
                     : nullptr;
    if (!m_composer) m_composer = makePlaceholder(this, false);
    m_layout->addWidget(m_composer);
    updateEmojiPanel();
}

void MessagePaneView::updateEmojiPanel() {
    if (!m_emojiDivider) return; // not shown yet: built with the pieces
    const bool shown = m_pane->showEmojiPicker;
    if (!shown && m_emoji) {
        // Each opening gets a new panel. The panel may be closing itself
        // from one of its own handlers: it goes once they have returned.
        QWidget* closing = m_emoji;
        m_emoji = nullptr;
        closing->hide();
        m_layout->removeWidget(closing);
        closing->deleteLater();
    }
    if (shown && !m_emoji) {
        const MessagePanePieces& pieces = *m_pieces;
        m_emoji = pieces.emojiPanel ? pieces.emojiPanel(m_state, *m_pane, this) : nullptr;
        if (!m_emoji) m_emoji = makePlaceholder(this, false);
        m_layout->insertWidget(m_layout->indexOf(m_emojiDivider), m_emoji);
        m_emoji->show();
    }
    m_emojiDivider->setVisible(shown);
}

void MessagePaneView::onSelectionChanged() {
    const std::optional<qint64> now = m_state.conversation()->selectedSessionID();
    if (now == m_shownChat) return;
    m_shownChat = now;
    resetForChatSwitch();
}

void MessagePaneView::resetForChatSwitch() {
    // What a new conversation must not inherit, in this order; the tick
    // sets, the @ candidates, the send lock and the other sheets stay.
    m_pane->setDraft(QString());
    m_pane->setVoiceMode(false);
    m_pane->setShowEmojiPicker(false);
    m_pane->setShowAtPicker(false);
    m_pane->setShowReeditBanner(false);
    m_presenter->dismiss(PaneSheet::RecallPat);
    m_presenter->dismiss(PaneSheet::ChatInfo);
    if (m_speech) m_speech->stop();
    if (m_recorder) m_recorder->cancel();
}

void MessagePaneView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::chatBg());
}

} // namespace kivo
