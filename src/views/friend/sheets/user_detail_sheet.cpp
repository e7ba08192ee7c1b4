/*
 * Builds the profile card as a two-page stack, the spinner first and the content second. The card
 * is driven by a UserProfileLoader that the sheet owns: each changed signal re-runs render, which
 * copies the loader's profile, thumbnails, channel visibility and tip into the widgets and picks
 * the page from the loader's loading flag. The load starts on the first show only. Each action
 * hands off to a store (conversation, feeds or navigation) and then closes the sheet with reject.
 */
#include "views/friend/sheets/user_detail_sheet.h"

#include "services/store/account_store.h"
#include "services/store/app_state.h"
#include "services/store/conversation_store.h"
#include "services/store/feed_store.h"
#include "services/store/navigation.h"
#include "services/store/user_profile_loader.h"
#include "views/common/avatar_view.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/friend/contact_detail_parts.h"
#include "views/friend/friend_style.h"
#include "views/friend/sheets/thumbnail_strip.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

using namespace FriendStyle;

namespace {

// Formats a colour for a style sheet, with alpha as a 0–1 fraction to three decimals. For example,
// opaque red gives "rgba(255,0,0,1.000)".
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

} // namespace

UserDetailSheet::UserDetailSheet(AppState& state, UserDetailTarget target, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    setWindowTitle(QStringLiteral("个人详情"));
    setFixedSize(kProfileWidth, kProfileHeight);
    // The loader gets the target and the signed-in uid and is parented to the sheet, so it is
    // destroyed with it.
    m_loader = new UserProfileLoader(std::move(target), state.account()->currentUid(), this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_close = ContactParts::addSheetHeader(root, QStringLiteral("个人详情"), this);

    // Page 0 is the spinner and page 1 the scrolling content; showsSpinner and render both depend
    // on this order.
    m_body = new QStackedWidget(this);
    auto* spinnerPage = new QWidget(m_body);
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->setContentsMargins(kSpinnerPad, kSpinnerPad, kSpinnerPad, kSpinnerPad);
    spinnerLayout->addWidget(new BusySpinner(24, Theme::textSecondary(), spinnerPage), 0,
                             Qt::AlignHCenter | Qt::AlignTop);
    spinnerLayout->addStretch(1);
    m_body->addWidget(spinnerPage);

    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget with the horizontal bar turned off keeps the content at the sheet's
    // width, so a long signature wraps and scrolls only vertically.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kProfilePadding, kProfilePadding, kProfilePadding, kProfilePadding);
    column->setSpacing(kProfileSpacing);

    auto* card = new QHBoxLayout;
    card->setSpacing(kProfileCardSpacing);
    // The avatar starts with an empty URL, and render fills it in.
    m_avatar = new AvatarView(QUrl(), kProfileAvatar, kProfileAvatarCorner, QString(), content);
    card->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(kProfileLinesSpacing);
    m_name = makePlainLabel(QString(), kProfileNameSize, FontSizeUnit::pixel, QFont::DemiBold,
                            Theme::text(), content);
    m_nickname = makePlainLabel(QString(), kProfileMetaSize, FontSizeUnit::pixel, QFont::Normal,
                                Theme::textSecondary(), content);
    m_login = makePlainLabel(QString(), kProfileMetaSize, FontSizeUnit::pixel, QFont::Normal,
                             Theme::textTertiary(), content);
    // The account name uses the system fixed-width font at the meta size and can be selected with
    // the mouse.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(kProfileMetaSize);
    m_login->setFont(mono);
    m_login->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : {m_name, m_nickname, m_login})
        lines->addWidget(label);
    card->addLayout(lines, 1);
    column->addLayout(card);

    m_sign = makePlainLabel(QString(), kProfileSignSize, FontSizeUnit::pixel, QFont::Normal,
                            Theme::textSecondary(), content);
    m_sign->setWordWrap(true);
    column->addWidget(m_sign);

    m_chat = ContactParts::filledButton(QStringLiteral("发消息"), content);
    column->addWidget(m_chat);
    // entryRow sets the strip through its reference argument, so m_momentThumbs and
    // m_channelThumbs are valid once these calls return.
    m_moments = entryRow(QStringLiteral("生活录"), m_momentThumbs);
    column->addWidget(m_moments);
    m_channels = entryRow(QStringLiteral("视频号"), m_channelThumbs);
    column->addWidget(m_channels);
    m_tip =
        makePlainLabel(QString(), kTipSize, FontSizeUnit::pixel, QFont::Normal, Qt::red, content);
    m_tip->setWordWrap(true);
    column->addWidget(m_tip);
    column->addStretch(1);
    scroll->setWidget(content);
    m_body->addWidget(scroll);
    root->addWidget(m_body, 1);

    connect(m_chat, &QPushButton::clicked, this, &UserDetailSheet::openChat);
    connect(m_moments, &QPushButton::clicked, this, &UserDetailSheet::openMoments);
    connect(m_channels, &QPushButton::clicked, this, &UserDetailSheet::openChannels);
    connect(m_loader, &UserProfileLoader::changed, this, &UserDetailSheet::render);
    // This first render fills the widgets from whatever the loader holds before any load has
    // begun.
    render();
}

