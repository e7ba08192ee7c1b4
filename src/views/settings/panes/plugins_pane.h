#pragma once

#include "models/mini_programs/mini_program_item.h"

#include <QList>
#include <QWidget>

class QAbstractButton;

namespace kivo {

class DarkButton;
class SettingsSection;
class SettingsStore;

// "插件": the way to the mini-program tab and the recently used mini
// programs (the first 12), which it can forget. Every "打开" only switches
// to the tab.
class PluginsPane : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRecentShown = 12;

    PluginsPane(SettingsStore& store, QWidget* parent = nullptr);

    const QList<MiniProgramItem>& recent() const { return m_recent; }
    DarkButton* centreButton() const { return m_open; }
    QList<DarkButton*> rowButtons() const { return m_rowButtons; }
    QAbstractButton* clearButton() const { return m_clear; }
    // Reads the list again from the preferences.
    void reload();
    void clearRecent();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildRows();

    SettingsStore& m_store;
    QList<MiniProgramItem> m_recent;
    DarkButton* m_open = nullptr;
    SettingsSection* m_recentSection = nullptr;
    QList<DarkButton*> m_rowButtons;
    QAbstractButton* m_clear = nullptr;
};

} // namespace kivo
