#pragma once

// The group list as the groups tab shows it: the store's groups in the
// server's order and, with a search text, only those whose shown name
// ("群聊" for a group without one) contains it, ignoring case.

#include <QSortFilterProxyModel>
#include <QString>

namespace kivo {

class GroupListModel;

class GroupFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GroupFilterModel(GroupListModel* groups, QObject* parent = nullptr);

    // Trimmed of white space and line breaks; empty shows every group.
    void setSearchText(const QString& text);
    QString needle() const { return m_needle; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    GroupListModel* m_groups = nullptr;
    QString m_needle;
};

} // namespace kivo
