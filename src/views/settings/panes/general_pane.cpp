/*
 * Builds the general settings page: a language picker, four switches and an update row, with each
 * control writing its own preference or calling the store when it changes. The update row is
 * redrawn by one routine, updateUpdateRow, from shared state (tip, download URL, the checking and
 * downloading flags, progress) plus the account's pending update, and each step that changes that
 * state calls it again. Check and download are coroutines that will not start while either one is
 * running. They hold a QPointer so nothing is touched if the pane is destroyed while they wait.
 * Each time the pane is shown, it refreshes the user settings and re-reads two of its switches.
 */
#include "views/settings/panes/general_pane.h"

#include "config/app_config.h"
#include "services/launch_at_login/launch_at_login_helper.h"
#include "services/store/account_store.h"
#include "services/store/settings_store.h"
#include "settings/local_prefs.h"
#include "settings/user_defaults.h"
#include "views/common/combo_box_name.h"
#include "views/common/glass_preference.h"
#include "views/common/theme.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;

namespace {

// Preference key for the bring-to-front switch. It is read when the row is built and written on
// each toggle.
constexpr const char* kBringFrontKey = "kivo.bringFrontOnLaunch";
constexpr int kPickerWidth = 130;
// Caps the bar's width so it stays short inside the wide text column.
constexpr int kProgressMaxWidth = 220;

} // namespace

// Each pair is (code, label). The code becomes the item data that is matched against the saved
// preference and stored on choice, and the label is what the picker shows.
QList<QPair<QString, QString>> GeneralPane::languages() {
    return {{QStringLiteral("system"), QStringLiteral("跟随系统")},
            {QStringLiteral("zh-Hans"), QStringLiteral("简体中文")},
            {QStringLiteral("en"), QStringLiteral("English")}};
}

// Fallback text for the update tip while no check or pending update has set one.
QString GeneralPane::currentVersionTip() {
    return QStringLiteral("当前 Linux v") + AppConfig::appVersion();
}

// Builds both sections, then follows the account's update-available signal so that an update found
// elsewhere shows the badge. The direct updateUpdateRow call puts the row into its idle state
// before any signal arrives.
GeneralPane::GeneralPane(SettingsStore& store, LaunchAtLoginHelper& launchAtLogin, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_launchAtLogin(launchAtLogin) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kDetailSpacing);
    layout->addWidget(makeGeneralSection());
    layout->addWidget(makeUpdateSection());
    connect(&m_store.account(), &AccountStore::updateAvailableChanged, this,
            &GeneralPane::updateUpdateRow);
    updateUpdateRow();
}

QWidget* GeneralPane::makeGeneralSection() {
    auto* section = new SettingsSection(QStringLiteral("通用"), this);
    auto* row = new QWidget(section);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(kRowPadH, 8, kRowPadH, 8);
    QLabel* languageLabel = settingsLabel(QStringLiteral("语言"), kRowTitleSize, false, row);
    box->addWidget(languageLabel);
    box->addStretch(1);
    m_language = new QComboBox(row);
    styleSettingsPicker(m_language);
    m_language->setAccessibleName(QStringLiteral("语言"));
    nameComboBox(*m_language, languageLabel);
    m_language->setFixedWidth(kPickerWidth);
    for (const auto& [code, label] : languages())
        m_language->addItem(label, code);
    const QString stored = LocalPrefs::preferredLanguage();
    // A code that is none of the three leaves the picker without a choice.
    m_language->setCurrentIndex(m_language->findData(stored));
    box->addWidget(m_language);
    section->addRow(row);
    // The tip starts empty and hidden. chooseLanguage fills it and shows it after the first pick.
    m_langTip = settingsLabel(QString(), kSmallTextSize, true, section);
    m_langTip->setContentsMargins(kRowPadH, 0, kRowPadH, 6);
    m_langTip->hide();
    section->addRow(m_langTip);
    section->addDivider();
    m_bringFront = new DarkToggleRow(QStringLiteral("登录后前置窗口"),
                                     UserDefaults::boolValue(QString::fromLatin1(kBringFrontKey)));
    section->addRow(m_bringFront);
    section->addDivider();
    // The initial state comes from the helper's static isEnabled. Changes go through the injected
    // m_launchAtLogin instance.
    m_openAtLogin =
        new DarkToggleRow(QStringLiteral("开机时启动Kivo"), LaunchAtLoginHelper::isEnabled());
    section->addRow(m_openAtLogin);
    section->addDivider();
    // Starts off. appear() replaces this with the server's keepOriginMedia once the settings
    // refresh finishes.
    m_keepOrigin = new DarkToggleRow(QStringLiteral("发送时保留原图"), false);
    section->addRow(m_keepOrigin);
    section->addDivider();
    m_glass =
        new DarkToggleRow(QStringLiteral("液态玻璃（侧栏与顶栏）"), GlassPreference::enabled());
    section->addRow(m_glass);

    // QComboBox::activated fires only on a user's choice, so the programmatic setCurrentIndex
    // above does not store a language.
    connect(m_language, &QComboBox::activated, this, &GeneralPane::chooseLanguage);
    connect(m_bringFront, &DarkToggleRow::changed, this,
            [](bool on) { UserDefaults::setValue(QString::fromLatin1(kBringFrontKey), on); });
    connect(m_openAtLogin, &DarkToggleRow::changed, this,
            [this](bool on) { m_launchAtLogin.setEnabled(on); });
    // The task handle is discarded here. Reverting the switch on failure is handled inside
    // sendKeepOrigin.
    connect(m_keepOrigin, &DarkToggleRow::changed, this,
            [this](bool on) { [[maybe_unused]] auto task = sendKeepOrigin(on); });
    connect(m_glass, &DarkToggleRow::changed, this,
            [](bool on) { GlassPreference::setEnabled(on); });
    return section;
}

