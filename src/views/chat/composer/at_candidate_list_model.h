#pragma once

#include "models/chat/at_group_user.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QList>

namespace kivo {

// The rows of the @ picker: the everyone entry first, always, then one row
// per candidate in the order given. Avatars load in the background and
// repaint their row when they arrive.
class AtCandidateListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        UserRole = Qt::UserRole + 1, // the AtGroupUser to mention
        EveryoneRole,                // true on the everyone row
    };

    static constexpr qint64 kEveryoneUid = -99999;
    static AtGroupUser everyone();

    explicit AtCandidateListModel(QObject* parent = nullptr);

    void setCandidates(const QList<AtGroupUser>& rows);
    AtGroupUser userAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void loadAvatar(const QString& key, int side);

    QList<AtGroupUser> m_rows;
    QHash<QString, QImage> m_avatars; // by resolved URL
    QHash<QString, bool> m_loading;   // asked for, once
};

} // namespace kivo
