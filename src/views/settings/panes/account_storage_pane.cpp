/*
 * Builds the account and storage settings pane and keeps three local preferences in step with its
 * controls: keep-history, the auto-download switch and the size limit. The buttons only re-emit
 * signals for the surrounding page. The cache size is measured asynchronously. Each request takes
 * a new generation number, and only the result for the latest one updates the label and emits
 * cacheLabelChanged. Every time the pane is shown, it refreshes user settings through the store,
 * adopts the store's auto-download value, rewrites the local flag, reloads keep-history and
 * remeasures.
 */
#include "views/settings/panes/account_storage_pane.h"

#include "config/app_config.h"
#include "services/store/account_store.h"
#include "services/store/settings_store.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "storage/app_cache.h"
#include "views/common/avatar_view.h"
#include "views/common/theme.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;

namespace {

// Limit used when the stored value is missing or below 1.
constexpr int kDefaultMaxMB = 20;
// Upper clamp for the limit. Larger stored or typed numbers become 999.
constexpr int kMaxMaxMB = 999;

// A button whose look is its children: the profile row's avatar and names.
class ContentButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // Paints nothing of its own, so only the child avatar and labels are seen over the button's
    // area.
    void paintEvent(QPaintEvent*) override {}
};

// Creates a row with the standard horizontal padding and the given vertical padding, and returns
// its layout through the out parameter. Callers reuse one layout pointer for several rows.
QWidget* paddedRow(QWidget* parent, int padV, QHBoxLayout** layout) {
    auto* row = new QWidget(parent);
    *layout = new QHBoxLayout(row);
    (*layout)->setContentsMargins(kRowPadH, padV, kRowPadH, padV);
    return row;
}

// Sums every category of the breakdown. Only this single total is shown, not the parts.
qint64 total(const AppCache::Breakdown& sizes) {
    return sizes.mediaBytes + sizes.avatarBytes + sizes.miniBytes + sizes.tempBytes +
           sizes.urlCacheBytes + sizes.systemCacheBytes;
}

} // namespace

// For example, 0 or -5 give 20, 50 gives 50, and 5000 gives 999.
int AccountStoragePane::mappedMaxMB(qint64 stored) {
    if (stored < 1) return kDefaultMaxMB;
    return int(std::min<qint64>(stored, kMaxMaxMB));
}

// Walks code points rather than UTF-16 units, so characters outside the basic plane are tested
// whole. For example, "1a2" gives "12".
QString AccountStoragePane::numbersOf(const QString& text) {
    QString kept;
    for (const char32_t c : text.toUcs4())
        if (QChar::isNumber(c)) kept.append(QChar::fromUcs4(c));
    return kept;
}

AccountStoragePane::AccountStoragePane(SettingsStore& store, int cacheEpoch, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_cacheEpoch(cacheEpoch) {
    m_autoDL = LocalPrefs::autoDownloadSmallFiles();
    // A missing key reads as the default 0, which mappedMaxMB turns into 20.
    m_maxMB =
        mappedMaxMB(UserDefaults::intValue(QString::fromLatin1(LocalPrefs::kAutoDownloadMaxMB), 0));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kDetailSpacing);
    layout->addWidget(makeAccountSection());
    layout->addWidget(makeStorageSection());
    connect(&m_store.account(), &AccountStore::currentUserChanged, this,
            &AccountStoragePane::updateUser);
    // Called once directly so the profile row is filled before the first change signal arrives.
    updateUser();
    // Starts the first cache measurement. The label stays empty until it finishes.
    remeasure();
}

