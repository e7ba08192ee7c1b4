/*
 * Builds the shortcuts settings pane. It has a menu for the send key, one ShortcutChipRow per
 * action in ShortcutPrefs::kAllActions, a warning shown while the hotkey centre is not trusted,
 * and a reset button. The send-key choice is applied optimistically and sent to the SettingsStore,
 * and is put back if the store reports a failure. Binding edits are saved through ShortcutPrefs,
 * and each save restarts the hotkey centre. When the pane is shown it re-reads trust and then
 * refreshes user settings from the store before redrawing the send key and bindings.
 */
#include "views/settings/panes/shortcuts_pane.h"

#include "services/shortcuts/shortcut_hotkey_center.h"
#include "services/store/account_store.h"
#include "services/store/settings_store.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/settings/panes/shortcut_chip_row.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;

namespace {

// Row title for each action. Any value outside the switch gets an empty title.
QString titleOf(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::screenshot:
        return QStringLiteral("截图");
    case ShortcutAction::lock:
        return QStringLiteral("锁定");
    case ShortcutAction::toggleWindow:
        return QStringLiteral("显示/隐藏窗口");
    }
    return {};
}

} // namespace

QString ShortcutsPane::enterOption() {
    return QStringLiteral("↩  Enter（⇧↩ 换行）");
}

QString ShortcutsPane::ctrlEnterOption() {
    return QStringLiteral("Ctrl+↩  Ctrl+Enter（↩ 换行）");
}

ShortcutsPane::ShortcutsPane(SettingsStore& store, ShortcutHotkeyCenter& centre, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_centre(centre) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* section = new SettingsSection(QStringLiteral("常用快捷键"), this);
    auto* sendRow = new QWidget(section);
    auto* box = new QHBoxLayout(sendRow);
    box->setContentsMargins(kRowPadH, kToggleRowPadV, kRowPadH, kToggleRowPadV);
    box->addWidget(settingsLabel(QStringLiteral("发送消息"), kRowTitleSize, false, sendRow));
    box->addStretch(1);
    m_sendKey = new QToolButton(sendRow);
    m_sendKey->setPopupMode(QToolButton::InstantPopup);
    m_sendKey->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_sendKey->setCursor(Qt::PointingHandCursor);
    m_sendKey->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 6px; padding: 5px 10px; font-size: 13px; }"
                       "QToolButton::menu-indicator { image: none; }")
            .arg(Theme::settingsText().name(QColor::HexArgb),
                 Theme::settingsButton().name(QColor::HexArgb),
                 QColor::fromRgbF(Theme::primary().redF(), Theme::primary().greenF(),
                                  Theme::primary().blueF(), 0.55f)
                     .name(QColor::HexArgb)));
    auto* menu = new QMenu(m_sendKey);
    QAction* enter = menu->addAction(enterOption());
    QAction* ctrlEnter = menu->addAction(ctrlEnterOption());
    m_sendKey->setMenu(menu);
    // The task isn't awaited. The coroutine goes on by itself, and its QPointer guard covers the
    // pane being deleted meanwhile.
    connect(enter, &QAction::triggered, this,
            [this] { [[maybe_unused]] auto task = setEnterToSend(true); });
    connect(ctrlEnter, &QAction::triggered, this,
            [this] { [[maybe_unused]] auto task = setEnterToSend(false); });
    box->addWidget(m_sendKey);
    section->addRow(sendRow);
    // Rows are appended in kAllActions order. row() and reloadShortcuts() rely on this to map an
    // action to its row by index.
    for (ShortcutAction action : ShortcutPrefs::kAllActions) {
        section->addDivider();
        auto* chip = new ShortcutChipRow(titleOf(action), ShortcutPrefs::binding(action), m_centre);
        section->addRow(chip);
        m_rows.append(chip);
        const QString key = ShortcutPrefs::key(action);
        // The binding is stored under the action's preference key. The hotkey centre is then
        // restarted and the warning re-checked.
        connect(chip, &ShortcutChipRow::changed, this, [this, key](const KeyCombo& combo) {
            ShortcutPrefs::save(key, combo);
            requestGlobalHotkeyAccessIfNeeded();
        });
        // One recording at a time: starting one ends the others.
        connect(chip, &ShortcutChipRow::recordingStarted, this, [this, chip] {
            for (ShortcutChipRow* other : std::as_const(m_rows))
                if (other != chip) other->endRecording();
            // Ending the other rows can clear the centre's recording flag, since each row clears
            // it in endRecording(). It is set again here for the row that just started.
            m_centre.setRecording(true);
        });
    }
    layout->addWidget(section);
    m_warning = makeWarning();
    layout->addWidget(m_warning);
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    m_reset = new QPushButton(QStringLiteral("恢复默认设置"), this);
    m_reset->setAccessibleName(m_reset->text());
    m_reset->setFlat(true);
    m_reset->setCursor(Qt::PointingHandCursor);
    m_reset->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none;"
                                          " background: transparent; font-size: 12px; }")
                               .arg(Theme::settingsSecondary().name(QColor::HexArgb)));
    resetRow->addWidget(m_reset);
    layout->addLayout(resetRow);
    connect(m_reset, &QPushButton::clicked, this, &ShortcutsPane::resetDefaults);
    // The warning is re-evaluated each time the application's state changes, for example when it
    // becomes active again.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ShortcutsPane::readTrust);
    showSendKey();
    readTrust();
}

