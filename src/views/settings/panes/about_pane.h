#pragma once

#include <QString>
#include <QWidget>

namespace kivo {

class AccountStore;
class DarkNavRow;
class SettingsNewBadge;

// "关于Kivo": the application's name and version (with the "NEW" badge while
// an update is known) and the user agreement and privacy policy, pages of
// the configured server opened in the browser.
class AboutPane : public QWidget {
    Q_OBJECT
public:
    AboutPane(AccountStore& account, QWidget* parent = nullptr);

    // "Linux " and the version.
    static QString versionText();
    // "kivo.apiTarget" as stored (else the built-in server) followed by path.
    static QString serverPage(const QString& path);
    // Opens an http(s) address in the browser; anything else does nothing.
    static bool openURL(const QString& text);

    QString shownVersion() const;
    bool isBadgeVisible() const;
    DarkNavRow* agreementRow() const { return m_agreement; }
    DarkNavRow* privacyRow() const { return m_privacy; }

private:
    void updateBadge();

    AccountStore& m_account;
    SettingsNewBadge* m_badge = nullptr;
    QWidget* m_version = nullptr;
    DarkNavRow* m_agreement = nullptr;
    DarkNavRow* m_privacy = nullptr;
};

} // namespace kivo