// Places the title and new-badge above the tip and a thin progress bar, with the download and
// check buttons to the right. Visibility, titles and enabled state are left to updateUpdateRow.
QWidget* GeneralPane::makeUpdateSection() {
    auto* section = new SettingsSection(QStringLiteral("更新"), this);
    auto* row = new QWidget(section);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(kRowPadH, kPaneRowPadV, kRowPadH, kPaneRowPadV);
    box->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(settingsLabel(QStringLiteral("检查更新"), kRowTitleSize, false, row));
    m_badge = new SettingsNewBadge(row);
    title->addWidget(m_badge);
    title->addStretch(1);
    column->addLayout(title);
    // Update notes come from the server: plain text.
    m_tip = settingsLabel(QString(), kSmallTextSize, true, row);
    m_tip->setWordWrap(true);
    m_tip->setAccessibleName(QStringLiteral("更新信息"));
    column->addWidget(m_tip);
    m_bar = new QProgressBar(row);
    m_bar->setAccessibleName(QStringLiteral("下载进度"));
    // Per-mille resolution: updateUpdateRow scales the 0..1 fraction by 1000, so 0.4375 shows as
    // 437.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setMaximumWidth(kProgressMaxWidth);
    m_bar->setFixedHeight(4);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; }"
                                        "QProgressBar::chunk { background: %2; }")
                             .arg(Theme::settingsButton().name(), Theme::primary().name()));
    column->addWidget(m_bar);
    // Stretch 1 gives the text column the spare width, so the buttons keep their natural size.
    box->addLayout(column, 1);
    box->addSpacing(8);
    m_download = new DarkButton(QStringLiteral("下载安装"), true, row);
    box->addWidget(m_download);
    m_check = new DarkButton(QStringLiteral("检查"), true, row);
    box->addWidget(m_check);
    section->addRow(row);
    connect(m_check, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = checkUpdate(); });
    connect(m_download, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = downloadAndInstall(); });
    return section;
}

// Read-back accessors for the current tip, badge and button state.
QString GeneralPane::languageTip() const {
    return m_langTip->text();
}

bool GeneralPane::languageTipShown() const {
    return !m_langTip->isHidden();
}

QString GeneralPane::updateTip() const {
    return m_tip->text();
}

bool GeneralPane::badgeShown() const {
    return !m_badge->isHidden();
}

bool GeneralPane::downloadShown() const {
    return !m_download->isHidden();
}

// The code is written under kPreferredLanguage and also passed to applyLanguage, and the restart
// tip is then shown.
void GeneralPane::chooseLanguage(int index) {
    const QString code = m_language->itemData(index).toString();
    // An index with no item, such as -1, yields an empty string, so nothing is stored.
    if (code.isEmpty()) return;
    UserDefaults::setValue(QString::fromLatin1(LocalPrefs::kPreferredLanguage), code);
    LocalPrefs::applyLanguage(code);
    // There is only the Chinese interface; the choice is kept for the next
    // start.
    m_langTip->setText(QStringLiteral("语言将在下次启动后生效"));
    m_langTip->show();
}

// Optimistic: the switch already shows the new value, and the store returns an error text only on
// failure. Only then is the switch flipped back, so turning it on and failing leaves it off. The
// QPointer check skips the revert if the pane died during the wait.
QCoro::Task<> GeneralPane::sendKeepOrigin(bool on) {
    QPointer<GeneralPane> self(this);
    auto sending = m_store.sendKeepOrigin(on);
    const std::optional<QString> failure = co_await std::move(sending);
    if (self && failure) m_keepOrigin->setOn(!on);
}

// The badge shows when the account's pending update has hasUpdate, or when a check here left a
// download URL. The download button shows only for that URL. While either job runs, both buttons
// are disabled; the check title becomes an ellipsis and the download title reads as downloading.
void GeneralPane::updateUpdateRow() {
    const auto& pending = m_store.account().updateAvailable();
    const bool available = (pending && pending->hasUpdate) || m_updateURL.has_value();
    m_badge->setVisible(available);
    m_tip->setText(m_updateTip.value_or(currentVersionTip()));
    m_bar->setVisible(m_downloading);
    // int() truncates, so a fraction of 0.9999 shows as 999 of 1000.
    m_bar->setValue(int(m_progress * 1000));
    m_download->setVisible(m_updateURL.has_value());
    m_download->setTitle(m_downloading ? QStringLiteral("下载中…") : QStringLiteral("下载安装"));
    m_download->setEnabled(!m_downloading && !m_checking);
    m_check->setTitle(m_checking ? QStringLiteral("…") : QStringLiteral("检查"));
    // Keeps the spoken name fixed while the visible title switches between "检查" and "…".
    m_check->setAccessibleName(QStringLiteral("检查更新"));
    m_check->setEnabled(!m_checking && !m_downloading);
}

