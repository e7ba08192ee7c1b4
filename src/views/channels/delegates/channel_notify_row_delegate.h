#pragma once

#include "views/official_account/mp_row_list_view.h"

#include <QFont>
#include <QSet>
#include <QUrl>

namespace kivo {

// Paints one interaction notice: the avatar, then the title line (nick and
// action), the preview in at most two lines when there is one, and the time
// when there is one.
class ChannelNotifyRowDelegate : public MpRowDelegate {
    Q_OBJECT
public:
    explicit ChannelNotifyRowDelegate(QAbstractItemView* view);

    int rowHeight(const QModelIndex& index, int width) const override;
    int estimatedRowHeight() const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    int textWidth(int rowWidth) const;

    QAbstractItemView* m_view;
    QFont m_titleFont;
    QFont m_previewFont;
    QFont m_timeFont;
    mutable QSet<QUrl> m_loading;
};

} // namespace kivo