QWidget* ShortcutsPane::makeWarning() {
    auto* warning = new QWidget(this);
    warning->setObjectName(QStringLiteral("accessibilityWarning"));
    warning->setAttribute(Qt::WA_StyledBackground);
    warning->setStyleSheet(QStringLiteral("#accessibilityWarning { background: %1;"
                                          " border-radius: 8px; }")
                               .arg(Theme::settingsCard().name()));
    auto* row = new QHBoxLayout(warning);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    auto* icon = new QLabel(warning);
    icon->setPixmap(SymbolIcon::pixmap(QStringLiteral("exclamationmark.circle"), 16,
                                       QColor(255, 149, 0), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(settingsLabel(QStringLiteral("后台截图需要「辅助功能」权限"), kRowValueSize,
                                   false, warning, true));
    QLabel* detail =
        settingsLabel(QStringLiteral("开启后，软件在运行（即使切到其它窗口）也能用快捷键截图。"),
                      kSmallTextSize, true, warning);
    detail->setWordWrap(true);
    texts->addWidget(detail);
    // This desktop has no settings page that grants key grabs, so there is no
    // button to open one.
    row->addLayout(texts, 1);
    return warning;
}

QString ShortcutsPane::sendKeyLabel() const {
    return m_sendKey->text();
}

// Finds the action's position in kAllActions and returns the row at that index. QList::value gives
// nullptr when there is no row at that index.
ShortcutChipRow* ShortcutsPane::row(ShortcutAction action) const {
    for (qsizetype i = 0; i < qsizetype(ShortcutPrefs::kAllActions.size()); ++i)
        if (ShortcutPrefs::kAllActions.at(size_t(i)) == action) return m_rows.value(i);
    return nullptr;
}

bool ShortcutsPane::warningShown() const {
    return !m_warning->isHidden();
}

// Button text is a short symbol plus a dropdown marker. The accessible name carries the full menu
// wording of the current choice.
void ShortcutsPane::showSendKey() {
    m_sendKey->setText((m_enterToSend ? QStringLiteral("↩") : QStringLiteral("Ctrl+↩")) +
                       QStringLiteral(" ▾"));
    m_sendKey->setAccessibleName(QStringLiteral("发送消息 ") +
                                 (m_enterToSend ? enterOption() : ctrlEnterOption()));
}

// Optimistic update: the new choice is shown before the store answers. A returned message means
// failure, and the previous choice is restored. Picking the current option sends it again.
QCoro::Task<> ShortcutsPane::setEnterToSend(bool on) {
    QPointer<ShortcutsPane> self(this);
    m_enterToSend = on;
    showSendKey();
    auto sending = m_store.sendEnterToSend(on);
    const std::optional<QString> failure = co_await std::move(sending);
    // The pane may have been destroyed while waiting. The QPointer then reads null and nothing is
    // touched.
    if (!self || !failure) co_return;
    m_enterToSend = !on;
    showSendKey();
}

void ShortcutsPane::reloadShortcuts() {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setCombo(ShortcutPrefs::binding(ShortcutPrefs::kAllActions.at(size_t(i))));
}

// Every action's default binding is written first. The rows are then reloaded from the
// preferences, and the centre restarts once.
void ShortcutsPane::resetDefaults() {
    for (ShortcutAction action : ShortcutPrefs::kAllActions)
        ShortcutPrefs::save(ShortcutPrefs::key(action), ShortcutPrefs::defaultBinding(action));
    reloadShortcuts();
    requestGlobalHotkeyAccessIfNeeded();
}

void ShortcutsPane::requestGlobalHotkeyAccessIfNeeded() {
    // The warning is updated from the current trust state before the centre starts again with the
    // saved bindings.
    readTrust();
    m_centre.start();
}

void ShortcutsPane::readTrust() {
    m_warning->setVisible(!m_centre.isTrusted());
}

void ShortcutsPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The warning is updated at once from the known trust state. appear() updates it again once
    // the settings refresh finishes.
    readTrust();
    [[maybe_unused]] auto task = appear();
}

QCoro::Task<> ShortcutsPane::appear() {
    QPointer<ShortcutsPane> self(this);
    auto refresh = m_store.refreshUserSettings(false);
    co_await std::move(refresh);
    if (!self) co_return;
    // After the refresh, the send-key choice is read from the account's user settings and handed
    // back to the account through setEnterToSend.
    m_enterToSend = m_store.account().userSettings().enterToSend;
    m_store.account().setEnterToSend(m_enterToSend);
    showSendKey();
    reloadShortcuts();
    readTrust();
}

} // namespace kivo
