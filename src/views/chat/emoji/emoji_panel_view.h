#pragma once

// The emoji and sticker picker a host shows under its text input: a strip
// 280 points high with the content of the current tab (the built-in emoji,
// "mine", the sticker store) over a tab bar with a close button. It talks to
// its host through three callbacks only: an emoji's code to insert (the
// panel stays open), a sticker to send (then it asks to be closed), and
// close. Each opening is a new panel: it starts on the emoji tab and asks
// once for the favourites and installed packs when first shown.

#include "services/store/emotions/emoji_panel_state.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kivo {

class CardGridView;
class EmojiMinePage;
class EmotionStore;
class RemotePictureLoader;
class StickerStorePage;
struct StickerEntry;

class EmojiPanelView : public QWidget {
    Q_OBJECT
public:
    using Tab = EmojiPanelState::Tab;
    using InsertText = std::function<void(const QString& text)>;
    using SendSticker =
        std::function<void(int kind, const QString& emotion, int width, int height)>;
    using Close = std::function<void()>;

    // Pictures come through `loader`, else the shared loader.
    EmojiPanelView(EmotionStore& store, InsertText onInsertText, SendSticker onSendSticker,
                   Close onClose, RemotePictureLoader* loader = nullptr, QWidget* parent = nullptr);

    EmojiPanelState* state() const { return m_state; }

    // The pieces, for tests and accessibility.
    QPushButton* tabButton(Tab tab) const;
    QToolButton* closeButton() const { return m_close; }
    CardGridView* emojiGrid() const { return m_emojiGrid; }
    EmojiMinePage* minePage() const { return m_mine; }
    StickerStorePage* storePage() const { return m_store; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeTabBar();
    void tapSticker(const StickerEntry& entry);
    void refreshTabs();

    EmojiPanelState* m_state = nullptr;
    InsertText m_onInsertText;
    SendSticker m_onSendSticker;
    Close m_onClose;
    RemotePictureLoader* m_loader = nullptr;
    bool m_shown = false;
    QStackedWidget* m_content = nullptr;
    CardGridView* m_emojiGrid = nullptr;
    EmojiMinePage* m_mine = nullptr;
    StickerStorePage* m_store = nullptr;
    QList<QPushButton*> m_tabButtons;
    QToolButton* m_close = nullptr;
};

} // namespace kivo
