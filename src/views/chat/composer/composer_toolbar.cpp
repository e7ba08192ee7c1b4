/*
 * Builds the composer's tool row: one icon button per Tool, a text button for merge forward, and
 * the voice-mode toggle pushed to the right. Every button's click goes to trigger, which either
 * flips pane or store state or asks PaneSheetOpener for a sheet. refresh then redraws icons,
 * colours, visibility and enabled state from that state; it runs on every related change signal
 * and reaches buttons through m_buttons, so each tool must be added before the first refresh.
 * setSymbol caches the last name and colour per tool so unchanged icons are not rendered again.
 */
#include "views/chat/composer/composer_toolbar.h"

#include "services/speech/speech_input_helper.h"
#include "services/store/app_state.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "services/store/session_store.h"
#include "views/chat/composer/composer_style.h"
#include "views/chat/message_pane_state.h"
#include "views/chat/pane_sheet_opener.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace kivo {

namespace S = ComposerStyle;

ComposerToolbar::ComposerToolbar(AppState& store, MessagePaneState& pane, PaneSheetOpener& sheets,
                                 SpeechInputHelper& speech, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_pane(pane)
    , m_sheets(sheets)
    , m_speech(speech) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(S::kToolPadH, 0, S::kToolPadH, 0);
    row->setSpacing(S::kToolSpacing);

    // The order of these calls is the on-screen order, left to right.
    row->addWidget(addSymbolButton(Tool::emoji, QStringLiteral("表情")));
    row->addWidget(addSymbolButton(Tool::screenshot, QStringLiteral("截图")));
    row->addWidget(addSymbolButton(Tool::image, QStringLiteral("图片")));
    row->addWidget(addSymbolButton(Tool::file, QStringLiteral("文件")));
    row->addWidget(addSymbolButton(Tool::location, QStringLiteral("位置")));
    row->addWidget(addSymbolButton(Tool::redPacket, QStringLiteral("红包")));
    row->addWidget(addSymbolButton(Tool::transfer, QStringLiteral("转账")));
    row->addWidget(addSymbolButton(Tool::relay, QStringLiteral("接龙")));
    row->addWidget(addSymbolButton(Tool::burn, QStringLiteral("阅后即焚")));
    row->addWidget(addSymbolButton(Tool::multiSelect, QStringLiteral("多选合并转发")));

    // Merge forward is a text button, not an icon, so it skips addSymbolButton and is registered
    // in m_buttons by hand.
    auto* merge = new QToolButton(this);
    merge->setText(QStringLiteral("合并转发"));
    merge->setAccessibleName(merge->text());
    merge->setAutoRaise(true);
    merge->setCursor(Qt::PointingHandCursor);
    QFont f = merge->font();
    f.setPixelSize(S::kToolTextSize);
    merge->setFont(f);
    connect(merge, &QToolButton::clicked, this, [this] { trigger(Tool::mergeForward); });
    m_buttons.insert(Tool::mergeForward, merge);
    row->addWidget(merge);

    row->addWidget(addSymbolButton(Tool::collect, QStringLiteral("收藏")));
    row->addWidget(addSymbolButton(Tool::speech, QStringLiteral("语音输入（转文字）")));
    // The stretch pushes the voice-mode toggle to the far right of the row.
    row->addStretch(1);
    row->addWidget(addSymbolButton(Tool::voiceMode, QStringLiteral("切换语音")));

    const auto refreshLater = [this] { refresh(); };
    connect(&m_pane, &MessagePaneState::showEmojiPickerChanged, this, refreshLater);
    connect(&m_pane, &MessagePaneState::voiceModeChanged, this, refreshLater);
    connect(m_store.conversation(), &ConversationStore::isCapturingScreenshotChanged, this,
            refreshLater);
    // A chat switch can swap transfer and relay, which depends on whether the selected chat is a
    // group.
    connect(m_store.conversation(), &ConversationStore::selectedSessionIDChanged, this,
            refreshLater);
    connect(m_store.conversation(), &ConversationStore::burnAfterReadEnabledChanged, this,
            refreshLater);
    connect(m_store.conversation(), &ConversationStore::multiSelectModeChanged, this, refreshLater);
    connect(m_store.conversation(), &ConversationStore::selectedMessageMidsChanged, this,
            refreshLater);
    // refresh reads selectedSession again on each of these list changes, so a change to the
    // selected chat's row reaches the transfer and relay buttons.
    connect(m_store.sessions()->list(), &QAbstractItemModel::dataChanged, this, refreshLater);
    connect(m_store.sessions()->list(), &QAbstractItemModel::modelReset, this, refreshLater);
    connect(m_store.sessions()->list(), &QAbstractItemModel::rowsInserted, this, refreshLater);
    connect(&m_speech, &SpeechInputHelper::isListeningChanged, this, refreshLater);
    // Every button exists by now, so each m_buttons.value inside refresh finds its button.
    refresh();
}

QToolButton* ComposerToolbar::addSymbolButton(Tool tool, const QString& tooltip) {
    auto* button = new QToolButton(this);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(S::kToolSymbolSize, S::kToolSymbolSize));
    button->setStyleSheet(QStringLiteral("QToolButton{border:none;padding:0;background:none;}"));
    // The tool is captured by value, so each button always triggers its own tool.
    connect(button, &QToolButton::clicked, this, [this, tool] { trigger(tool); });
    m_buttons.insert(tool, button);
    return button;
}

