/*
 * Builds the settings page: a fixed-width sidebar of SettingsSidebarRow buttons, a one-pixel rule,
 * and a scroll area holding the current pane, all under a palette of dark settings colours.
 * Clicking a row calls setPane, which deletes the old pane and builds the new one; updateSidebar
 * then marks the selected row and the update badge. m_sheetView and m_confirm allow one sheet and
 * one confirmation at a time; the QPointers become null when those windows delete themselves on
 * close. Each finished sheet raises m_cacheEpoch and sends it to the account pane so the pane
 * measures the cache again.
 */
#include "views/settings/settings_view.h"

#include "services/store/account_store.h"
#include "services/store/settings_store.h"
#include "views/common/theme.h"
#include "views/settings/panes/about_pane.h"
#include "views/settings/panes/account_storage_pane.h"
#include "views/settings/panes/plugins_pane.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_panes_more.h"
#include "views/settings/settings_sidebar_row.h"
#include "views/settings/settings_style.h"
#include "views/settings/sheets/change_password_sheet.h"
#include "views/settings/sheets/login_devices_sheet.h"
#include "views/settings/sheets/profile_edit_sheet.h"
#include "views/settings/sheets/storage_manage_sheet.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;

SettingsView::SettingsView(SettingsStore& store, SettingsDesktop desktop,
                           FavouritesSheet favourites, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_desktop(desktop)
    , m_favourites(std::move(favourites)) {
    // With a styled, auto-filled background, the page's Window colour fills the area behind its
    // children.
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Theme::settingsContent());
    dark.setColor(QPalette::WindowText, Theme::settingsText());
    dark.setColor(QPalette::Base, Theme::settingsCard());
    dark.setColor(QPalette::Text, Theme::settingsText());
    dark.setColor(QPalette::Button, Theme::settingsButton());
    dark.setColor(QPalette::ButtonText, Theme::settingsText());
    setPalette(dark);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* sidebar = new SettingsFill(Theme::settingsSidebar(), this);
    sidebar->setFixedWidth(kSidebarWidth);
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(kSidebarPadH, kSidebarPadTop, kSidebarPadH,
                                      kSidebarPadBottom);
    sidebarLayout->setSpacing(kSidebarSpacing);
    // Buttons are appended in visible() order, so index i in m_sidebarButtons belongs to pane i;
    // sidebarButton and updateSidebar both rely on this.
    for (SettingsPane pane : SettingsPanes::visible()) {
        auto* button = new SettingsSidebarRow(SettingsPanes::symbol(pane),
                                              SettingsPanes::title(pane), sidebar);
        // The lambda captures the pane by value, so each button keeps its own pane.
        connect(button, &QAbstractButton::clicked, this, [this, pane] { setPane(pane); });
        sidebarLayout->addWidget(button);
        m_sidebarButtons.append(button);
    }
    // The stretch keeps the rows packed at the top of the sidebar.
    sidebarLayout->addStretch(1);
    row->addWidget(sidebar);

    auto* rule = new SettingsFill(QColor::fromRgbF(0, 0, 0, float(kRuleOpacity)), this);
    rule->setFixedWidth(kRuleWidth);
    row->addWidget(rule);

    auto* scroll = new QScrollArea(this);
    scroll->verticalScrollBar()->setAccessibleName(QStringLiteral("滚动条"));
    scroll->horizontalScrollBar()->setAccessibleName(QStringLiteral("横向滚动条"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget makes detailHost follow the viewport's width, so the pane column can
    // widen up to kDetailMaxWidth.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* detailHost = new SettingsFill(Theme::settingsContent(), scroll);
    auto* hostRow = new QHBoxLayout(detailHost);
    hostRow->setContentsMargins(kDetailPadding, kDetailPadding, kDetailPadding, kDetailPadding);
    auto* detail = new QWidget(detailHost);
    detail->setMaximumWidth(kDetailMaxWidth);
    m_detail = new QVBoxLayout(detail);
    m_detail->setContentsMargins(0, 0, 0, 0);
    m_detail->setSpacing(kDetailSpacing);
    // Stretch 1 lets the column take width up to its maximum, and AlignTop keeps it at its natural
    // height at the top.
    hostRow->addWidget(detail, 1, Qt::AlignTop);
    hostRow->addStretch(0);
    scroll->setWidget(detailHost);
    row->addWidget(scroll, 1);

    // The badge follows the account's update flag without rebuilding the pane.
    connect(&m_store.account(), &AccountStore::updateAvailableChanged, this,
            &SettingsView::updateSidebar);
    // The page always opens on the account pane.
    setPane(SettingsPane::account);
}

SettingsView::~SettingsView() {
    // A sheet is a window of its own: it goes with the page.
    if (m_sheetView) delete m_sheetView.data();
}

SheetChrome* SettingsView::sheetView() const {
    return m_sheetView;
}

QMessageBox* SettingsView::confirmation() const {
    return m_confirm;
}

QAbstractButton* SettingsView::sidebarButton(SettingsPane pane) const {
    // indexOf gives −1 for a pane not in the list, and QList::value returns nullptr for that
    // index.
    return m_sidebarButtons.value(SettingsPanes::visible().indexOf(pane));
}

void SettingsView::setPane(SettingsPane pane) {
    m_pane = pane;
    // Deleting the old pane also removes it from the layout, so m_detail only ever holds one pane;
    // calling setPane on the current pane rebuilds it.
    if (m_paneView) delete m_paneView.data();
    m_paneView = makePane(pane);
    m_detail->addWidget(m_paneView);
    m_paneView->show();
    updateSidebar();
    // Emitted on every call, including when the pane stays the same.
    Q_EMIT paneChanged();
}

void SettingsView::updateSidebar() {
    const auto& update = m_store.account().updateAvailable();
    // The update record may be absent; the badge shows only when a record exists and its hasUpdate
    // is true.
    const bool fresh = update && update->hasUpdate;
    const QList<SettingsPane> panes = SettingsPanes::visible();
    for (qsizetype i = 0; i < panes.size(); ++i) {
        // The cast holds because the constructor puts only SettingsSidebarRow objects into this
        // list.
        auto* row = static_cast<SettingsSidebarRow*>(m_sidebarButtons.at(i));
        row->setSelected(panes.at(i) == m_pane);
        row->setBadgeVisible(panes.at(i) == SettingsPane::general && fresh);
    }
}

QWidget* SettingsView::makePane(SettingsPane pane) {
    switch (pane) {
    case SettingsPane::account: {
        // The pane gets the current epoch when it is built and later values through
        // cacheEpochChanged, so a rebuilt pane starts from the latest count.
        auto* view = new AccountStoragePane(m_store, m_cacheEpoch, this);
        connect(view, &AccountStoragePane::logoutRequested, this, &SettingsView::askLogout);
        connect(view, &AccountStoragePane::clearChatRequested, this, &SettingsView::askClearChat);
        connect(view, &AccountStoragePane::profileRequested, this,
                [this] { openSheet(SettingsSheet::profile); });
        connect(view, &AccountStoragePane::storageRequested, this,
                [this] { openSheet(SettingsSheet::storage); });
        connect(view, &AccountStoragePane::securityRequested, this,
                [this] { openSheet(SettingsSheet::changePassword); });
        connect(view, &AccountStoragePane::devicesRequested, this,
                [this] { openSheet(SettingsSheet::devices); });
        // The connection belongs to this pane instance and ends when setPane deletes it.
        connect(this, &SettingsView::cacheEpochChanged, view, &AccountStoragePane::setCacheEpoch);
        return view;
    }
    case SettingsPane::plugins:
        return new PluginsPane(m_store, this);
    case SettingsPane::about:
        return new AboutPane(m_store.account(), this);
    default:
        return makeMorePane(pane, m_store, m_desktop, m_favourites, this);
    }
}

SheetChrome* SettingsView::makeSheet(SettingsSheet sheet) {
    switch (sheet) {
    case SettingsSheet::profile:
        return new ProfileEditSheet(m_store, this);
    case SettingsSheet::changePassword:
        return new ChangePasswordSheet(m_store, this);
    case SettingsSheet::devices:
        return new LoginDevicesSheet(m_store, this);
    case SettingsSheet::storage:
        return new StorageManageSheet(this);
    }
    return nullptr;
}

void SettingsView::openSheet(SettingsSheet sheet) {
    // A second request while a sheet is open is ignored.
    if (m_sheetView) return;
    m_sheet = sheet;
    SheetChrome* view = makeSheet(sheet);
    // With WA_DeleteOnClose, the sheet deletes itself once it is done. That makes m_sheetView
    // null, which lets the next sheet open.
    view->setAttribute(Qt::WA_DeleteOnClose);
    m_sheetView = view;
    connect(view, &SheetChrome::closeRequested, this, &SettingsView::closeSheet);
    // However the sheet goes, the account pane measures the cache again.
    connect(view, &QDialog::finished, this, [this] {
        m_sheet.reset();
        // For example, after two sheets have finished the epoch is 2, and the account pane
        // receives 2.
        ++m_cacheEpoch;
        Q_EMIT cacheEpochChanged(m_cacheEpoch);
    });
    // open() shows the sheet modally and returns at once; finished arrives later.
    view->open();
}

void SettingsView::closeSheet() {
    // done(Accepted) emits finished, so the epoch also rises on this path.
    if (m_sheetView) m_sheetView->done(QDialog::Accepted);
}

void SettingsView::confirm(const QString& title, const QString& action,
                           std::function<void()> onConfirm) {
    // Only one confirmation can be open; m_confirm becomes null when the box deletes itself on
    // close.
    if (m_confirm) return;
    m_confirm = new QMessageBox(this);
    m_confirm->setAttribute(Qt::WA_DeleteOnClose);
    m_confirm->setIcon(QMessageBox::Warning);
    // Plain text format makes the title show exactly as written.
    m_confirm->setTextFormat(Qt::PlainText);
    m_confirm->setText(title);
    QPushButton* yes = m_confirm->addButton(action, QMessageBox::DestructiveRole);
    yes->setAccessibleName(action);
    QPushButton* no = m_confirm->addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    no->setAccessibleName(no->text());
    // Only the destructive button runs the action; pressing cancel or closing the box does
    // nothing.
    connect(yes, &QPushButton::clicked, this, std::move(onConfirm));
    m_confirm->open();
}

void SettingsView::askLogout() {
    SettingsStore* store = &m_store;
    confirm(QStringLiteral("确定退出登录？"), QStringLiteral("退出登录"), [store] {
        // Not tied to the page: the page goes away with the main shell.
        [[maybe_unused]] auto task = store->logout();
    });
}

void SettingsView::askClearChat() {
    // The action clears only the local chat history, through the store.
    confirm(QStringLiteral("确定清空全部聊天记录？此操作仅清除本机缓存。"), QStringLiteral("清空"),
            [this] { m_store.clearLocalChatHistory(); });
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The request is sent on every show; any limit on how often it runs is up to the store.
    [[maybe_unused]] auto task = m_store.refreshUserSettings(false);
}

} // namespace kivo
