#pragma once

// The panel's store tab: a search field (Return searches, typing does not)
// over the store's pack cards, or the open pack's detail with its stickers
// and the install button. A failed search reads "暂无表情包".

#include "models/stickers/sticker_entry.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace kivo {

class BusySpinner;
class CardGridView;
class EmojiPanelState;
class RemotePictureLoader;

class StickerStorePage : public QWidget {
    Q_OBJECT
public:
    StickerStorePage(EmojiPanelState& state, RemotePictureLoader* loader,
                     std::function<void(const StickerEntry&)> onTap, QWidget* parent = nullptr);

    static QString emptyText() { return QStringLiteral("暂无表情包"); }

    // The pieces, for tests.
    QLineEdit* searchField() const { return m_search; }
    CardGridView* packGrid() const { return m_packGrid; }
    QLabel* emptyLabel() const { return m_empty; }
    BusySpinner* spinner() const { return m_spinner; }
    QPushButton* backButton() const { return m_back; }
    QLabel* titleLabel() const { return m_title; }
    QPushButton* installButton() const { return m_install; }
    CardGridView* itemGrid() const { return m_itemGrid; }
    bool showingDetail() const;

private:
    QWidget* makeList();
    QWidget* makeDetail(std::function<void(const StickerEntry&)> onTap);
    void refresh();
    void refreshInstallButton();

    EmojiPanelState& m_state;
    RemotePictureLoader* m_loader;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_list = nullptr;
    QWidget* m_detail = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_listBody = nullptr;
    QWidget* m_spinnerPage = nullptr;
    BusySpinner* m_spinner = nullptr;
    QLabel* m_empty = nullptr;
    CardGridView* m_packGrid = nullptr;
    QPushButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_install = nullptr;
    CardGridView* m_itemGrid = nullptr;
};

} // namespace kivo