void ComposerToolbar::setSymbol(Tool tool, const QString& name, const QColor& colour) {
    // Rebuilding the pixmap is skipped when both the symbol name and the colour match the last
    // call for that tool.
    if (m_symbols.value(tool) == name && m_colours.value(tool) == colour) return;
    m_symbols.insert(tool, name);
    m_colours.insert(tool, colour);
    // The pixmap is rendered at this widget's device pixel ratio.
    m_buttons.value(tool)->setIcon(
        QIcon(SymbolIcon::pixmap(name, S::kToolSymbolSize, colour, devicePixelRatioF())));
}

void ComposerToolbar::refresh() {
    const QColor secondary = Theme::textSecondary();
    setSymbol(Tool::emoji, QStringLiteral("face.smiling"),
              m_pane.showEmojiPicker ? Theme::primary() : secondary);
    setSymbol(Tool::screenshot, QStringLiteral("scissors"), secondary);
    // Disabled while a capture is running, so a second click cannot start another one.
    m_buttons.value(Tool::screenshot)->setEnabled(!m_store.conversation()->isCapturingScreenshot());
    setSymbol(Tool::image, QStringLiteral("photo"), secondary);
    setSymbol(Tool::file, QStringLiteral("folder"), secondary);
    setSymbol(Tool::location, QStringLiteral("location"), secondary);
    setSymbol(Tool::redPacket, QStringLiteral("envelope.fill"), secondary);
    setSymbol(Tool::transfer, QStringLiteral("yensign.circle"), secondary);
    setSymbol(Tool::relay, QStringLiteral("list.number"), secondary);

    // A transfer goes to one person: groups (and no chat) get the relay.
    const std::optional<ChatSession> chat = m_store.conversation()->selectedSession();
    // Only a selected chat that is not a group shows transfer; no chat or a group shows relay, so
    // exactly one of the two is visible.
    const bool transfer = chat && !chat->isGroup();
    m_buttons.value(Tool::transfer)->setVisible(transfer);
    m_buttons.value(Tool::relay)->setVisible(!transfer);

    const bool burn = m_store.conversation()->burnAfterReadEnabled();
    setSymbol(Tool::burn, burn ? QStringLiteral("flame.fill") : QStringLiteral("flame"),
              burn ? S::kBurnOn : secondary);
    const bool multi = m_store.conversation()->multiSelectMode();
    setSymbol(Tool::multiSelect,
              multi ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("checkmark.circle"),
              multi ? Theme::primary() : secondary);
    QToolButton* merge = m_buttons.value(Tool::mergeForward);
    // The merge button appears only in multi-select mode and is enabled only when at least one
    // message is selected.
    merge->setVisible(multi);
    merge->setEnabled(!m_store.conversation()->selectedMessageMids().isEmpty());

    setSymbol(Tool::collect, QStringLiteral("star"), secondary);
    const bool listening = m_speech.isListening();
    setSymbol(Tool::speech,
              listening ? QStringLiteral("waveform.circle.fill") : QStringLiteral("waveform"),
              listening ? Theme::primary() : secondary);

    const bool voice = m_pane.voiceMode;
    // The icon names the mode a click switches to: the keyboard while in voice mode, the mic
    // otherwise.
    setSymbol(Tool::voiceMode, voice ? QStringLiteral("keyboard") : QStringLiteral("mic"),
              secondary);
    QToolButton* voiceButton = m_buttons.value(Tool::voiceMode);
    const QString voiceTip = voice ? QStringLiteral("切换键盘") : QStringLiteral("切换语音");
    voiceButton->setToolTip(voiceTip);
    voiceButton->setAccessibleName(voiceTip);
}

void ComposerToolbar::trigger(Tool tool) {
    switch (tool) {
    case Tool::emoji: {
        // Opening the emoji picker takes focus from the input and stops speech input; closing it
        // touches neither.
        const bool open = !m_pane.showEmojiPicker;
        m_pane.setShowEmojiPicker(open);
        if (open) {
            m_pane.setInputFocused(false);
            m_speech.stop();
        }
        break;
    }
    case Tool::screenshot: {
        // The capture is not awaited; the disabled screenshot button keeps clicks out until
        // isCapturingScreenshotChanged reaches refresh.
        [[maybe_unused]] auto task = m_store.conversation()->captureScreenshotAndSendOrCopy();
        break;
    }
    case Tool::image:
        m_sheets.presentImageImporter();
        break;
    case Tool::file:
        m_sheets.presentFileImporter();
        break;
    case Tool::location:
        m_sheets.presentLocation();
        break;
    case Tool::redPacket:
        m_sheets.presentRedPacket();
        break;
    case Tool::transfer:
        m_sheets.presentTransfer();
        break;
    case Tool::relay:
        m_sheets.presentRelayCreate();
        break;
    case Tool::burn:
        m_store.conversation()->setBurnAfterReadEnabled(
            !m_store.conversation()->burnAfterReadEnabled());
        break;
    case Tool::multiSelect:
        m_store.conversation()->toggleMultiSelect();
        break;
    case Tool::mergeForward:
        // The picker lists contacts: fetch them if none were ever loaded.
        if (m_store.contacts()->friends()->isEmpty() && m_store.contacts()->groups()->isEmpty()) {
            [[maybe_unused]] auto task = m_store.contacts()->refreshContacts(true);
        }
        // The sheet opens right away, without waiting for the contacts refresh above.
        m_sheets.presentMergeTarget();
        break;
    case Tool::collect:
        m_sheets.presentCollectList();
        break;
    case Tool::speech:
        // Speech input is started by whoever listens to this signal; the toolbar only reflects
        // isListening.
        Q_EMIT speechRequested();
        break;
    case Tool::voiceMode: {
        const bool voice = !m_pane.voiceMode;
        m_pane.setVoiceMode(voice);
        // Entering voice mode stops speech input; leaving it does not start anything.
        if (voice) m_speech.stop();
        break;
    }
    }
}

} // namespace kivo
