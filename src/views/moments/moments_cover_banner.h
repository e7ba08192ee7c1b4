#pragma once

// The cover banner at the top of the moments feed: the cover picture (or
// the green gradient while it loads, fails or is not set), a shade towards
// the bottom, and the feed's avatar and name. Also the rules for that name
// and avatar.

#include "models/contacts/user.h"
#include "models/moments/moment_item.h"

#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;

namespace kivo {

class AvatarView;
class RemotePictureLoader;

// Which feed is shown: nothing for the whole feed, else one user's.
struct MomentsFocus {
    std::optional<qint64> uid;
    std::optional<QString> nick;
    std::optional<QString> avatar;
};

// The banner's caption. The whole feed: the signed-in user's display name,
// or "我的生活录" without one. One user's: the focus nick as it is (even
// empty), else the first moment's nick, else "生活录".
QString momentsBannerName(const MomentsFocus& focus, const MomentItem* first,
                          const std::optional<User>& user);
// The banner's avatar. The whole feed: the signed-in user's. One user's: the
// focus avatar when it resolves, else the first moment's avatar.
std::optional<QUrl> momentsBannerAvatarURL(const MomentsFocus& focus, const MomentItem* first,
                                           const std::optional<User>& user);

class MomentsCoverBanner : public QWidget {
    Q_OBJECT
public:
    explicit MomentsCoverBanner(RemotePictureLoader& pictures, QWidget* parent = nullptr);

    void setCover(const std::optional<QUrl>& url);
    void setAvatar(const std::optional<QUrl>& url);
    void setName(const QString& name);

    std::optional<QUrl> cover() const { return m_cover; }
    QString name() const;
    AvatarView* avatarView() const { return m_avatar; }
    // Whether the cover picture is drawn (else the gradient).
    bool showsCoverPicture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RemotePictureLoader& m_pictures;
    std::optional<QUrl> m_cover;
    AvatarView* m_avatar = nullptr;
    QLabel* m_name = nullptr;
};

} // namespace kivo