QWidget* AccountStoragePane::makeAccountSection() {
    auto* section = new SettingsSection(QStringLiteral("账号"), this);
    QHBoxLayout* row = nullptr;
    QWidget* profileRow = paddedRow(section, kNavRowPadV, &row);
    row->setSpacing(12);
    m_profile = new ContentButton(profileRow);
    m_profile->setCursor(Qt::PointingHandCursor);
    m_profile->setToolTip(QStringLiteral("个人资料"));
    auto* inner = new QHBoxLayout(m_profile);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(12);
    // Starts with an empty URL. updateUser sets the real one.
    m_avatar = new AvatarView(QUrl(), kProfileAvatar, kProfileAvatarCorner, QString(), m_profile);
    // Lets clicks on the avatar fall through to the profile button beneath it.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(m_avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    m_name = settingsLabel(QString(), kProfileNameSize, false, m_profile, true);
    m_loginname = settingsLabel(QString(), kRowValueSize, true, m_profile);
    names->addWidget(m_name);
    names->addWidget(m_loginname);
    inner->addLayout(names);
    inner->addStretch(1);
    // Stretch factor 1 gives the profile area all the width the logout button leaves.
    row->addWidget(m_profile, 1);
    m_logout = new DarkButton(QStringLiteral("退出登录"), true, profileRow);
    row->addWidget(m_logout);
    section->addRow(profileRow);
    section->addDivider();
    m_keepHistory =
        new DarkToggleRow(QStringLiteral("保留聊天记录"), LocalPrefs::keepChatHistory(), section);
    section->addRow(m_keepHistory);
    section->addDivider();
    m_password = new DarkNavRow(QStringLiteral("修改密码"), QString(), section);
    section->addRow(m_password);
    section->addDivider();
    m_devices = new DarkNavRow(QStringLiteral("登录设备管理"), QString(), section);
    section->addRow(m_devices);

    connect(m_profile, &QAbstractButton::clicked, this, &AccountStoragePane::profileRequested);
    connect(m_logout, &QPushButton::clicked, this, &AccountStoragePane::logoutRequested);
    connect(m_password, &QAbstractButton::clicked, this, &AccountStoragePane::securityRequested);
    connect(m_devices, &QAbstractButton::clicked, this, &AccountStoragePane::devicesRequested);
    // Writes the preference directly, and no signal reaches the page.
    connect(m_keepHistory, &DarkToggleRow::changed, this, [](bool on) {
        UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kKeepChatHistory), on);
    });
    return section;
}

QWidget* AccountStoragePane::makeStorageSection() {
    auto* section = new SettingsSection(QStringLiteral("存储"), this);
    QHBoxLayout* row = nullptr;
    QWidget* cacheRow = paddedRow(section, kPaneRowPadV, &row);
    row->addWidget(settingsLabel(QStringLiteral("存储空间"), kRowTitleSize, false, cacheRow));
    row->addStretch(1);
    m_cache = settingsLabel(QString(), kRowValueSize, true, cacheRow);
    m_cache->setAccessibleName(QStringLiteral("存储空间"));
    row->addWidget(m_cache);
    m_manage = new DarkButton(QStringLiteral("管理"), true, cacheRow);
    row->addWidget(m_manage);
    section->addRow(cacheRow);
    section->addDivider();

    QWidget* autoRow = paddedRow(section, kPaneRowPadV, &row);
    row->setSpacing(6);
    row->addWidget(settingsLabel(QStringLiteral("自动下载小于"), kRowTitleSize, false, autoRow));
    // The field starts from the mapped limit, so at first it shows a value from 1 to 999.
    m_sizeField = new QLineEdit(QString::number(m_maxMB), autoRow);
    m_sizeField->setAccessibleName(QStringLiteral("自动下载大小上限（MB）"));
    m_sizeField->setToolTip(m_sizeField->accessibleName());
    m_sizeField->setFrame(false);
    m_sizeField->setAlignment(Qt::AlignCenter);
    m_sizeField->setFixedWidth(kSizeFieldWidth);
    m_sizeField->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2;"
                                              " border: none; border-radius: 4px;"
                                              " padding: 3px 4px; font-size: 13px; }")
                                   .arg(Theme::settingsText().name(QColor::HexArgb),
                                        Theme::settingsButton().name(QColor::HexArgb)));
    row->addWidget(m_sizeField);
    row->addWidget(settingsLabel(QStringLiteral("MB 的文件"), kRowTitleSize, false, autoRow));
    row->addStretch(1);
    m_autoSwitch = new SettingsSwitch(QStringLiteral("自动下载小文件"), autoRow);
    m_autoSwitch->setChecked(m_autoDL);
    row->addWidget(m_autoSwitch);
    section->addRow(autoRow);
    section->addDivider();

    QWidget* clearRow = paddedRow(section, kNavRowPadV, &row);
    row->addStretch(1);
    m_clear = new DarkButton(QStringLiteral("清空全部聊天记录"), false, clearRow);
    row->addWidget(m_clear);
    section->addRow(clearRow);

    connect(m_manage, &QPushButton::clicked, this, &AccountStoragePane::storageRequested);
    connect(m_clear, &QPushButton::clicked, this, &AccountStoragePane::clearChatRequested);
    // The limit is updated on every keystroke, not only when editing ends.
    connect(m_sizeField, &QLineEdit::textChanged, this, &AccountStoragePane::onSizeText);
    // toggled also fires when setAutoDownload changes the switch from code, which completes its
    // two-pass flow.
    connect(m_autoSwitch, &QAbstractButton::toggled, this, &AccountStoragePane::setAutoDownload);
    return section;
}

