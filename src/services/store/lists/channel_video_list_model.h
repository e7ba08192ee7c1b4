#pragma once

#include "models/channels/channel_video.h"
#include "services/store/lists/id_row_index.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace kivo {

// The channels feed in the server's order. Videos are found by id through an
// index; a like or a follow changes only the rows concerned, a next page is
// one insertion at the end, and only a load from the start replaces the
// list.
class ChannelVideoListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        CoverRole,
        VideoRole,
        NickRole,
        AuthorRole, // the author's uid, 0 when unknown
        LikedRole,
        LikeCountRole,
        CommentCountRole,
        FavoritedRole,
        FollowedRole,
        CreateTimeRole,
        VideoRecordRole, // the whole ChannelVideo
    };
    Q_ENUM(Role)

    explicit ChannelVideoListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const ChannelVideo& at(int row) const { return m_rows.at(row); }
    const QList<ChannelVideo>& videos() const { return m_rows; }
    // The row of a video; -1 when it is not listed. Never scans the list.
    int rowOf(qint64 id) const { return m_index.rowOf(id); }
    bool contains(qint64 id) const { return m_index.contains(id); }
    std::optional<ChannelVideo> find(qint64 id) const;
    // The id of the last video: the paging cursor.
    std::optional<qint64> lastId() const;

    // A load from the start: one model reset.
    void replaceAll(QList<ChannelVideo> videos);
    void clear();
    // Appends, in page order, the videos whose id is not listed yet; one
    // insertion. Gives the number appended.
    int appendNew(const QList<ChannelVideo>& videos);
    // Writes a changed video into its row and announces the roles that
    // changed. Nothing when the video is not listed.
    void update(const ChannelVideo& video);
    // Marks every listed video of the author; only rows whose mark changes
    // are announced.
    void setFollowedForAuthor(qint64 uid, bool followed);

    static QList<int> changedRoles(const ChannelVideo& before, const ChannelVideo& after);

private:
    void replaceRow(int row, const ChannelVideo& video);

    QList<ChannelVideo> m_rows;
    IdRowIndex m_index;
};

} // namespace kivo
