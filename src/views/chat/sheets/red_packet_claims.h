#pragma once

// The claims of a red packet as a list: a model over the detail's claim
// records and a delegate that paints uniform rows, so that only the rows
// on screen are ever laid out.

#include "models/money/red_packet_grab_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QStyledItemDelegate>

namespace kivo {

class RedPacketClaimModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ClaimRole = Qt::UserRole + 1, IsLastRole };

    using QAbstractListModel::QAbstractListModel;

    void setClaims(QList<RedPacketGrabItem> claims);
    const QList<RedPacketGrabItem>& claims() const { return m_claims; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // "nick amount元", what a screen reader says for a row.
    static QString accessibleText(const RedPacketGrabItem& claim);

private:
    QList<RedPacketGrabItem> m_claims;
};

class RedPacketClaimDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace kivo
