/*
 * Models the @ picker as one list: row 0 is always the everyone entry, and rows 1 to n are the
 * members passed to setCandidates, shifted by one. Avatars load lazily from the decoration role. A
 * request is answered first from this model's own map, then from AvatarImageCache's memory.
 * Otherwise an asynchronous fetch starts and a blank image is returned. When the fetch succeeds,
 * the image is stored under its URL key and dataChanged is emitted for every member row with that
 * key, so views repaint those rows.
 */
#include "views/chat/composer/at_candidate_list_model.h"

#include "config/app_config.h"
#include "services/avatars/avatar_image_cache.h"
#include "views/chat/composer/composer_style.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QPointer>

#include <functional>

namespace kivo {

namespace {

// The key is the resolved URL as text. An avatar that does not resolve gives an empty key, which
// data() treats as "no avatar".
QString avatarKey(const AtGroupUser& user) {
    const std::optional<QUrl> url = AppConfig::resolveResourceURL(user.avatar);
    return url ? url->toString() : QString();
}

// The side is in device pixels: at ratio 2 it is twice kMemberAvatar. Without an application
// object the ratio 1 is used.
int avatarSide() {
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return qRound(ComposerStyle::kMemberAvatar * ratio);
}

QCoro::Task<> fetchAvatar(QPointer<AtCandidateListModel> model, QUrl url, int side,
                          std::function<void(const QImage&)> done) {
    QCoro::Task<QImage> pending = AvatarImageCache::shared().image(url, side);
    const QImage image = co_await pending;
    // The model is checked again after the await, so the callback never runs once the model has
    // been destroyed.
    if (model) done(image);
}

} // namespace

AtGroupUser AtCandidateListModel::everyone() {
    return {kEveryoneUid, QStringLiteral("所有人"), std::nullopt};
}

AtCandidateListModel::AtCandidateListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

// A reset replaces the members, while the loaded avatars and the loading marks stay in place.
void AtCandidateListModel::setCandidates(const QList<AtGroupUser>& rows) {
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

AtGroupUser AtCandidateListModel::userAt(int row) const {
    // Example: with three members, rows 1 to 3 map to m_rows[0] to m_rows[2], and row 4 gives a
    // default-constructed user.
    if (row == 0) return everyone();
    if (row < 1 || row > m_rows.size()) return {};
    return m_rows.at(row - 1);
}

int AtCandidateListModel::rowCount(const QModelIndex& parent) const {
    // The +1 is the everyone row, so even an empty member list has one row.
    return parent.isValid() ? 0 : int(m_rows.size()) + 1;
}

QVariant AtCandidateListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const bool isEveryone = index.row() == 0;
    const AtGroupUser user = userAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return isEveryone ? QStringLiteral("@所有人") : user.nick;
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return isEveryone ? QStringLiteral("@所有人") : user.nick;
    case Qt::DecorationRole: {
        if (isEveryone) return {};
        const QString key = avatarKey(user);
        if (key.isEmpty()) return QImage();
        if (auto it = m_avatars.constFind(key); it != m_avatars.constEnd()) return *it;
        const int side = avatarSide();
        if (auto hit = AvatarImageCache::shared().memoryImage(QUrl(key), side)) return *hit;
        // data() is const, but starting a load records the key in m_loading, hence the cast.
        const_cast<AtCandidateListModel*>(this)->loadAvatar(key, side);
        return QImage();
    }
    case UserRole:
        return QVariant::fromValue(user.uid);
    case EveryoneRole:
        return isEveryone;
    default:
        return {};
    }
}

void AtCandidateListModel::loadAvatar(const QString& key, int side) {
    // A key is marked once and never unmarked, so each avatar is fetched at most once, even after
    // a failure.
    if (m_loading.value(key)) return;
    m_loading.insert(key, true);
    const QPointer<AtCandidateListModel> self(this);
    [[maybe_unused]] auto task =
        fetchAvatar(self, QUrl(key), side, [self, key](const QImage& image) {
            // A failed avatar is not asked for again: the row keeps its blank.
            if (!self || image.isNull()) return;
            self->m_avatars.insert(key, image);
            for (int i = 0; i < self->m_rows.size(); ++i)
                if (avatarKey(self->m_rows.at(i)) == key) {
                    // Member i sits at row i + 1 because row 0 is the everyone entry.
                    const QModelIndex at = self->index(i + 1);
                    Q_EMIT self->dataChanged(at, at, {Qt::DecorationRole});
                }
        });
}

} // namespace kivo
