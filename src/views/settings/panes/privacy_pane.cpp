/*
 * Builds the privacy page around one local copy of the user settings, m_s. The page has two friend
 * switches, seven find/add flag switches and a moments range picker, plus an optional favourites
 * entry. extRow builds each flag switch and records it in m_flags so it can be found by flag
 * later. Changes go to the store through coroutines; on failure, a flag switch is reverted alone,
 * while a friend switch triggers a re-read of all settings. showSettings copies a UserSettings
 * into m_s and into every switch, and appear calls it after each refresh on show.
 */
#include "views/settings/panes/privacy_pane.h"

#include "services/store/account_store.h"
#include "views/common/combo_box_name.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;
using Flag = SettingsStore::PrivacyFlag;

namespace {

constexpr int kRangeWidth = 120;

} // namespace

// Pairs are (label, value), the reverse of the language list elsewhere. The value is a day count
// kept as text ("0" for all), which sendRange turns back into an int.
QList<QPair<QString, QString>> PrivacyPane::momentRanges() {
    return {{QStringLiteral("全部"), QStringLiteral("0")},
            {QStringLiteral("最近三天"), QStringLiteral("3")},
            {QStringLiteral("最近半年"), QStringLiteral("180")},
            {QStringLiteral("最近一年"), QStringLiteral("365")}};
}

// The switches start from whatever m_s holds at construction. showSettings replaces those values
// once the settings arrive.
PrivacyPane::PrivacyPane(SettingsStore& store, FavouritesSheet favourites, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_makeFavourites(std::move(favourites)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kDetailSpacing);

    auto* friends = new SettingsSection(QStringLiteral("好友"), this);
    m_verify = new DarkToggleRow(QStringLiteral("加我为好友时需要验证"), m_s.friendVerifyOn);
    friends->addRow(m_verify);
    friends->addDivider();
    m_searchable = new DarkToggleRow(QStringLiteral("允许被搜索到"), m_s.searchableOn);
    friends->addRow(m_searchable);
    layout->addWidget(friends);
    connect(m_verify, &DarkToggleRow::changed, this,
            [this](bool on) { [[maybe_unused]] auto task = sendFriendSwitch(true, on); });
    connect(m_searchable, &DarkToggleRow::changed, this,
            [this](bool on) { [[maybe_unused]] auto task = sendFriendSwitch(false, on); });

    auto* find = new SettingsSection(QStringLiteral("可以通过以下方式找到我"), this);
    const QList<QPair<QString, Flag>> findRows{{QStringLiteral("用户 ID"), Flag::uidFind},
                                               {QStringLiteral("手机号"), Flag::phoneFind},
                                               {QStringLiteral("邮箱"), Flag::emailFind},
                                               {QStringLiteral("用户名"), Flag::loginNameFind}};
    // Dividers only between rows, so four rows get three.
    for (qsizetype i = 0; i < findRows.size(); ++i) {
        if (i > 0) find->addDivider();
        find->addRow(extRow(findRows.at(i).first, findRows.at(i).second));
    }
    layout->addWidget(find);
    auto* add = new SettingsSection(QStringLiteral("可以通过以下方式添加我"), this);
    const QList<QPair<QString, Flag>> addRows{{QStringLiteral("群聊"), Flag::groupAdd},
                                              {QStringLiteral("二维码"), Flag::qrcodeAdd},
                                              {QStringLiteral("名片"), Flag::cardAdd}};
    for (qsizetype i = 0; i < addRows.size(); ++i) {
        if (i > 0) add->addDivider();
        add->addRow(extRow(addRows.at(i).first, addRows.at(i).second));
    }
    layout->addWidget(add);

    auto* moments = new SettingsSection(QStringLiteral("生活录"), this);
    auto* rangeRow = new QWidget(moments);
    auto* box = new QHBoxLayout(rangeRow);
    box->setContentsMargins(kRowPadH, 8, kRowPadH, 8);
    QLabel* rangeLabel =
        settingsLabel(QStringLiteral("允许查看的朋友圈范围"), kRowTitleSize, false, rangeRow);
    box->addWidget(rangeLabel);
    box->addStretch(1);
    m_range = new QComboBox(rangeRow);
    styleSettingsPicker(m_range);
    m_range->setAccessibleName(QStringLiteral("允许查看的朋友圈范围"));
    nameComboBox(*m_range, rangeLabel);
    m_range->setFixedWidth(kRangeWidth);
    for (const auto& [label, value] : momentRanges())
        m_range->addItem(label, value);
    // The picker starts on the first entry, "全部". sendRange compares later picks against
    // m_rangeIndex.
    m_range->setCurrentIndex(0);
    box->addWidget(m_range);
    moments->addRow(rangeRow);
    layout->addWidget(moments);
    // QComboBox::activated fires only on a user's choice, so the setCurrentIndex above sends
    // nothing.
    connect(m_range, &QComboBox::activated, this,
            [this](int index) { [[maybe_unused]] auto task = sendRange(index); });

    auto* collect = new SettingsSection(QStringLiteral("收藏"), this);
    m_favourites = new DarkNavRow(QStringLiteral("我的收藏"));
    collect->addRow(m_favourites);
    layout->addWidget(collect);
    // With no factory, the favourites section stays hidden. openFavourites also checks the
    // factory.
    collect->setVisible(bool(m_makeFavourites));
    connect(m_favourites, &QAbstractButton::clicked, this, &PrivacyPane::openFavourites);
}

