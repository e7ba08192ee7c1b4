#pragma once

#include "services/shortcuts/shortcut_prefs.h"

#include <QWidget>

#include <QCoroTask>

class QPushButton;
class QToolButton;

namespace kivo {

class SettingsStore;
class ShortcutChipRow;
class ShortcutHotkeyCenter;

// "快捷键": the composer's send key (Enter, or Ctrl+Enter) and the three
// shortcuts the hotkey centre watches. One row records at a time. While
// global shortcuts are impossible (Wayland) a warning says so.
class ShortcutsPane : public QWidget {
    Q_OBJECT
public:
    ShortcutsPane(SettingsStore& store, ShortcutHotkeyCenter& centre, QWidget* parent = nullptr);

    static QString enterOption();
    static QString ctrlEnterOption();

    bool enterToSend() const { return m_enterToSend; }
    QString sendKeyLabel() const;
    QToolButton* sendKeyButton() const { return m_sendKey; }
    ShortcutChipRow* row(ShortcutAction action) const;
    QPushButton* resetButton() const { return m_reset; }
    bool warningShown() const;

    // Applies a choice of the menu, also the one already chosen.
    QCoro::Task<> setEnterToSend(bool on);
    void resetDefaults();
    void requestGlobalHotkeyAccessIfNeeded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeWarning();
    void showSendKey();
    void reloadShortcuts();
    void readTrust();
    QCoro::Task<> appear();

    SettingsStore& m_store;
    ShortcutHotkeyCenter& m_centre;
    bool m_enterToSend = true;
    QToolButton* m_sendKey = nullptr;
    QList<ShortcutChipRow*> m_rows; // in ShortcutPrefs::kAllActions order
    QWidget* m_warning = nullptr;
    QPushButton* m_reset = nullptr;
};

} // namespace kivo
