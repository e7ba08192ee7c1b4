#pragma once

// The friend list as the friends tab shows it: the store's friends ordered
// by letter then name (plain code-point order, ties in the store's order),
// and, with a search text, only those whose display name contains it,
// ignoring case. The store's rows change in place, so the view's rows move,
// appear and vanish one by one and keep their scroll.

#include <QSortFilterProxyModel>
#include <QString>

namespace kivo {

class FriendListModel;

class FriendFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // The friends tab sorts; the group-creation picker keeps the store's order.
    enum class Order { byLetterAndName, store };

    explicit FriendFilterModel(FriendListModel* friends, Order order = Order::byLetterAndName,
                               QObject* parent = nullptr);

    // Trimmed of white space and line breaks; empty shows every friend.
    void setSearchText(const QString& text);
    QString needle() const { return m_needle; }

    FriendListModel* friends() const { return m_friends; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    FriendListModel* m_friends = nullptr;
    QString m_needle;
};

} // namespace kivo
