#pragma once

#include <QFont>
#include <QHash>
#include <QRect>
#include <QStringList>
#include <QStyledItemDelegate>

namespace kivo {

// Paints one short video of the feed as a card: the cover (or a grey fill)
// with a play symbol, the title in at most two lines, the author's nick and
// the like count with its heart. Every card has the same height; the title
// lines are laid out once per title and width.
class ChannelCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ChannelCardDelegate(QObject* parent = nullptr);

    static int cardHeight(const QFont& base);
    // Inside a card's rectangle: the cover (plays) and the like button.
    static QRect coverRect(const QRect& card);
    QRect likeRect(const QRect& card, const QModelIndex& index) const;

    // The title a card shows: "未命名视频" for none or an empty one.
    static QString titleText(const QString& title);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QStringList titleLines(const QString& title, int width) const;
    QString likeLabel(const QModelIndex& index) const;

    QFont m_titleFont;
    QFont m_metaFont;
    qint64 m_pictureKey;
    mutable QHash<QString, QStringList> m_lines; // by width and title
};

} // namespace kivo