void AccountStoragePane::updateUser() {
    const std::optional<User>& user = m_store.account().currentUser();
    // With no user, the avatar and login name are cleared and the name shows a dash. An avatar
    // that cannot be resolved also gives an empty URL.
    m_avatar->setUrl(user ? AppConfig::resolveResourceURL(user->avatar).value_or(QUrl()) : QUrl());
    m_name->setText(user ? user->displayName() : QStringLiteral("—"));
    m_loginname->setText(user ? user->loginname.value_or(QString()) : QString());
    // Built from the label after it was set, so it includes the dash when no one is signed in.
    m_profile->setAccessibleName(QStringLiteral("个人资料 ") + m_name->text());
}

void AccountStoragePane::onSizeText(const QString& text) {
    const QString kept = numbersOf(text);
    if (kept != text) {
        // Runs this handler again with the kept text; this run goes on too.
        m_sizeField->setText(kept);
    }
    // Text with no number characters, such as "abc", clears the field and ends here, and the
    // previous limit stays.
    if (kept.isEmpty()) return;
    bool ok = false;
    const qint64 value = kept.toLongLong(&ok);
    // Zero or a number too large to parse leaves the limit and preference unchanged. For example,
    // "0" is ignored, while "1500" stores 999 and the field still shows 1500.
    if (!ok || value < 1) return;
    m_maxMB = int(std::min<qint64>(value, kMaxMaxMB));
    UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kAutoDownloadMaxMB), m_maxMB);
}

void AccountStoragePane::setAutoDownload(bool on) {
    if (m_autoSwitch->isChecked() != on) {
        // Through the switch, which calls back here with the new value.
        m_autoSwitch->setChecked(on);
        return;
    }
    // The second pass, or a call that already matches, stops here when the value is unchanged, so
    // the server is only contacted on a real change.
    if (m_autoDL == on) return;
    m_autoDL = on;
    // The local preference is written before the server request starts.
    UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kAutoDownloadSmallFiles), on);
    // Not tied to the pane; its outcome is not shown.
    [[maybe_unused]] auto task = m_store.sendAutoDownload(on);
}

void AccountStoragePane::setCacheEpoch(int epoch) {
    // The same epoch is ignored. A new one triggers a fresh measurement.
    if (epoch == m_cacheEpoch) return;
    m_cacheEpoch = epoch;
    remeasure();
}

QString AccountStoragePane::cacheLabel() const {
    return m_cache->text();
}

void AccountStoragePane::remeasure() {
    // Pre-incrementing gives this run a number above every earlier one, which makes any
    // measurement still running stale.
    [[maybe_unused]] auto task = measure(++m_generation);
}

QCoro::Task<> AccountStoragePane::measure(quint64 generation) {
    // If the pane is destroyed while waiting, self becomes null and the pane is not touched.
    QPointer<AccountStoragePane> self(this);
    auto measuring = AppCache::measureAsync();
    const AppCache::Breakdown sizes = co_await std::move(measuring);
    // An older measurement that ends late never replaces a newer one.
    if (!self || generation != m_generation) co_return;
    // The formatted total goes to the label, and the same text is emitted.
    m_cache->setText(AppCache::Breakdown::format(total(sizes)));
    Q_EMIT cacheLabelChanged(m_cache->text());
}

void AccountStoragePane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The task is not awaited, so the show returns at once, and each show starts a new refresh.
    [[maybe_unused]] auto task = appear();
}

QCoro::Task<> AccountStoragePane::appear() {
    QPointer<AccountStoragePane> self(this);
    auto refresh = m_store.refreshUserSettings(false);
    co_await std::move(refresh);
    // Stops if the pane was destroyed during the refresh.
    if (!self) co_return;
    // Adopts the store's value through the switch path, which sends it back to the server when it
    // differs from the local one.
    setAutoDownload(m_store.account().userSettings().autoDownload);
    // Written again even when unchanged, because setAutoDownload skips its write when the value
    // already matches.
    UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kAutoDownloadSmallFiles), m_autoDL);
    // Makes the toggle show the stored keep-history value at each show.
    m_keepHistory->setOn(LocalPrefs::keepChatHistory());
    remeasure();
}

} // namespace kivo
