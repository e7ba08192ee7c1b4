#pragma once

#include <QWidget>

#include <QCoroTask>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace kivo {

class AvatarView;
class DarkButton;
class DarkNavRow;
class DarkToggleRow;
class SettingsStore;
class SettingsSwitch;

// "账号与存储": the signed-in account with its entry points (profile,
// logout, password, devices) and the keep-history switch; the cache size,
// the automatic download of small files with its limit, and clearing the
// chat history. The page answers the entry points; the pane writes three
// local preferences, sends the auto-download flag and measures the cache in
// the background, keeping the figure shown until the newest one arrives.
class AccountStoragePane : public QWidget {
    Q_OBJECT
public:
    AccountStoragePane(SettingsStore& store, int cacheEpoch, QWidget* parent = nullptr);

    // The stored "kivo.autoDownloadMaxMB" as the field shows it: 20 below 1
    // or absent, at most 999.
    static int mappedMaxMB(qint64 stored);
    // The numbers that the size field keeps of a text: every character with
    // the Unicode number property.
    static QString numbersOf(const QString& text);

    int maxMB() const { return m_maxMB; }
    bool autoDownload() const { return m_autoDL; }
    QString cacheLabel() const;
    QLineEdit* sizeField() const { return m_sizeField; }
    SettingsSwitch* autoDownloadSwitch() const { return m_autoSwitch; }
    DarkToggleRow* keepHistoryRow() const { return m_keepHistory; }
    QAbstractButton* profileButton() const { return m_profile; }
    DarkButton* logoutButton() const { return m_logout; }
    DarkNavRow* passwordRow() const { return m_password; }
    DarkNavRow* devicesRow() const { return m_devices; }
    DarkButton* manageButton() const { return m_manage; }
    DarkButton* clearButton() const { return m_clear; }

    // The switch's value, from the user or the appearance task: stored,
    // then sent to the server.
    void setAutoDownload(bool on);
    void setCacheEpoch(int epoch);

Q_SIGNALS:
    void logoutRequested();
    void clearChatRequested();
    void profileRequested();
    void storageRequested();
    void securityRequested();
    void devicesRequested();
    void cacheLabelChanged(const QString& label);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeAccountSection();
    QWidget* makeStorageSection();
    void updateUser();
    void onSizeText(const QString& text);
    void remeasure();
    QCoro::Task<> measure(quint64 generation);
    QCoro::Task<> appear();

    SettingsStore& m_store;
    int m_cacheEpoch = 0;
    bool m_autoDL = true;
    int m_maxMB = 20;
    quint64 m_generation = 0;
    QAbstractButton* m_profile = nullptr;
    AvatarView* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_loginname = nullptr;
    DarkButton* m_logout = nullptr;
    DarkToggleRow* m_keepHistory = nullptr;
    DarkNavRow* m_password = nullptr;
    DarkNavRow* m_devices = nullptr;
    QLabel* m_cache = nullptr;
    DarkButton* m_manage = nullptr;
    QLineEdit* m_sizeField = nullptr;
    SettingsSwitch* m_autoSwitch = nullptr;
    DarkButton* m_clear = nullptr;
};

} // namespace kivo
