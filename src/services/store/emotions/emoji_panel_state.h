#pragma once

// One emoji panel's state: the tab shown, the favourite stickers and the
// installed packs ("mine", with the pack being browsed), and the sticker
// store (the search, the list, the open pack, its install). The panel that
// owns it lives from its opening to its closing; a reopened panel starts
// afresh. Every load is silent: a failure reads as an empty list. Loads are
// neither queued nor cancelled: of overlapping ones the last to end writes
// its list, and the one loading flag, shared by both reloads, is cleared by
// whichever ends first. Nothing is written once the state is gone. Main
// thread only.

#include "models/stickers/emj_pack.h"
#include "services/store/lists/emj_pack_list_model.h"
#include "services/store/lists/sticker_entry_list_model.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo {

class EmojiPanelState : public QObject {
    Q_OBJECT
    Q_PROPERTY(Tab tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString keyword READ keyword WRITE setKeyword NOTIFY keywordChanged)
    Q_PROPERTY(bool storeInstalled READ storeInstalled NOTIFY storeInstalledChanged)

public:
    // The tabs, in the tab bar's order.
    enum class Tab { emoji = 0, mine = 1, store = 2 };
    Q_ENUM(Tab)
    static QList<Tab> allTabs();
    static std::optional<Tab> tabFromRaw(int raw);
    static QString tabTitle(Tab tab);
    // The log line of a failed install or removal starts so.
    static constexpr const char* kInstallFailurePrefix = "[emj] install/uninstall ";

    explicit EmojiPanelState(QObject* parent = nullptr);

    Tab tab() const { return m_tab; }
    // Shows another tab; "mine" and the store reload, the emoji tab loads
    // nothing. The tab shown changes nothing.
    void setTab(Tab tab);
    bool loading() const { return m_loading; }

    // --- Mine ----------------------------------------------------------------
    StickerEntryListModel* collects() const { return m_collects; }
    EmjPackListModel* myPacks() const { return m_myPacks; }
    StickerEntryListModel* packItems() const { return m_packItems; }
    const std::optional<EmjPack>& browsingPack() const { return m_browsingPack; }
    // The favourites and the installed packs, asked for together; the
    // favourites are written first, then the packs.
    QCoro::Task<> reloadMine();
    // Browses an installed pack: its items, else the items of its detail.
    QCoro::Task<> openMyPack(EmjPack pack);
    // Back to the overview of "mine".
    void closeMyPack();

    // --- The store -----------------------------------------------------------
    const QString& keyword() const { return m_keyword; }
    void setKeyword(const QString& keyword);
    EmjPackListModel* storePacks() const { return m_storePacks; }
    const std::optional<EmjPack>& storeDetail() const { return m_storeDetail; }
    StickerEntryListModel* storeItems() const { return m_storeItems; }
    bool storeInstalled() const { return m_storeInstalled; }
    const std::optional<qint64>& busyId() const { return m_busyId; }
    // The store's packs for the keyword trimmed of spaces and tabs.
    QCoro::Task<> reloadStore();
    // Opens a pack's detail at once and fills it from the server.
    QCoro::Task<> openStoreDetail(EmjPack pack);
    // Back to the list, which stays as it was.
    void closeStoreDetail();
    // Installs the open pack, or removes it when it counts as installed;
    // after success both lists reload.
    QCoro::Task<> toggleInstall(EmjPack pack);

Q_SIGNALS:
    void tabChanged();
    void loadingChanged();
    void browsingPackChanged();
    void keywordChanged();
    void storeDetailChanged();
    void storeInstalledChanged();
    void busyIdChanged();

private:
    void setLoading(bool on);
    void setBrowsingPack(std::optional<EmjPack> pack);
    void setStoreDetail(std::optional<EmjPack> pack);
    void setStoreInstalled(bool on);
    void setBusyId(std::optional<qint64> id);

    Tab m_tab = Tab::emoji;
    bool m_loading = false;
    StickerEntryListModel* m_collects = nullptr;
    EmjPackListModel* m_myPacks = nullptr;
    StickerEntryListModel* m_packItems = nullptr;
    std::optional<EmjPack> m_browsingPack;
    QString m_keyword;
    EmjPackListModel* m_storePacks = nullptr;
    std::optional<EmjPack> m_storeDetail;
    StickerEntryListModel* m_storeItems = nullptr;
    bool m_storeInstalled = false;
    std::optional<qint64> m_busyId;
};

} // namespace kivo
