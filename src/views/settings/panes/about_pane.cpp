/*
 * Builds the about pane as two settings sections: the app name with a version row whose badge and
 * label sit together on the right, and two navigation rows for the agreement and privacy pages.
 * The static helpers compose the shown version and the page address. That address is the stored
 * server setting, or the built-in default when it is empty, with the path appended, and it is
 * parsed strictly before it goes to the platform opener. The badge follows the account store's
 * update signal.
 */
#include "views/settings/panes/about_pane.h"

#include "config/app_config.h"
#include "platform/url_opener.h"
#include "services/store/account_store.h"
#include "settings/user_defaults.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;

QString AboutPane::versionText() {
    return QStringLiteral("Linux ") + AppConfig::appVersion();
}

QString AboutPane::serverPage(const QString& path) {
    const QString key = QString::fromLatin1(AppConfig::kApiTargetKey);
    QString base = UserDefaults::stringValue(key);
    // An absent or empty stored value falls back to the built-in default. The path is appended as
    // given, with no separator added.
    if (base.isEmpty()) base = QString::fromLatin1(AppConfig::kDefaultServer);
    return base + path;
}

bool AboutPane::openURL(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // Text that does not parse as a valid URL in strict mode returns false without calling the
    // opener. Otherwise the opener's own result is returned.
    if (!url.isValid()) return false;
    return openExternalUrl(url);
}

AboutPane::AboutPane(AccountStore& account, QWidget* parent)
    : QWidget(parent)
    , m_account(account) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kDetailSpacing);

    auto* about = new SettingsSection(QStringLiteral("关于"), this);
    about->addRow(new DarkInfoRow(QStringLiteral("应用"), QStringLiteral("Kivo")));
    about->addDivider();
    auto* versionRow = new QWidget(about);
    auto* row = new QHBoxLayout(versionRow);
    row->setContentsMargins(kRowPadH, kPaneRowPadV, kRowPadH, kPaneRowPadV);
    row->addWidget(settingsLabel(QStringLiteral("版本"), kRowTitleSize, false, versionRow));
    row->addStretch(1);
    auto* right = new QHBoxLayout;
    right->setSpacing(8);
    m_badge = new SettingsNewBadge(versionRow);
    right->addWidget(m_badge);
    QLabel* version = settingsLabel(versionText(), kRowTitleSize, true, versionRow);
    version->setAccessibleName(QStringLiteral("版本"));
    m_version = version;
    right->addWidget(version);
    row->addLayout(right);
    about->addRow(versionRow);
    layout->addWidget(about);

    auto* legal = new SettingsSection(QStringLiteral("法律信息"), this);
    m_agreement = new DarkNavRow(QStringLiteral("用户协议"));
    legal->addRow(m_agreement);
    legal->addDivider();
    m_privacy = new DarkNavRow(QStringLiteral("隐私政策"));
    legal->addRow(m_privacy);
    layout->addWidget(legal);

    // Both helpers are static, so the lambdas capture nothing. The opener's result is dropped.
    connect(m_agreement, &QAbstractButton::clicked, this,
            [] { openURL(serverPage(QStringLiteral("/protocol.html"))); });
    connect(m_privacy, &QAbstractButton::clicked, this,
            [] { openURL(serverPage(QStringLiteral("/privacy.html"))); });
    connect(&m_account, &AccountStore::updateAvailableChanged, this, &AboutPane::updateBadge);
    // Runs once here so the badge matches an update already known before the signal first fires.
    updateBadge();
}

QString AboutPane::shownVersion() const {
    // m_version is only ever set to the QLabel made in the constructor, so this cast matches the
    // real type.
    return static_cast<QLabel*>(m_version)->text();
}

bool AboutPane::isBadgeVisible() const {
    return !m_badge->isHidden();
}

void AboutPane::updateBadge() {
    const auto& update = m_account.updateAvailable();
    // Hidden both when no update info is present and when the info reports no update.
    m_badge->setVisible(update && update->hasUpdate);
}

} // namespace kivo
