#pragma once

#include "models/channels/channel_notify_item.h"

#include <QAbstractListModel>
#include <QList>

namespace kivo {

// The interaction notices in the server's order, page after page. Rows are
// kept by position: a notice that arrives twice is listed twice. The texts a
// row shows are worked out once, when its page arrives.
class ChannelNotifyListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TypeRole,
        TitleRole,   // the nick, or "用户", then the action of the type
        PreviewRole, // empty when there is none
        TimeRole,    // empty when there is none
        AvatarRole,  // the resolved avatar address; invalid when none
        HasTimeRole,
    };
    Q_ENUM(Role)

    explicit ChannelNotifyListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const ChannelNotifyItem& at(int row) const { return m_rows.at(row).item; }
    // The first page: one reset.
    void replaceAll(const QList<ChannelNotifyItem>& items);
    // A next page: one insertion at the end.
    void append(const QList<ChannelNotifyItem>& items);

    // The action text of a notice type.
    static QString actionText(qint64 type);
    static QString titleLine(const ChannelNotifyItem& item);

private:
    struct Row {
        ChannelNotifyItem item;
        QString title;
        QVariant avatar;
    };
    static Row rowOf(const ChannelNotifyItem& item);

    QList<Row> m_rows;
};

} // namespace kivo
