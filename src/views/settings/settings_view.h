#pragma once

#include "views/settings/settings_pane.h"
#include "views/settings/settings_panes_more.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QMessageBox;
class QVBoxLayout;

namespace kivo {

class SettingsStore;
class SheetChrome;

// The settings tab: a sidebar of seven panes and the selected pane beside
// it, in the settings' dark look. It routes between the panes, presents the
// account pane's four sheets and its two confirmations, and counts closed
// sheets (cacheEpoch) so that the account pane measures the cache again.
// Each time it is shown it asks for the user settings (at most every 600 s).
class SettingsView : public QWidget {
    Q_OBJECT
public:
    // `desktop` serves the general, notifications and shortcuts panes;
    // `favourites` is what the privacy pane's "我的收藏" opens.
    SettingsView(SettingsStore& store, SettingsDesktop desktop, FavouritesSheet favourites = {},
                 QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsPane pane() const { return m_pane; }
    // Builds the pane afresh, also when it is the one shown.
    void setPane(SettingsPane pane);
    QWidget* paneView() const { return m_paneView; }
    QAbstractButton* sidebarButton(SettingsPane pane) const;

    std::optional<SettingsSheet> sheet() const { return m_sheet; }
    SheetChrome* sheetView() const;
    void openSheet(SettingsSheet sheet);
    // Closes the presented sheet; the sheet's requests go on.
    void closeSheet();
    int cacheEpoch() const { return m_cacheEpoch; }

    void askLogout();
    void askClearChat();
    // The confirmation on show, if any.
    QMessageBox* confirmation() const;

Q_SIGNALS:
    void paneChanged();
    void cacheEpochChanged(int epoch);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makePane(SettingsPane pane);
    SheetChrome* makeSheet(SettingsSheet sheet);
    void confirm(const QString& title, const QString& action, std::function<void()> onConfirm);
    void updateSidebar();

    SettingsStore& m_store;
    SettingsDesktop m_desktop;
    FavouritesSheet m_favourites;
    SettingsPane m_pane = SettingsPane::account;
    QList<QAbstractButton*> m_sidebarButtons;
    QVBoxLayout* m_detail = nullptr;
    QPointer<QWidget> m_paneView;
    std::optional<SettingsSheet> m_sheet;
    QPointer<SheetChrome> m_sheetView;
    QPointer<QMessageBox> m_confirm;
    int m_cacheEpoch = 0;
};

} // namespace kivo
