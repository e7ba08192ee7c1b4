#pragma once

#include "models/chat/collected_message.h"
#include "services/store/lists/feed_list_model.h"

#include <QList>

namespace kivo {

// The user's favourites in the server's order, found by id. Deleting an id
// takes out every row that carries it, each as its own removal.
class CollectedMessageListModel
    : public FeedListModel<CollectedMessage, CollectedMessageListModel> {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        ThumbRole, // QUrl of the thumbnail, invalid without one
        TimeRole,  // the creation time as sent, empty without one
        MessageRole,
    };
    Q_ENUM(Role)

    explicit CollectedMessageListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<CollectedMessage>& items() const { return m_rows; }
    // Removes every row with that id; how many went.
    int removeAll(qint64 id);

    static QList<int> changedRoles(const CollectedMessage& before, const CollectedMessage& after);
};

} // namespace kivo
