/*
 * A flat Qt list model of channel notifications. Each item is turned once into a Row that keeps
 * the item, its ready-made title line and its resolved avatar URL. data() serves every role from
 * these Rows. replaceAll rebuilds the list with a model reset, and append inserts rows at the end.
 */
#include "services/store/lists/channel_notify_list_model.h"

#include "config/app_config.h"

namespace kivo {

ChannelNotifyListModel::ChannelNotifyListModel(QObject* parent)
    : QAbstractListModel(parent) {
}

int ChannelNotifyListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString ChannelNotifyListModel::actionText(qint64 type) {
    switch (type) {
    case ChannelNotifyItem::Follow:
        return QStringLiteral("关注了你");
    case ChannelNotifyItem::Like:
        return QStringLiteral("赞了你的视频");
    case ChannelNotifyItem::Comment:
        return QStringLiteral("评论了你");
    // An unknown type still gets a generic action text instead of an empty line.
    default:
        return QStringLiteral("互动通知");
    }
}

QString ChannelNotifyListModel::titleLine(const ChannelNotifyItem& item) {
    return item.nick.value_or(QStringLiteral("用户")) + u' ' + actionText(item.type);
}

ChannelNotifyListModel::Row ChannelNotifyListModel::rowOf(const ChannelNotifyItem& item) {
    Row row;
    row.item = item;
    row.title = titleLine(item);
    // The avatar stays empty when the resource URL does not resolve.
    if (const auto url = AppConfig::resolveResourceURL(item.avatar)) row.avatar = *url;
    return row;
}

QVariant ChannelNotifyListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return row.item.id;
    case TypeRole:
        return row.item.type;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case PreviewRole:
        return row.item.preview.value_or(QString());
    case TimeRole:
        return row.item.createTime.value_or(QString());
    case HasTimeRole:
        return row.item.createTime.has_value();
    case AvatarRole:
        return row.avatar;
    // Joins the title, the preview and the time with full-width commas. An empty preview is left
    // out; the time is added whenever it is present.
    case Qt::AccessibleTextRole: {
        QString text = row.title;
        if (row.item.preview && !row.item.preview->isEmpty()) text += u'，' + *row.item.preview;
        if (row.item.createTime) text += u'，' + *row.item.createTime;
        return text;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelNotifyListModel::roleNames() const {
    return {{IdRole, "id"},           {TypeRole, "type"}, {TitleRole, "title"},
            {PreviewRole, "preview"}, {TimeRole, "time"}, {AvatarRole, "avatar"}};
}

void ChannelNotifyListModel::replaceAll(const QList<ChannelNotifyItem>& items) {
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(items.size());
    for (const ChannelNotifyItem& item : items)
        m_rows.append(rowOf(item));
    endResetModel();
}

void ChannelNotifyListModel::append(const QList<ChannelNotifyItem>& items) {
    if (items.isEmpty()) return;
    const int first = int(m_rows.size());
    // The inserted range is inclusive: 3 items onto 5 rows announce rows 5 to 7.
    beginInsertRows({}, first, first + int(items.size()) - 1);
    for (const ChannelNotifyItem& item : items)
        m_rows.append(rowOf(item));
    endInsertRows();
}

} // namespace kivo
