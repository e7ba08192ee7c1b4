/*
 * Defines the composer setters that more than one pane piece watches. Each one stores the new
 * value and emits its change signal, and does nothing when the value is unchanged.
 */
#include "views/chat/message_pane_state.h"

namespace kivo {

// The equality check comes before the move, so repeated writes such as the chat-switch reset emit
// nothing. The signal fires only once the field already holds the new value.
#define KIVO_VALUE_SETTER(Name, Field, Type, Signal)                                               \
    void MessagePaneState::Name(Type value) {                                                      \
        if (Field == value) return;                                                                \
        Field = std::move(value);                                                                  \
        emit Signal();                                                                             \
    }

KIVO_VALUE_SETTER(setDraft, draft, const QString&, draftChanged)
KIVO_VALUE_SETTER(setInputFocused, inputFocused, bool, inputFocusedChanged)
KIVO_VALUE_SETTER(setVoiceMode, voiceMode, bool, voiceModeChanged)
KIVO_VALUE_SETTER(setShowEmojiPicker, showEmojiPicker, bool, showEmojiPickerChanged)
KIVO_VALUE_SETTER(setShowAtPicker, showAtPicker, bool, showAtPickerChanged)
KIVO_VALUE_SETTER(setAtCandidates, atCandidates, QList<AtGroupUser>, atCandidatesChanged)
KIVO_VALUE_SETTER(setShowReeditBanner, showReeditBanner, bool, showReeditBannerChanged)

#undef KIVO_VALUE_SETTER

} // namespace kivo
