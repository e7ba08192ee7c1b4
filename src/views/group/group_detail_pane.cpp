/*
 * Builds a fixed column from a GroupItem copied at construction: the avatar, the shown name, an
 * optional intro and notice, and an enter button whose click is re-emitted as enterRequested.
 * Nothing is refreshed afterwards, so a later change to the group in the store only shows in a
 * newly built pane.
 */
#include "views/group/group_detail_pane.h"

#include "config/app_config.h"
#include "services/store/lists/group_list_model.h"
#include "views/common/avatar_view.h"
#include "views/common/theme.h"
#include "views/friend/contact_detail_parts.h"
#include "views/friend/friend_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

using namespace FriendStyle;

GroupDetailPane::GroupDetailPane(const GroupItem& group, QWidget* parent)
    : QWidget(parent)
    , m_group(group) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDetailPadding, kDetailPadding, kDetailPadding, kDetailPadding);
    column->setSpacing(kDetailSpacing);

    // An unresolvable avatar path falls back to an empty URL.
    auto* avatar = new AvatarView(AppConfig::resolveResourceURL(group.avatar).value_or(QUrl()),
                                  kDetailAvatar, kDetailAvatarCorner, QString(), this);
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    m_name = ContactParts::centredLabel(GroupListModel::shownName(group), kDetailNameSize,
                                        QFont::DemiBold, Theme::text(), this);
    column->addWidget(m_name);
    // The intro label exists only for a present, non-empty intro; otherwise m_intro stays null.
    if (group.intro && !group.intro->isEmpty()) {
        m_intro = ContactParts::centredLabel(*group.intro, kDetailNoticeSize, QFont::Normal,
                                             Theme::textSecondary(), this);
        column->addWidget(m_intro);
    }
    if (group.notice && !group.notice->isEmpty()) {
        m_notice =
            ContactParts::centredLabel(QStringLiteral("公告：") + *group.notice, kDetailNoticeSize,
                                       QFont::Normal, Theme::textSecondary(), this);
        // Extra side margins inset the notice further than the column's own padding.
        m_notice->setContentsMargins(kDetailPadding, 0, kDetailPadding, 0);
        column->addWidget(m_notice);
    }
    m_enter = ContactParts::filledButton(QStringLiteral("进入群聊"), this);
    column->addWidget(m_enter, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // This is a signal-to-signal connection; the pane itself opens nothing.
    connect(m_enter, &QPushButton::clicked, this, &GroupDetailPane::enterRequested);
}

void GroupDetailPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills the whole pane with the theme background before the children draw.
    painter.fillRect(rect(), Theme::bg());
}

} // namespace kivo
