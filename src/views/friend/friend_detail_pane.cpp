/*
 * Shows one friend's detail from a copy of the Friend record taken at construction, so later store
 * edits never reach the pane. The constructor stacks the avatar button, the name, an optional
 * signature, the id and two action buttons from top to bottom. The avatar button and "个人详情" both
 * emit profileRequested, and "发消息" emits chatRequested, so the owner decides what those clicks do.
 * paintEvent only fills the whole pane with the theme's background colour.
 */
#include "views/friend/friend_detail_pane.h"

#include "config/app_config.h"
#include "views/common/avatar_view.h"
#include "views/common/theme.h"
#include "views/friend/contact_detail_parts.h"
#include "views/friend/friend_style.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

using namespace FriendStyle;

FriendDetailPane::FriendDetailPane(const Friend& friendRow, QWidget* parent)
    : QWidget(parent)
    , m_friend(friendRow) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kDetailPadding, kDetailPadding, kDetailPadding, kDetailPadding);
    column->setSpacing(kDetailSpacing);

    m_avatarButton = new QPushButton(this);
    m_avatarButton->setFlat(true);
    m_avatarButton->setFixedSize(kDetailAvatar, kDetailAvatar);
    m_avatarButton->setToolTip(QStringLiteral("查看个人详情"));
    m_avatarButton->setAccessibleName(QStringLiteral("查看个人详情"));
    m_avatarButton->setCursor(Qt::PointingHandCursor);
    m_avatarButton->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    // The avatar is a child of the flat button and has the button's size. A path that does not
    // resolve falls back to an empty URL instead of stopping construction.
    m_avatar = new AvatarView(AppConfig::resolveResourceURL(friendRow.avatar).value_or(QUrl()),
                              kDetailAvatar, kDetailAvatarCorner, QString(), m_avatarButton);
    // Presses on the picture fall through to the button underneath, so clicked fires wherever the
    // avatar is pressed.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_avatarButton, 0, Qt::AlignHCenter);

    m_name = ContactParts::centredLabel(friendRow.displayName(), kDetailNameSize, QFont::DemiBold,
                                        Theme::text(), this);
    column->addWidget(m_name);
    // A missing or empty signature adds no label, and m_sign then stays null for signLabel().
    if (friendRow.sign && !friendRow.sign->isEmpty()) {
        m_sign = ContactParts::centredLabel(*friendRow.sign,
                                            font().pixelSize() > 0 ? font().pixelSize() : 13,
                                            QFont::Normal, Theme::textSecondary(), this);
        column->addWidget(m_sign);
    }
    m_id = ContactParts::centredLabel(QStringLiteral("ID: %1").arg(friendRow.uid), kDetailIdSize,
                                      QFont::Normal, Theme::textTertiary(), this);
    // This replaces the font centredLabel set with the system's fixed-width font at the same pixel
    // size.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kDetailIdSize);
    m_id->setFont(mono);
    column->addWidget(m_id);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kDetailButtonsSpacing);
    buttons->addStretch(1);
    m_profile = ContactParts::outlineButton(QStringLiteral("个人详情"), this);
    m_chat = ContactParts::filledButton(QStringLiteral("发消息"), this);
    buttons->addWidget(m_profile);
    buttons->addWidget(m_chat);
    buttons->addStretch(1);
    column->addLayout(buttons);
    // The trailing stretch keeps the content at the top when the pane is taller than it.
    column->addStretch(1);

    connect(m_avatarButton, &QPushButton::clicked, this, &FriendDetailPane::profileRequested);
    connect(m_profile, &QPushButton::clicked, this, &FriendDetailPane::profileRequested);
    connect(m_chat, &QPushButton::clicked, this, &FriendDetailPane::chatRequested);
}

void FriendDetailPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::bg());
}

} // namespace kivo
