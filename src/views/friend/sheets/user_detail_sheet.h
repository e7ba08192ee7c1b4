#pragma once

// The profile card of any user, friend or not: name, nickname behind a
// remark, account name, signature, "发消息", and the "生活录" and (when the
// user shows a channel) "视频号" rows with up to four thumbnails. It loads
// when shown; closing it ends the load. Failures show in red under the card.

#include "models/contacts/user_detail_target.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace kivo {

class AppState;
class AvatarView;
class ThumbnailStrip;
class UserProfileLoader;

class UserDetailSheet : public QDialog {
    Q_OBJECT
public:
    UserDetailSheet(AppState& state, UserDetailTarget target, QWidget* parent = nullptr);

    UserProfileLoader* loader() const { return m_loader; }
    bool showsSpinner() const;
    QPushButton* closeButton() const { return m_close; }
    QPushButton* chatButton() const { return m_chat; }
    QPushButton* momentsRow() const { return m_moments; }
    QPushButton* channelsRow() const { return m_channels; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* nicknameLabel() const { return m_nickname; }
    QLabel* loginLabel() const { return m_login; }
    QLabel* signLabel() const { return m_sign; }
    QLabel* tipLabel() const { return m_tip; }
    ThumbnailStrip* momentThumbs() const { return m_momentThumbs; }
    ThumbnailStrip* channelThumbs() const { return m_channelThumbs; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* entryRow(const QString& title, ThumbnailStrip*& strip);
    void render();
    void openChat();
    void openMoments();
    void openChannels();

    AppState& m_state;
    UserProfileLoader* m_loader = nullptr;
    bool m_started = false;
    QPushButton* m_close = nullptr;
    QStackedWidget* m_body = nullptr;
    AvatarView* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_nickname = nullptr;
    QLabel* m_login = nullptr;
    QLabel* m_sign = nullptr;
    QPushButton* m_chat = nullptr;
    QPushButton* m_moments = nullptr;
    QPushButton* m_channels = nullptr;
    ThumbnailStrip* m_momentThumbs = nullptr;
    ThumbnailStrip* m_channelThumbs = nullptr;
    QLabel* m_tip = nullptr;
};

} // namespace kivo