// Returns at once while a check or download is running, so repeated clicks do not stack requests.
// The flag is set and the row redrawn before the wait, so both buttons are disabled during the
// request.
QCoro::Task<> GeneralPane::checkUpdate() {
    if (m_checking || m_downloading) co_return;
    QPointer<GeneralPane> self(this);
    m_checking = true;
    updateUpdateRow();
    auto checking = m_store.account().checkForAppUpdate(false);
    const std::optional<AppUpdateCheckResult> result = co_await std::move(checking);
    if (!self) co_return;
    // With no result and an empty account error message, a generic failure tip replaces the old
    // one and any earlier URL is forgotten. If the account already carries an error message, the
    // previous tip and URL stay.
    if (!result) {
        if (m_store.account().errorMessage().isEmpty()) {
            m_updateTip = QStringLiteral("检查失败");
            m_updateURL.reset();
        }
    } else {
        applyUpdateResult(*result);
    }
    // Cleared only after the result is applied, so the buttons come back together with the new
    // tip.
    m_checking = false;
    updateUpdateRow();
}

// Public so appear() can feed in an update the account already knows of. For an update, the tip is
// the version line followed by the notes, one per line. removeAll drops empty strings, so version
// "2.1" with empty notes gives a single line. Without an update, the tip names the running version
// and the URL is cleared, which hides the download button.
void GeneralPane::applyUpdateResult(const AppUpdateCheckResult& result) {
    if (result.hasUpdate) {
        QStringList lines;
        if (result.version) lines << QStringLiteral("发现新版本 ") + *result.version;
        if (result.content) lines << *result.content;
        lines.removeAll(QString());
        m_updateTip = lines.join(u'\n');
        m_updateURL = result.downloadURL;
    } else {
        m_updateTip = QStringLiteral("已是最新版本 ") + AppConfig::appVersion();
        m_updateURL.reset();
    }
    updateUpdateRow();
}

// Clamps from below at kProgressFloor, so a report of 0.02 shows as 0.05, which is 50 of 1000 on
// the bar.
void GeneralPane::reportProgress(double fraction) {
    m_progress = std::max(fraction, kProgressFloor);
    updateUpdateRow();
}

// The URL comes from the last check here, or else from the account's pending update. With neither,
// an error message is set on the account and nothing starts.
QCoro::Task<> GeneralPane::downloadAndInstall() {
    if (m_checking || m_downloading) co_return;
    std::optional<QUrl> url = m_updateURL;
    if (!url) {
        if (const auto& pending = m_store.account().updateAvailable()) url = pending->downloadURL;
    }
    if (!url) {
        m_store.account().setErrorMessage(QStringLiteral("没有可用的下载地址"));
        co_return;
    }
    QPointer<GeneralPane> self(this);
    m_downloading = true;
    // Starting at the floor makes the bar visibly non-empty before the first report.
    m_progress = kProgressFloor;
    updateUpdateRow();
    // The callback captures only the QPointer, so reports arriving after the pane is destroyed are
    // dropped.
    std::function<void(double)> progress = [self](double fraction) {
        if (self) self->reportProgress(fraction);
    };
    auto downloading = m_store.downloadUpdate(*url, std::move(progress));
    const std::optional<QString> failure = co_await std::move(downloading);
    if (!self) co_return;
    // Only success changes the tip. On failure the earlier tip stays and both buttons re-enable,
    // so the user can retry.
    if (!failure) m_updateTip = QStringLiteral("已开始安装，请按安装程序完成更新后重新打开");
    m_downloading = false;
    updateUpdateRow();
}

// Every show starts a fresh appear(), so showing the pane again repeats the refresh.
void GeneralPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    [[maybe_unused]] auto task = appear();
}

// After the settings refresh, the keep-original switch takes the server value and the launch
// switch re-reads the helper. A pending update with hasUpdate is applied so the tip and URL
// reflect it.
QCoro::Task<> GeneralPane::appear() {
    QPointer<GeneralPane> self(this);
    auto refresh = m_store.refreshUserSettings(false);
    co_await std::move(refresh);
    if (!self) co_return;
    m_keepOrigin->setOn(m_store.account().userSettings().keepOriginMedia);
    m_openAtLogin->setOn(LaunchAtLoginHelper::isEnabled());
    if (const auto& pending = m_store.account().updateAvailable(); pending && pending->hasUpdate)
        applyUpdateResult(*pending);
}

} // namespace kivo
