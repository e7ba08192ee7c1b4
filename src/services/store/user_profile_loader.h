#pragma once

// The loading behind one profile sheet: the user's profile, then their
// latest moments and their channel card side by side, then (when the
// channel may be shown) their latest videos. The sheet owns it: when the
// sheet goes, the loader goes, and a load still under way ends at its next
// answer without touching anything.

#include "models/contacts/user_profile.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo {

class UserProfileLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kThumbPage = 4;

    // `viewer`: the signed-in user, for reading the moments.
    UserProfileLoader(UserDetailTarget target, std::optional<qint64> viewer,
                      QObject* parent = nullptr);

    const UserProfile& profile() const { return m_profile; }
    const QList<QUrl>& momentThumbs() const { return m_momentThumbs; }
    const QList<QUrl>& channelThumbs() const { return m_channelThumbs; }
    bool showChannels() const { return m_showChannels; }
    bool loading() const { return m_loading; }
    // The last failure's text; not cleared by a new load.
    const std::optional<QString>& tip() const { return m_tip; }

    // One load; a failure at any step stops it with its text in tip().
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    void fail(const QString& text);

    UserProfile m_profile;
    std::optional<qint64> m_viewer;
    QList<QUrl> m_momentThumbs;
    QList<QUrl> m_channelThumbs;
    bool m_showChannels = false;
    bool m_loading = true;
    std::optional<QString> m_tip;
};

} // namespace kivo
