#pragma once

#include "models/contacts/user_settings.h"
#include "services/store/settings_store.h"
#include "views/settings/settings_pane.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QComboBox;

namespace kivo {

class DarkNavRow;
class DarkToggleRow;

// "隐私": friend verification and search, the ways to find and to add the
// user, how far back friends see the moments, and the favourites. Each
// change is sent at once. A failed friend switch puts every switch back to
// the store's copy; a failed extended switch only itself.
class PrivacyPane : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyPane(SettingsStore& store, FavouritesSheet favourites = {},
                         QWidget* parent = nullptr);

    // ("全部", "0"), ("最近三天", "3"), ("最近半年", "180"), ("最近一年", "365").
    static QList<QPair<QString, QString>> momentRanges();

    DarkToggleRow* friendVerifyRow() const { return m_verify; }
    DarkToggleRow* searchableRow() const { return m_searchable; }
    DarkToggleRow* flagRow(SettingsStore::PrivacyFlag flag) const;
    QComboBox* rangePicker() const { return m_range; }
    DarkNavRow* favouritesRow() const { return m_favourites; }
    QDialog* favouritesSheet() const { return m_sheet; }
    const UserSettings& shown() const { return m_s; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    DarkToggleRow* extRow(const QString& title, SettingsStore::PrivacyFlag flag);
    void showSettings(const UserSettings& settings);
    QCoro::Task<> sendFriendSwitch(bool verify, bool on);
    QCoro::Task<> sendFlag(SettingsStore::PrivacyFlag flag, bool on);
    QCoro::Task<> sendRange(int index);
    QCoro::Task<> appear();
    void openFavourites();

    SettingsStore& m_store;
    FavouritesSheet m_makeFavourites;
    UserSettings m_s;
    DarkToggleRow* m_verify = nullptr;
    DarkToggleRow* m_searchable = nullptr;
    QList<QPair<SettingsStore::PrivacyFlag, DarkToggleRow*>> m_flags;
    QComboBox* m_range = nullptr;
    int m_rangeIndex = 0;
    DarkNavRow* m_favourites = nullptr;
    QPointer<QDialog> m_sheet;
};

} // namespace kivo
