#pragma once

#include "models/official_accounts/mp_session_feed_item.h"

#include <QAbstractListModel>
#include <QList>

namespace kivo {

// The bubbles of a conversation with an official account, in display order.
// Rows are told apart by position, not by id: the items the conversation
// adds itself take their ids from the clock and may repeat. A load replaces
// the list; everything else appends at the end.
class MpFeedItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        IsMineRole,
        IsArticleRole,
        DisplayTextRole,
        CoverRole,
        ItemRole, // the whole MpSessionFeedItem
    };
    Q_ENUM(Role)

    explicit MpFeedItemListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const MpSessionFeedItem& at(int row) const { return m_rows.at(row); }
    const QList<MpSessionFeedItem>& items() const { return m_rows; }

    void replaceAll(QList<MpSessionFeedItem> rows);
    // One insertion at the end.
    void append(const QList<MpSessionFeedItem>& rows);

private:
    QList<MpSessionFeedItem> m_rows;
    QList<QString> m_texts; // displayText, computed once per row
};

} // namespace kivo
