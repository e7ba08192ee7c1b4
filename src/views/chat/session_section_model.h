#pragma once

#include "services/store/lists/session_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace kivo {

// The rows the chat list shows over the store's session list: the ordinary
// chats, then, when some chats are folded, one folded row followed by the
// folded chats while the group is expanded. A search lists every match among
// the ordinary rows instead. It never sorts: rows keep the store's order.
// It keeps the source rows it shows per section in ascending order, so a
// chat moved in the store moves one row here too, at a cost that depends on
// how far it moves, not on the list's length.
class SessionSectionModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class RowKind { Session, Folded };
    enum Role {
        KindRole = Qt::UserRole + 100, // RowKind as int
        FoldedCountRole,
        FoldedExpandedRole,
    };

    using FoldedIdsReader = std::function<QSet<qint64>()>;

    explicit SessionSectionModel(SessionListModel* source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The search text as typed; a text of only white space is no search.
    QString filter() const { return m_filter; }
    void setFilter(const QString& text);
    bool searching() const { return !m_needle.isEmpty(); }

    bool showFolded() const { return m_showFolded; }
    void setShowFolded(bool show);

    // Where the folded chat ids come from (the local preference by default).
    void setFoldedIdsReader(FoldedIdsReader reader);
    // Reads the folded ids again and regroups the rows when they changed.
    void refreshFolded();

    int mainCount() const { return int(m_main.size()); }
    int foldedCount() const { return int(m_folded.size()); }
    RowKind kindAt(int row) const;
    // The store's row of a session row; nothing for the folded row.
    std::optional<int> sourceRow(int row) const;
    const SessionRow* sessionRowAt(int row) const;
    // Where a chat is shown; -1 when it is not.
    int rowOfChat(qint64 chatId) const;
    int foldedRow() const { return m_folded.isEmpty() ? -1 : int(m_main.size()); }

    // "折叠的聊天（N）"
    static QString foldedTitle(int count);
    // Whether a row matches a (trimmed, non-empty) search text.
    static bool matches(const SessionRow& row, const QString& needle);

private:
    enum class Place { None, Main, Folded };

    // Where a source row is listed now: its section and index there.
    struct Entry {
        Place place = Place::None;
        int at = -1;
    };
    Entry entryOf(int sourceRow) const;
    Place placeOf(int sourceRow) const;
    void rebuild();
    int proxyRowOf(Place place, int index) const;
    bool folderExpanded() const { return m_showFolded && !m_folded.isEmpty(); }
    QList<int>& listOf(Place place) { return place == Place::Main ? m_main : m_folded; }
    void insertEntry(int sourceRow);
    void removeEntry(Place place, int index);
    void scheduleFoldedCheck();

    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void onRowsMoved(const QModelIndex& parent, int start, int end, const QModelIndex& dest,
                     int destRow);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles);

    QPointer<SessionListModel> m_source;
    FoldedIdsReader m_readFolded;
    QSet<qint64> m_foldedIds;
    QString m_filter;
    QString m_needle; // m_filter trimmed
    bool m_showFolded = false;
    bool m_foldedCheckDue = false;
    QList<int> m_main;   // source rows, ascending
    QList<int> m_folded; // source rows, ascending
};

} // namespace kivo
