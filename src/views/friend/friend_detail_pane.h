#pragma once

// The friends tab's detail pane for one friend, as the record stood when
// the row was chosen: the avatar (a button to the profile), the name, the
// signature, the id, and "个人详情" and "发消息".

#include "models/contacts/friend.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kivo {

class AvatarView;

class FriendDetailPane : public QWidget {
    Q_OBJECT
public:
    explicit FriendDetailPane(const Friend& friendRow, QWidget* parent = nullptr);

    const Friend& record() const { return m_friend; }
    QPushButton* avatarButton() const { return m_avatarButton; }
    QPushButton* profileButton() const { return m_profile; }
    QPushButton* chatButton() const { return m_chat; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* signLabel() const { return m_sign; } // null without a signature
    QLabel* idLabel() const { return m_id; }

Q_SIGNALS:
    void profileRequested();
    void chatRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Friend m_friend;
    QPushButton* m_avatarButton = nullptr;
    AvatarView* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_sign = nullptr;
    QLabel* m_id = nullptr;
    QPushButton* m_profile = nullptr;
    QPushButton* m_chat = nullptr;
};

} // namespace kivo