// The row starts from m_s through SettingsStore::privacyFlag. The (flag, row) pair is recorded so
// that flagRow and showSettings can reach it.
DarkToggleRow* PrivacyPane::extRow(const QString& title, Flag flag) {
    auto* row = new DarkToggleRow(title, SettingsStore::privacyFlag(m_s, flag));
    m_flags.append({flag, row});
    connect(row, &DarkToggleRow::changed, this,
            [this, flag](bool on) { [[maybe_unused]] auto task = sendFlag(flag, on); });
    return row;
}

// Linear search over the recorded rows. It returns nullptr for a flag that has no row.
DarkToggleRow* PrivacyPane::flagRow(Flag flag) const {
    for (const auto& [candidate, row] : m_flags)
        if (candidate == flag) return row;
    return nullptr;
}

// m_s is replaced first so later sends and rows read the new values. Then every switch, including
// all recorded flag rows, is set from it.
void PrivacyPane::showSettings(const UserSettings& settings) {
    m_s = settings;
    m_verify->setOn(m_s.friendVerifyOn);
    m_searchable->setOn(m_s.searchableOn);
    for (const auto& [flag, row] : std::as_const(m_flags))
        row->setOn(SettingsStore::privacyFlag(m_s, flag));
}

// The verify argument selects both the field in m_s and the store call. m_s is updated before
// sending so it matches the switch.
QCoro::Task<> PrivacyPane::sendFriendSwitch(bool verify, bool on) {
    QPointer<PrivacyPane> self(this);
    (verify ? m_s.friendVerifyOn : m_s.searchableOn) = on;
    auto sending = verify ? m_store.sendFriendVerify(on) : m_store.sendSearchable(on);
    const std::optional<QString> failure = co_await std::move(sending);
    if (!self || !failure) co_return;
    // Every switch goes back to the store's copy (which holds every change
    // that went through); the store has shown the error.
    auto refresh = m_store.refreshUserSettings(false);
    co_await std::move(refresh);
    if (self) showSettings(m_store.account().userSettings());
}

// On failure, only this flag's row is flipped back, and only if the pane still exists.
QCoro::Task<> PrivacyPane::sendFlag(Flag flag, bool on) {
    QPointer<PrivacyPane> self(this);
    auto sending = m_store.sendPrivacyFlag(flag, on);
    const std::optional<QString> failure = co_await std::move(sending);
    if (!self || !failure) co_return;
    if (DarkToggleRow* row = flagRow(flag)) row->setOn(!on);
}

QCoro::Task<> PrivacyPane::sendRange(int index) {
    // Only a real change is sent; the picker keeps the choice either way.
    if (index == m_rangeIndex || index < 0) co_return;
    m_rangeIndex = index;
    // The item text is read as days, so "180" sends 180 and "全部" sends 0.
    auto sending = m_store.sendMomentVisibleDays(m_range->itemData(index).toString().toInt());
    co_await std::move(sending);
}

// Opens at most one sheet at a time while m_sheet is set. If the factory returns null, nothing
// opens. The sheet deletes itself on close, is modal to this window, and open() returns without
// blocking.
void PrivacyPane::openFavourites() {
    if (m_sheet || !m_makeFavourites) return;
    QDialog* sheet = m_makeFavourites(this);
    if (!sheet) return;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    sheet->open();
}

void PrivacyPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    [[maybe_unused]] auto task = appear();
}

// Each show re-reads the settings and, if the pane still exists, pushes them into every switch.
QCoro::Task<> PrivacyPane::appear() {
    QPointer<PrivacyPane> self(this);
    auto refresh = m_store.refreshUserSettings(false);
    co_await std::move(refresh);
    if (self) showSettings(m_store.account().userSettings());
}

} // namespace kivo
