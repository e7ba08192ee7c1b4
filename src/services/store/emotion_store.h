#pragma once

// Emoji, stickers and favourites: the scopes of the emoji panel (favourite
// stickers, installed packs, the sticker store) and of the favourites
// sheet. Each scope belongs to the view that asked for it and ends with it;
// the store itself keeps nothing between them, since every request runs in
// the signed-in user's session. Main thread only.

#include <QObject>

namespace kivo {

class CollectListState;
class EmojiPanelState;

class EmotionStore : public QObject {
    Q_OBJECT
public:
    explicit EmotionStore(QObject* parent = nullptr);
    ~EmotionStore() override;

    // A new panel's state, owned by `owner` (the panel).
    EmojiPanelState* makePanel(QObject* owner);
    // A new favourites sheet's state, owned by `owner` (the sheet).
    CollectListState* makeCollectList(QObject* owner);
};

} // namespace kivo
