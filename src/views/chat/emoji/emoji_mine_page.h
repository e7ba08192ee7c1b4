#pragma once

// The panel's "mine" tab: the installed packs as a row of cards over the
// favourite stickers, or, while a pack is browsed, its stickers under a
// back button. With neither favourites nor packs it reads "加载中…" while a
// reload runs and the hint to visit the store after it.

#include "models/stickers/sticker_entry.h"

#include <QWidget>

#include <functional>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace kivo {

class CardGridView;
class EmojiPanelState;
class RemotePictureLoader;

class EmojiMinePage : public QWidget {
    Q_OBJECT
public:
    EmojiMinePage(EmojiPanelState& state, RemotePictureLoader* loader,
                  std::function<void(const StickerEntry&)> onTap, QWidget* parent = nullptr);

    static QString loadingText() { return QStringLiteral("加载中…"); }
    static QString emptyText() { return QStringLiteral("暂无收藏表情，去商店安装表情包"); }

    // The pieces, for tests.
    QLabel* installedHeading() const { return m_installedHeading; }
    QListView* packRow() const { return m_packRow; }
    CardGridView* collectGrid() const { return m_collectGrid; }
    QLabel* hintLabel() const { return m_hint; }
    QPushButton* backButton() const { return m_back; }
    CardGridView* packGrid() const { return m_packGrid; }
    bool browsing() const;

private:
    QWidget* makeOverview(std::function<void(const StickerEntry&)> onTap);
    QWidget* makeBrowser(std::function<void(const StickerEntry&)> onTap);
    void refresh();

    EmojiPanelState& m_state;
    RemotePictureLoader* m_loader;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_overview = nullptr;
    QWidget* m_browser = nullptr;
    QLabel* m_installedHeading = nullptr;
    QListView* m_packRow = nullptr;
    CardGridView* m_collectGrid = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_back = nullptr;
    CardGridView* m_packGrid = nullptr;
};

} // namespace kivo
