#pragma once

// Paints one member of the read-users grid: the avatar over the nick cut to
// one line.

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QUrl>

namespace kivo {

class ReadUserGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role { NickRole = Qt::UserRole + 1, AvatarRole, UidRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The nick as drawn: one line of at most the cell's nick width.
    static QString elidedNick(const QString& nick, const QFont& font);

Q_SIGNALS:
    void avatarArrived();

private:
    static QCoro::Task<> load(QPointer<ReadUserGridDelegate> self, QUrl url, int side);

    mutable QSet<QUrl> m_loading;
    mutable QSet<QUrl> m_failed;
};

} // namespace kivo
