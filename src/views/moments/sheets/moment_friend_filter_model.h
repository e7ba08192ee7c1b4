#pragma once

// The friends a moment's friend picker shows: the store's friend list,
// filtered by a keyword found in the display name or the nick (ignoring
// case under the current locale), with each row's chosen state read from
// the caller's set. The folded names are kept per friend, so a keystroke
// over a long list only compares texts.

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>

namespace kivo {

class FriendListModel;

class MomentFriendFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    enum Role {
        SelectedRole = Qt::UserRole + 100, // bool: the friend's uid is in the set
    };

    // `selected` is the caller's set; it outlives this model.
    MomentFriendFilterModel(FriendListModel& friends, const QSet<qint64>& selected,
                            QObject* parent = nullptr);

    // The keyword is the text trimmed; blank shows every friend.
    void setKeyword(const QString& text);
    QString keyword() const { return m_keyword; }

    qint64 uidAt(int row) const;
    // The set changed for this uid: its row, when shown, repaints.
    void selectionChanged(qint64 uid);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    struct Folded {
        QString name; // as last folded
        QString nick;
        QString foldedName;
        QString foldedNick;
        bool ready = false;
    };
    const Folded& folded(int sourceRow) const;

    FriendListModel& m_friends;
    const QSet<qint64>& m_selected;
    QLocale m_locale;
    QString m_keyword;
    QString m_foldedKeyword;
    mutable QHash<qint64, Folded> m_folded;
};

} // namespace kivo
