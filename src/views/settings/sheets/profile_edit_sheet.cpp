/*
 * Edits the signed-in user's profile. Each show refills nick, signature and pat suffix from
 * AccountStore's user settings, and the avatar view follows currentUserChanged. save() and
 * uploadAvatarFile() run as coroutines through SettingsStore, set m_busy around their await, and
 * write the outcome into the tip line, which tipChanged repeats. The hint under the fields is
 * rebuilt from the suffix field on every text change.
 */
#include "views/settings/sheets/profile_edit_sheet.h"

#include "config/app_config.h"
#include "services/store/account_store.h"
#include "services/store/settings_store.h"
#include "views/common/avatar_view.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;

QString ProfileEditSheet::patHint(const QString& suffix) {
    // The suffix is appended as typed; an empty suffix leaves the base sentence alone.
    return QStringLiteral("别人拍你时显示为：拍了拍你") + suffix;
}

ProfileEditSheet::ProfileEditSheet(SettingsStore& store, QWidget* parent)
    : SheetChrome(QStringLiteral("个人资料"), parent)
    , m_store(store) {
    auto* avatarSection = new SettingsSection(QStringLiteral("头像"), this);
    auto* avatarRow = new QWidget(avatarSection);
    auto* row = new QHBoxLayout(avatarRow);
    row->setContentsMargins(kRowPadH, kRowPadH, kRowPadH, kRowPadH);
    row->setSpacing(14);
    m_avatar = new AvatarView(QUrl(), kSheetAvatar, kSheetAvatarCorner, QString(), avatarRow);
    m_avatar->setAccessibleName(QStringLiteral("头像"));
    row->addWidget(m_avatar);
    m_pick = new DarkButton(QStringLiteral("更换头像"), true, avatarRow);
    row->addWidget(m_pick);
    row->addStretch(1);
    avatarSection->addRow(avatarRow);
    content()->addWidget(avatarSection);

    auto* fields = new SettingsSection(QStringLiteral("资料"), this);
    m_nick = new DarkFieldRow(QStringLiteral("昵称"), false);
    fields->addRow(m_nick);
    fields->addDivider();
    m_sign = new DarkFieldRow(QStringLiteral("签名"), false);
    fields->addRow(m_sign);
    fields->addDivider();
    m_suffix = new DarkFieldRow(QStringLiteral("拍一拍"), false);
    fields->addRow(m_suffix);
    content()->addWidget(fields);

    m_hint = settingsLabel(patHint(QString()), kSmallTextSize, true, this);
    m_hint->setContentsMargins(4, 0, 4, 0);
    m_hint->setWordWrap(true);
    content()->addWidget(m_hint);

    m_tip = settingsLabel(QString(), kRowValueSize, true, this);
    m_tip->setAccessibleName(QStringLiteral("结果"));
    m_save = new DarkButton(QStringLiteral("保存"), false, this);
    content()->addWidget(sheetActionRow(m_tip, m_save, this));

    connect(m_suffix->field(), &QLineEdit::textChanged, this,
            [this](const QString& suffix) { m_hint->setText(patHint(suffix)); });
    connect(m_save, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto task = save(); });
    connect(m_pick, &QPushButton::clicked, this, &ProfileEditSheet::pickAvatar);
    connect(&m_store.account(), &AccountStore::currentUserChanged, this,
            &ProfileEditSheet::updateAvatar);
    // Called once here because currentUserChanged only reports later changes.
    updateAvatar();
}

QString ProfileEditSheet::tip() const {
    return m_tip->text();
}

QString ProfileEditSheet::hint() const {
    return m_hint->text();
}

void ProfileEditSheet::showEvent(QShowEvent* event) {
    SheetChrome::showEvent(event);
    // Runs on every show, so edits left unsaved when the sheet was last closed are replaced by the
    // stored values.
    loadStartingValues();
}

void ProfileEditSheet::loadStartingValues() {
    const UserSettings& settings = m_store.account().userSettings();
    QString nick = settings.nick;
    // An empty stored nick falls back to the current user's nick. If there is no user, or the user
    // has no nick, the field is left empty.
    if (nick.isEmpty()) {
        if (const auto& user = m_store.account().currentUser())
            nick = user->nick.value_or(QString());
    }
    m_nick->setText(nick);
    m_sign->setText(settings.sign);
    m_suffix->setText(settings.patSuffix);
}

void ProfileEditSheet::updateAvatar() {
    const auto& user = m_store.account().currentUser();
    // With no current user, or an avatar the config cannot resolve, the view gets an empty URL.
    m_avatar->setUrl(user ? AppConfig::resolveResourceURL(user->avatar).value_or(QUrl()) : QUrl());
}

void ProfileEditSheet::setBusy(bool busy) {
    m_busy = busy;
    m_save->setTitle(busy ? QStringLiteral("保存中…") : QStringLiteral("保存"));
    // Besides the title, the button is disabled, so no click reaches save() while saving or
    // uploading.
    m_save->setEnabled(!busy);
}

void ProfileEditSheet::setTip(const QString& tip) {
    m_tip->setText(tip);
    Q_EMIT tipChanged(tip);
}

QCoro::Task<> ProfileEditSheet::save() {
    if (m_busy) co_return;
    QPointer<ProfileEditSheet> self(this);
    setBusy(true);
    // Only a trimmed copy of the nick is tested; all three texts are sent untrimmed. Busy is
    // released before this early return.
    if (m_nick->text().trimmed().isEmpty()) {
        setTip(QStringLiteral("昵称不能为空"));
        setBusy(false);
        co_return;
    }
    auto saving = m_store.saveProfile(m_nick->text(), m_sign->text(), m_suffix->text());
    const std::optional<QString> failure = co_await std::move(saving);
    // A closed sheet shows nothing; the store already holds what was saved.
    if (!self) co_return;
    // value_or shows the store's failure text, or "已保存" when there was no failure.
    setTip(failure.value_or(QStringLiteral("已保存")));
    setBusy(false);
}

void ProfileEditSheet::pickAvatar() {
    auto* picker = new QFileDialog(this, QStringLiteral("更换头像"));
    // WA_DeleteOnClose frees the picker once it closes. open() returns at once and shows the
    // picker window-modal over the sheet.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setFileMode(QFileDialog::ExistingFile);
    picker->setNameFilter(QStringLiteral("图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)"));
    // fileSelected fires only when the picker is accepted with one existing file chosen.
    connect(picker, &QFileDialog::fileSelected, this,
            [this](const QString& path) { [[maybe_unused]] auto task = uploadAvatarFile(path); });
    picker->open();
}

QCoro::Task<> ProfileEditSheet::uploadAvatarFile(QString path) {
    if (path.isEmpty()) co_return;
    QPointer<ProfileEditSheet> self(this);
    setBusy(true);
    auto uploading = m_store.uploadAvatar(path);
    const std::optional<QString> failure = co_await std::move(uploading);
    if (!self) co_return;
    // The avatar view is not set here. It changes through updateAvatar when AccountStore emits
    // currentUserChanged.
    setTip(failure.value_or(QStringLiteral("头像已更新")));
    setBusy(false);
}

} // namespace kivo
