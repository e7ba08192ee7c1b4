#pragma once

#include "views/settings/sheet_chrome.h"

#include <QCoroTask>

class QLabel;
class QListView;
class QPushButton;

namespace kivo {

class BusySpinner;
class DarkButton;
class LoginDeviceListModel;
class SettingsStore;

// "登录设备": the devices the account is signed in on, in the server's
// order; any but this one can be signed out ("下线"), after which the list
// is loaded again. Failures go to the main window's alert, except that of
// the load begun on opening when the sheet was closed meanwhile.
class LoginDevicesSheet : public SheetChrome {
    Q_OBJECT
public:
    LoginDevicesSheet(SettingsStore& store, QWidget* parent = nullptr);

    LoginDeviceListModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    bool loading() const { return m_loading; }
    bool spinnerShown() const;
    bool emptyTextShown() const;
    DarkButton* refreshButton() const { return m_refresh; }
    // The "下线" button of a row; none for this device's row.
    QPushButton* signOutButton(int row) const;

    // reportWhenGone: whether a failure still reaches the alert when the
    // sheet is gone by then (loads begun by a button).
    QCoro::Task<> reload(bool reportWhenGone = true);
    QCoro::Task<> signOut(QString sessionId);

Q_SIGNALS:
    void loadingChanged(bool loading);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setLoading(bool loading);
    void updatePlaceholders();
    void placeSignOutButtons();

    SettingsStore& m_store;
    LoginDeviceListModel* m_model = nullptr;
    QListView* m_list = nullptr;
    BusySpinner* m_spinner = nullptr;
    QLabel* m_empty = nullptr;
    DarkButton* m_refresh = nullptr;
    bool m_loading = false;
    bool m_appeared = false;
};

} // namespace kivo
