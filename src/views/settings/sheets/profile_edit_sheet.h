#pragma once

#include "views/settings/sheet_chrome.h"

#include <QCoroTask>

class QLabel;

namespace kivo {

class AvatarView;
class DarkButton;
class DarkFieldRow;
class SettingsStore;

// "个人资料": the avatar, nick, signature and pat suffix. Saving sends all
// three texts in order; the outcome shows in the sheet's own line. The
// picture is read and shrunk in the background and uploaded; the new one
// shows as soon as the server reports it.
class ProfileEditSheet : public SheetChrome {
    Q_OBJECT
public:
    ProfileEditSheet(SettingsStore& store, QWidget* parent = nullptr);

    // The hint under the fields for a suffix.
    static QString patHint(const QString& suffix);

    DarkFieldRow* nickRow() const { return m_nick; }
    DarkFieldRow* signRow() const { return m_sign; }
    DarkFieldRow* suffixRow() const { return m_suffix; }
    DarkButton* saveButton() const { return m_save; }
    DarkButton* avatarButton() const { return m_pick; }
    AvatarView* avatar() const { return m_avatar; }
    QString tip() const;
    QString hint() const;
    bool busy() const { return m_busy; }

    QCoro::Task<> save();
    // What the picker's choice starts; an empty path (cancelled) does nothing.
    QCoro::Task<> uploadAvatarFile(QString path);

Q_SIGNALS:
    void tipChanged(const QString& tip);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadStartingValues();
    void setBusy(bool busy);
    void setTip(const QString& tip);
    void updateAvatar();
    void pickAvatar();

    SettingsStore& m_store;
    AvatarView* m_avatar = nullptr;
    DarkButton* m_pick = nullptr;
    DarkFieldRow* m_nick = nullptr;
    DarkFieldRow* m_sign = nullptr;
    DarkFieldRow* m_suffix = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_tip = nullptr;
    DarkButton* m_save = nullptr;
    bool m_busy = false;
};

} // namespace kivo
