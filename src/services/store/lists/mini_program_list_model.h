#pragma once

#include "models/mini_programs/mini_program_item.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QUrl>

#include <optional>

namespace kivo {

// A list of mini programs, keyed by app id (one row per id, the first one
// given wins). A new list is applied in place: rows that stay keep their
// place or move, changed rows report only themselves, and only a reordering
// of more than a few rows resets the model. Each row's name for display and
// its icon URL are worked out once, when the row arrives.
class MiniProgramListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        AppIdRole = Qt::UserRole + 1,
        NameRole,    // the name shown: plain text, one line of at most kMaxNameChars
        IconURLRole, // the icon's absolute URL, or an empty URL
        RowKeyRole,  // a number naming the row for the picture loader
        ItemRole,    // the whole MiniProgramItem
    };
    Q_ENUM(Role)

    static constexpr qsizetype kMaxNameChars = 40;
    // More moves or insertions than this within one update reset the model.
    static constexpr int kMaxInPlaceSteps = 64;

    explicit MiniProgramListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const MiniProgramItem& at(int row) const { return m_rows.at(row).item; }
    int rowOf(const QString& appId) const { return m_index.value(appId, -1); }
    QList<MiniProgramItem> items() const;

    // Makes the list equal to `items`, in place.
    void update(const QList<MiniProgramItem>& items);

    // The row key of an app id, as RowKeyRole gives it.
    static qint64 rowKey(const QString& appId);
    // The name as the row shows it.
    static QString displayName(const QString& name);

private:
    struct Row {
        MiniProgramItem item;
        QString name;
        QUrl icon;
        qint64 key = 0;
    };
    static Row makeRow(const MiniProgramItem& item);
    void reindex(int first, int last);
    void reset(const QList<Row>& rows);

    QList<Row> m_rows;
    QHash<QString, int> m_index;
};

} // namespace kivo
