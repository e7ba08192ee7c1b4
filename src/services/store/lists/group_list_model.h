#pragma once

#include "models/contacts/group_item.h"
#include "services/store/lists/id_row_index.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <optional>

namespace kivo {

// The group list in the server's order, indexed by group id.
class GroupListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        AvatarRole,
        IntroRole,
        GroupRole, // the whole GroupItem
    };
    Q_ENUM(Role)

    explicit GroupListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const GroupItem& at(int row) const { return m_rows.at(row); }
    int rowOf(qint64 groupid) const;
    std::optional<GroupItem> find(qint64 groupid) const;
    const QList<GroupItem>& groups() const { return m_rows; }

    // The name a list shows: the group's name when it has one, else "群聊".
    static QString shownName(const GroupItem& group);
    const QString& nameAt(int row) const { return m_names.at(row); }

    // Brings the rows to a refreshed list by group id: rows removed, moved,
    // inserted and updated in place, never a reset.
    void replaceAll(QList<GroupItem> rows);
    void clear();

private:
    void updateRow(int row, const GroupItem& group);

    QList<GroupItem> m_rows;
    QList<QString> m_names; // shownName, computed once per row
    IdRowIndex m_index;
};

} // namespace kivo
