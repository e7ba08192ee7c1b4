/*
 * Holds one emoji panel's tab, sticker lists and open store pack, and fetches them from the
 * sticker API. Switching to the mine or store tab starts reloadMine or reloadStore. Opening a pack
 * fills packItems or storeItems, and toggleInstall installs or removes the open pack, then reloads
 * the store list and mine in turn. Every coroutine checks a QPointer after each await and stops
 * when the panel was destroyed. Failed fetches are swallowed and leave empty lists.
 */
#include "services/store/emotions/emoji_panel_state.h"

#include "network/api/api_stickers.h"
#include "util/api_error.h"
#include "util/log.h"

#include <QPointer>

namespace kivo {

namespace {

// Works for any record type that StickerEntry::of accepts and keeps the records' order.
template <class Record> QList<StickerEntry> entriesOf(const QList<Record>& records) {
    QList<StickerEntry> entries;
    entries.reserve(records.size());
    for (const Record& record : records)
        entries.append(StickerEntry::of(record));
    return entries;
}

// Spaces and tabs only: a line break typed into the field stays.
QString trimmedOfBlanks(const QString& text) {
    // For "\t hi\n " first stops at 2, last stops at 5 before the newline, giving "hi\n".
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text.at(first)))
        ++first;
    while (last > first && blank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

} // namespace

EmojiPanelState::EmojiPanelState(QObject* parent)
    : QObject(parent)
    , m_collects(new StickerEntryListModel(this))
    , m_myPacks(new EmjPackListModel(this))
    , m_packItems(new StickerEntryListModel(this))
    , m_storePacks(new EmjPackListModel(this))
    , m_storeItems(new StickerEntryListModel(this)) {
}

QList<EmojiPanelState::Tab> EmojiPanelState::allTabs() {
    return {Tab::emoji, Tab::mine, Tab::store};
}

std::optional<EmojiPanelState::Tab> EmojiPanelState::tabFromRaw(int raw) {
    // Only 0, 1 and 2 map to a tab; 3 or -1 give nothing.
    if (raw < 0 || raw > 2) return std::nullopt;
    return Tab(raw);
}

QString EmojiPanelState::tabTitle(Tab tab) {
    switch (tab) {
    case Tab::emoji:
        return QStringLiteral("表情");
    case Tab::mine:
        return QStringLiteral("收藏");
    case Tab::store:
        return QStringLiteral("商店");
    }
    // Reached only for a value outside the enum.
    return {};
}

void EmojiPanelState::setTab(Tab tab) {
    // Reselecting the shown tab starts no reload.
    if (tab == m_tab) return;
    m_tab = tab;
    Q_EMIT tabChanged();
    if (tab == Tab::mine) {
        [[maybe_unused]] auto task = reloadMine();
    } else if (tab == Tab::store) {
        [[maybe_unused]] auto task = reloadStore();
    }
}

void EmojiPanelState::setLoading(bool on) {
    if (m_loading == on) return;
    m_loading = on;
    Q_EMIT loadingChanged();
}

void EmojiPanelState::setBrowsingPack(std::optional<EmjPack> pack) {
    m_browsingPack = std::move(pack);
    Q_EMIT browsingPackChanged();
}

void EmojiPanelState::setKeyword(const QString& keyword) {
    if (m_keyword == keyword) return;
    m_keyword = keyword;
    Q_EMIT keywordChanged();
}

void EmojiPanelState::setStoreDetail(std::optional<EmjPack> pack) {
    m_storeDetail = std::move(pack);
    Q_EMIT storeDetailChanged();
}

void EmojiPanelState::setStoreInstalled(bool on) {
    if (m_storeInstalled == on) return;
    m_storeInstalled = on;
    Q_EMIT storeInstalledChanged();
}

void EmojiPanelState::setBusyId(std::optional<qint64> id) {
    if (m_busyId == id) return;
    m_busyId = id;
    Q_EMIT busyIdChanged();
}

// --- Mine ----------------------------------------------------------------------------

QCoro::Task<> EmojiPanelState::reloadMine() {
    QPointer<EmojiPanelState> self(this);
    setLoading(true);
    // Both requests are on their way before either is awaited.
    auto collectsCall = APIService::emotionCollectList();
    auto packsCall = APIService::emjMyPacks();
    QList<CollectEmotion> collects;
    try {
        collects = co_await std::move(collectsCall);
    } catch (const std::exception&) {
        collects.clear();
    }
    if (!self) co_return;
    // The favourites are written before the packs are awaited, so they show while the packs still
    // load.
    m_collects->setEntries(entriesOf(collects));
    QList<EmjPack> packs;
    try {
        packs = co_await std::move(packsCall);
    } catch (const std::exception&) {
        packs.clear();
    }
    if (!self) co_return;
    m_myPacks->setPacks(std::move(packs));
    // If the panel was destroyed during either await, the function returns before this line.
    setLoading(false);
}

QCoro::Task<> EmojiPanelState::openMyPack(EmjPack pack) {
    QPointer<EmojiPanelState> self(this);
    // The id is kept before the pack is moved into the browsing state.
    const qint64 packId = pack.id;
    setBrowsingPack(std::move(pack));
    QList<EmjItem> items;
    try {
        items = co_await APIService::emjPackItems(packId);
    } catch (const std::exception&) {
        items.clear();
    }
    if (!self) co_return;
    m_packItems->setEntries(entriesOf(items));
    // Only an empty or failed item list falls back to the pack's detail, whose items then
    // overwrite the empty list.
    if (!items.isEmpty()) co_return;
    try {
        const APIService::EmjPackDetail detail = co_await APIService::emjPackDetail(packId);
        items = detail.items;
    } catch (const std::exception&) {
        items.clear();
    }
    if (!self) co_return;
    m_packItems->setEntries(entriesOf(items));
}

void EmojiPanelState::closeMyPack() {
    setBrowsingPack(std::nullopt);
    m_packItems->clear();
}

// --- The store -----------------------------------------------------------------------

QCoro::Task<> EmojiPanelState::reloadStore() {
    QPointer<EmojiPanelState> self(this);
    setLoading(true);
    QList<EmjPack> packs;
    try {
        // The keyword is read when the request starts; editing it afterwards needs another reload.
        packs = co_await APIService::emjStoreList(trimmedOfBlanks(m_keyword));
    } catch (const std::exception&) {
        packs.clear();
    }
    if (!self) co_return;
    m_storePacks->setPacks(std::move(packs));
    setLoading(false);
}

QCoro::Task<> EmojiPanelState::openStoreDetail(EmjPack pack) {
    QPointer<EmojiPanelState> self(this);
    const qint64 packId = pack.id;
    // The detail opens at once with the tapped pack; the server's pack replaces it only when the
    // answer carries one.
    setStoreDetail(std::move(pack));
    try {
        APIService::EmjPackDetail detail = co_await APIService::emjPackDetail(packId);
        if (!self) co_return;
        if (detail.pack) setStoreDetail(std::move(detail.pack));
        m_storeItems->setEntries(entriesOf(detail.items));
        // This flag, not the pack's own field, decides whether the next toggle removes or
        // installs.
        setStoreInstalled(detail.installed);
    } catch (const std::exception&) {
        // The detail stays open with the tapped pack.
    }
}

void EmojiPanelState::closeStoreDetail() {
    setStoreDetail(std::nullopt);
    m_storeItems->clear();
}

QCoro::Task<> EmojiPanelState::toggleInstall(EmjPack pack) {
    QPointer<EmojiPanelState> self(this);
    // busyId marks the pack while the request runs and is cleared on both failure and success.
    setBusyId(pack.id);
    // The detail's answer decides, not the pack's own flag.
    const bool removing = m_storeInstalled;
    std::optional<QString> failure;
    try {
        if (removing)
            co_await APIService::emjUninstall(pack.id);
        else
            co_await APIService::emjInstall(pack.id);
    } catch (const std::exception& error) {
        failure = errorText(error);
    }
    if (failure) {
        logLine(QLatin1StringView(kInstallFailurePrefix) + *failure);
        // The panel may be gone after the await; storeInstalled is left as it was.
        if (self) self->setBusyId(std::nullopt);
        co_return;
    }
    if (!self) co_return;
    // Flipped before the reloads so the button reflects the server's acceptance at once.
    setStoreInstalled(!removing);
    // The store reloads first, then mine, one after another, each followed by a check that the
    // panel still exists.
    co_await reloadStore();
    if (!self) co_return;
    co_await reloadMine();
    if (!self) co_return;
    setBusyId(std::nullopt);
}

} // namespace kivo
