#pragma once

#include "config/app_update.h"

#include <QUrl>
#include <QWidget>

#include <QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QProgressBar;

namespace kivo {

class DarkButton;
class DarkToggleRow;
class LaunchAtLoginHelper;
class SettingsNewBadge;
class SettingsStore;

// "通用": the interface language (stored, applied at the next start), four
// switches (window to the front after login, open at login, send pictures
// at full size, the glass look) and the update check with its download.
class GeneralPane : public QWidget {
    Q_OBJECT
public:
    // The progress shown never drops below this once a download starts.
    static constexpr double kProgressFloor = 0.05;

    GeneralPane(SettingsStore& store, LaunchAtLoginHelper& launchAtLogin,
                QWidget* parent = nullptr);

    // ("system", "跟随系统"), ("zh-Hans", "简体中文"), ("en", "English").
    static QList<QPair<QString, QString>> languages();
    // "当前 Linux v" and the version.
    static QString currentVersionTip();

    QComboBox* languagePicker() const { return m_language; }
    QString languageTip() const;
    bool languageTipShown() const;
    DarkToggleRow* bringFrontRow() const { return m_bringFront; }
    DarkToggleRow* openAtLoginRow() const { return m_openAtLogin; }
    DarkToggleRow* keepOriginRow() const { return m_keepOrigin; }
    DarkToggleRow* glassRow() const { return m_glass; }
    QString updateTip() const;
    std::optional<QUrl> updateURL() const { return m_updateURL; }
    bool badgeShown() const;
    DarkButton* checkButton() const { return m_check; }
    DarkButton* downloadButton() const { return m_download; }
    bool downloadShown() const;
    bool checking() const { return m_checking; }
    bool downloading() const { return m_downloading; }
    double downloadProgress() const { return m_progress; }

    QCoro::Task<> checkUpdate();
    void applyUpdateResult(const AppUpdateCheckResult& result);
    QCoro::Task<> downloadAndInstall();
    // A progress report of the installer.
    void reportProgress(double fraction);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeGeneralSection();
    QWidget* makeUpdateSection();
    void chooseLanguage(int index);
    QCoro::Task<> sendKeepOrigin(bool on);
    QCoro::Task<> appear();
    void updateUpdateRow();

    SettingsStore& m_store;
    LaunchAtLoginHelper& m_launchAtLogin;
    QComboBox* m_language = nullptr;
    QLabel* m_langTip = nullptr;
    DarkToggleRow* m_bringFront = nullptr;
    DarkToggleRow* m_openAtLogin = nullptr;
    DarkToggleRow* m_keepOrigin = nullptr;
    DarkToggleRow* m_glass = nullptr;
    SettingsNewBadge* m_badge = nullptr;
    QLabel* m_tip = nullptr;
    QProgressBar* m_bar = nullptr;
    DarkButton* m_download = nullptr;
    DarkButton* m_check = nullptr;
    std::optional<QString> m_updateTip;
    std::optional<QUrl> m_updateURL;
    bool m_checking = false;
    bool m_downloading = false;
    double m_progress = 0;
};

} // namespace kivo