// Each row is one flat button; its label, strip and chevron ignore the mouse, so a click anywhere
// on the row reaches the button.
QPushButton* UserDetailSheet::entryRow(const QString& title, ThumbnailStrip*& strip) {
    auto* row = new QPushButton(this);
    row->setAccessibleName(title);
    row->setCursor(Qt::PointingHandCursor);
    // With autoDefault off, the row does not become the dialog's default button when it has focus,
    // so Enter does not open it.
    row->setAutoDefault(false);
    row->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; "
                                      "border-radius: %2px; }")
                           .arg(rgba(blackAt(kEntryFillOpacity)))
                           .arg(kEntryRadius));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kEntryPad, kEntryPad, kEntryPad, kEntryPad);
    layout->setSpacing(kEntrySpacing);
    QLabel* label = makePlainLabel(title, kEntryTitleSize, FontSizeUnit::pixel, QFont::Medium,
                                   Theme::text(), row);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label);
    layout->addStretch(1);
    strip = new ThumbnailStrip(row);
    strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(strip, 0, Qt::AlignVCenter);
    auto* chevron = new QLabel(row);
    chevron->setPixmap(SymbolIcon::pixmap(QStringLiteral("chevron.right"), kChevronSize,
                                          Theme::textTertiary(), devicePixelRatioF()));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(chevron, 0, Qt::AlignVCenter);
    // The minimum height fits one thumbnail plus the padding above and below it.
    row->setMinimumHeight(kThumbSide + 2 * kEntryPad);
    return row;
}

bool UserDetailSheet::showsSpinner() const {
    return m_body->currentIndex() == 0;
}

void UserDetailSheet::render() {
    const UserProfile& profile = m_loader->profile();
    // The spinner shows while the loader is loading, and the content page otherwise.
    m_body->setCurrentIndex(m_loader->loading() ? 0 : 1);
    m_avatar->setUrl(profile.avatarURL().value_or(QUrl()));
    m_name->setText(profile.displayNick());
    const std::optional<QString> nickname = profile.nicknameLine();
    m_nickname->setText(nickname.value_or(QString()));
    // The nickname line is hidden when the profile gives none.
    m_nickname->setVisible(nickname.has_value());
    m_login->setText(QStringLiteral("Kivo号：") + profile.loginname());
    m_sign->setText(profile.sign());
    m_sign->setVisible(!profile.sign().isEmpty());
    // The lists are compared first because setUrls clears the loaded images and restarts every
    // load; an unchanged list keeps its pictures across renders.
    if (m_momentThumbs->urls() != m_loader->momentThumbs())
        m_momentThumbs->setUrls(m_loader->momentThumbs());
    if (m_channelThumbs->urls() != m_loader->channelThumbs())
        m_channelThumbs->setUrls(m_loader->channelThumbs());
    m_channels->setVisible(m_loader->showChannels());
    // The red tip is shown only while the loader reports one.
    m_tip->setText(m_loader->tip().value_or(QString()));
    m_tip->setVisible(m_loader->tip().has_value());
}

void UserDetailSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the sheet again does not restart the load.
    if (m_started) return;
    m_started = true;
    m_loader->load();
}

void UserDetailSheet::openChat() {
    m_state.conversation()->openFriendChat(m_loader->profile().chatFriend());
    // reject closes the sheet once the chat has been handed to the conversation store.
    reject();
}

void UserDetailSheet::openMoments() {
    const UserProfile& profile = m_loader->profile();
    // The feed store receives the target's id, shown name and avatar path.
    m_state.feeds()->openUserMoments(profile.target.id, profile.displayNick(),
                                     profile.avatarPath());
    reject();
}

void UserDetailSheet::openChannels() {
    // Only the tab is switched; which user was shown is not passed on.
    m_state.navigation()->setSelectedTab(Navigation::Tab::channels);
    reject();
}

} // namespace kivo
