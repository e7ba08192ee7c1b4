#pragma once

#include "models/moments/moment_item.h"
#include "services/store/lists/id_row_index.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace kivo {

// The moments feed in the server's order. Posts are found by id through an
// index; a like or a comment changes its one row in place, a next page is
// one insertion at the end, and only a load from the start replaces the
// list.
class MomentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        AuthorRole, // the author's uid, 0 when unknown
        NickRole,
        AvatarRole,
        ContentRole,
        ImagesRole,
        VideoRole,
        LikedRole,
        LikeCountRole,
        CommentCountRole,
        CommentsRole,
        CreateTimeRole,
        MomentRole, // the whole MomentItem
    };
    Q_ENUM(Role)

    explicit MomentListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const MomentItem& at(int row) const { return m_rows.at(row); }
    const QList<MomentItem>& items() const { return m_rows; }
    // The row of a post; -1 when it is not listed. Never scans the list.
    int rowOf(qint64 id) const { return m_index.rowOf(id); }
    bool contains(qint64 id) const { return m_index.contains(id); }
    std::optional<MomentItem> find(qint64 id) const;
    // The id of the last post: the paging cursor.
    std::optional<qint64> lastId() const;

    // A load from the start: one model reset.
    void replaceAll(QList<MomentItem> items);
    void clear();
    // Appends, in page order, the posts whose id is not listed yet; one
    // insertion. Gives the number appended.
    int appendNew(const QList<MomentItem>& items);
    // Writes a changed post into its row and announces the roles that
    // changed. Nothing when the post is not listed.
    void update(const MomentItem& item);
    // Takes a post out of the list (a deleted post); nothing when not listed.
    void remove(qint64 id);

    static QList<int> changedRoles(const MomentItem& before, const MomentItem& after);

private:
    QList<MomentItem> m_rows;
    IdRowIndex m_index;
};

} // namespace kivo
