/*
 * Builds the profile dialog for one official account around an MpAccountDetailState that the store
 * makes for it, and keeps the widgets in step with that state. The constructor lays out the
 * header, the profile card and a three-page stack for the pushed articles, wires the state's
 * signals to the render methods, and renders once so the sheet has content before anything loads.
 * Loading starts in showEvent, and results come back through detailChanged, busyChanged, the feed
 * model's reset and followBusyChanged. Clicks go to the state (follow) or to the callbacks
 * (article, conversation).
 */
#include "views/official_account/sheets/mp_account_detail_sheet.h"

#include "config/app_config.h"
#include "services/store/official_accounts/mp_account_detail_state.h"
#include "services/store/official_accounts_store.h"
#include "views/common/avatar_view.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/official_account/delegates/mp_pushed_article_delegate.h"
#include "views/official_account/mp_row_list_view.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"
#include "views/official_account/sheets/mp_session_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {
namespace StyleDetail = OfficialAccountStyle::Detail;
namespace W = OfficialAccountWidgets;
} // namespace

// Joins the fan count and the account type: a count of 1200 with kEnterprise gives "1200 人关注 ·
// 企业", and any other type reads "个人".
QString MpAccountDetailSheet::factLine(const MpAccount& account) {
    return QString::number(account.fanCount) + QStringLiteral(" 人关注 · ") +
           (account.accountType == MpAccount::kEnterprise ? QStringLiteral("企业")
                                                          : QStringLiteral("个人"));
}

// The callbacks are taken by value and moved into their members; either may be empty, and each use
// checks for that.
MpAccountDetailSheet::MpAccountDetailSheet(OfficialAccountsStore& store, const MpAccount& account,
                                           OpenArticle onOpenArticle, OpenSession onOpenSession,
                                           WebViews* web, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_web(web)
    , m_state(store.makeAccountDetail(account, this))
    , m_onOpenArticle(std::move(onOpenArticle))
    , m_onOpenSession(std::move(onOpenSession)) {
    // The window title keeps the name of the account passed in, because renderAccount updates only
    // the header label.
    setWindowTitle(account.name);
    setMinimumSize(OfficialAccountStyle::Hub::kDetailMinW, OfficialAccountStyle::Hub::kDetailMinH);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The header label starts with the passed account's name, and renderAccount replaces it with
    // the state's shown name.
    const W::SheetHeader header = W::sheetHeader(account.name, this);
    m_title = header.title;
    m_close = header.close;
    // Closing rejects the dialog, so finished is emitted with QDialog::Rejected.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    root->addWidget(header.row);
    root->addWidget(W::divider(this));

    // The profile card.
    auto* card = new QWidget(this);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(StyleDetail::kCardPadH, StyleDetail::kCardPadTop,
                            StyleDetail::kCardPadH, StyleDetail::kStackSpacing);
    row->setSpacing(StyleDetail::kCardSpacing);
    // The avatar, name, intro and fact start empty; renderAccount at the end of the constructor
    // fills them from the state.
    m_avatar =
        new AvatarView(QUrl(), StyleDetail::kAvatar, StyleDetail::kAvatarRadius, QString(), card);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(StyleDetail::kColumnSpacing);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(StyleDetail::kNameSpacing);
    m_name = makePlainLabel(QString(), StyleDetail::kNameSize, FontSizeUnit::pixel, QFont::DemiBold,
                            Theme::text(), card);
    m_seal = new QLabel(card);
    // The seal is drawn two pixels smaller than the name font, at the device pixel ratio the sheet
    // has while it is being built.
    m_seal->setPixmap(SymbolIcon::pixmap(QStringLiteral("checkmark.seal.fill"),
                                         StyleDetail::kNameSize - 2,
                                         OfficialAccountStyle::kVerifiedBlue, devicePixelRatioF()));
    m_seal->setToolTip(QStringLiteral("已认证"));
    nameRow->addWidget(m_name);
    nameRow->addWidget(m_seal);
    nameRow->addStretch(1);
    column->addLayout(nameRow);
    m_intro = makePlainLabel(QString(), StyleDetail::kIntroSize, FontSizeUnit::pixel, QFont::Normal,
                             Theme::textSecondary(), card);
    m_intro->setWordWrap(true);
    // Caps the wrapped intro at kIntroLines lines plus 2 pixels, so a long intro is cut off
    // instead of growing the card; three lines at a 20 px spacing would give 62 px.
    m_intro->setMaximumHeight(StyleDetail::kIntroLines * m_intro->fontMetrics().lineSpacing() + 2);
    column->addWidget(m_intro);
    m_fact = makePlainLabel(QString(), StyleDetail::kFactSize, FontSizeUnit::pixel, QFont::Normal,
                            Theme::textTertiary(), card);
    column->addWidget(m_fact);
    row->addLayout(column, 1);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(StyleDetail::kButtonsSpacing);
    m_follow = new QPushButton(card);
    m_follow->setCursor(Qt::PointingHandCursor);
    // Without this, the focused follow button could become the dialog's default and Enter would
    // toggle the follow.
    m_follow->setAutoDefault(false);
    // Only the font is set here; renderFollow sets the text, the enabled state and the style.
    m_follow->setFont(pixelFont(font(), StyleDetail::kFollowSize, QFont::DemiBold));
    m_session = W::textButton(QStringLiteral("进入会话"), StyleDetail::kSessionSize, QFont::Medium,
                              Theme::primary(), card);
    buttons->addWidget(m_follow, 0, Qt::AlignHCenter);
    buttons->addWidget(m_session, 0, Qt::AlignHCenter);
    row->addLayout(buttons);
    root->addWidget(card);
    root->addWidget(W::divider(this));

    // The pushed articles.
    m_feedStack = new QStackedWidget(this);
    auto* loading = new QWidget(m_feedStack);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(
        new BusySpinner(OfficialAccountStyle::Hub::kLargeSpinner, Theme::textSecondary(), loading),
        0, Qt::AlignHCenter | Qt::AlignTop);
    loadingLayout->addStretch(1);
    m_feed = new MpRowListView(m_feedStack);
    m_feed->setAccessibleName(QStringLiteral("推送文章"));
    m_feed->setRowDelegate(new MpPushedArticleDelegate(m_feed));
    m_feed->setModel(m_state->feed());
    auto* empty = new QWidget(m_feedStack);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(StyleDetail::kCardPadH, StyleDetail::kStackSpacing,
                                    StyleDetail::kCardPadH, 0);
    emptyLayout->addWidget(makePlainLabel(QStringLiteral("暂无推送文章"),
                                          OfficialAccountStyle::Text::kBody, FontSizeUnit::pixel,
                                          QFont::Normal, Theme::textSecondary(), empty),
                           0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_feedStack->addWidget(loading);
    m_feedStack->addWidget(m_feed);
    m_feedStack->addWidget(empty);
    root->addWidget(m_feedStack, 1);

    // The article travels through ArticleRole; with no article callback a click does nothing.
    connect(m_feed, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const MpArticle article = index.data(MpArticleListModel::ArticleRole).value<MpArticle>();
        if (m_onOpenArticle) m_onOpenArticle(article);
    });
    // The returned task is not kept; the button is disabled through followBusyChanged and
    // renderFollow while the toggle runs.
    connect(m_follow, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = m_state->toggleFollow(); });
    connect(m_session, &QPushButton::clicked, this, &MpAccountDetailSheet::openSession);
    connect(m_state, &MpAccountDetailState::detailChanged, this,
            &MpAccountDetailSheet::renderAccount);
    connect(m_state, &MpAccountDetailState::busyChanged, this, &MpAccountDetailSheet::renderFeed);
    // Only busyChanged and a reset of the feed model pick the page again, so the switch from the
    // spinner to the articles relies on one of them.
    connect(m_state->feed(), &QAbstractItemModel::modelReset, this,
            &MpAccountDetailSheet::renderFeed);
    connect(m_state, &MpAccountDetailState::followBusyChanged, this,
            &MpAccountDetailSheet::renderFollow);
    // Pictures the feed's delegate asked for arrive through the shared loader, and a repaint of
    // the viewport draws them; with m_feed as the context object, the connection ends with the
    // list.
    connect(&RemotePictureLoader::shared(), &RemotePictureLoader::picturesArrived, m_feed,
            [this] { m_feed->viewport()->update(); });
    renderAccount();
    renderFeed();
}

// Spontaneous shows, which come from the window system, are skipped, so each show made by the
// application, including a second one after hiding, starts a load.
void MpAccountDetailSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    [[maybe_unused]] auto task = m_state->load();
}

QString MpAccountDetailSheet::factText() const {
    return m_fact->text();
}

MpAccountDetailSheet::FeedPage MpAccountDetailSheet::feedPage() const {
    return FeedPage(m_feedStack->currentIndex());
}

void MpAccountDetailSheet::renderAccount() {
    // Renders the state's shown account, which can differ from the account given to the
    // constructor once details arrive.
    const MpAccount& shown = m_state->shown();
    m_title->setText(shown.name);
    // An avatar that does not resolve leaves an empty URL.
    m_avatar->setUrl(AppConfig::resolveResourceURL(shown.avatar).value_or(QUrl()));
    m_name->setText(shown.name);
    m_seal->setVisible(shown.verified);
    m_intro->setText(shown.intro.value_or(QString()));
    m_fact->setText(factLine(shown));
    // The followed flag belongs to the shown account, so each account change also redraws the
    // follow button.
    renderFollow();
}

void MpAccountDetailSheet::renderFollow() {
    const bool followed = m_state->shown().followed;
    m_follow->setText(followed ? QStringLiteral("已关注") : QStringLiteral("关注"));
    m_follow->setAccessibleName(m_follow->text());
    // Disabled while a toggle is in progress, so repeated clicks cannot start a second one.
    m_follow->setEnabled(!m_state->followBusy());
    // Followed shows secondary text on a translucent black fill written as #AARRGGBB so its alpha
    // survives; not followed shows white on the primary colour. The radius is cast to int so the
    // style sheet gets a whole pixel count.
    m_follow->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: "
                       "%3px; padding: %4px %5px; }")
            .arg(followed ? Theme::textSecondary().name() : QStringLiteral("white"),
                 followed ? OfficialAccountStyle::blackAt(StyleDetail::kFollowedFill)
                                .name(QColor::HexArgb)
                          : Theme::primary().name())
            .arg(int(StyleDetail::kFollowRadius))
            .arg(StyleDetail::kFollowPadV)
            .arg(StyleDetail::kFollowPadH));
}

void MpAccountDetailSheet::renderFeed() {
    // Rows take priority even while busy, so a reload keeps the old articles on screen; the
    // spinner shows only when the feed is empty and busy.
    if (!m_state->feed()->isEmpty())
        m_feedStack->setCurrentIndex(int(FeedPage::articles));
    else if (m_state->busy())
        m_feedStack->setCurrentIndex(int(FeedPage::loading));
    else
        m_feedStack->setCurrentIndex(int(FeedPage::empty));
}

void MpAccountDetailSheet::openSession() {
    // A copy, so later detail changes do not alter the account handed on.
    const MpAccount shown = m_state->shown();
    // With a conversation callback the caller opens the conversation; without one, the sheet opens
    // it over itself.
    if (m_onOpenSession) {
        m_onOpenSession(shown);
        return;
    }
    // m_sessionSheet is a QPointer, which becomes null once the conversation sheet is deleted: a
    // click while it is open does nothing, and after it closes a new one can open.
    if (m_sessionSheet) return;
    auto* sheet = new MpSessionSheet(m_store, shown, m_web, this);
    m_sessionSheet = sheet;
    sheet->setWindowModality(Qt::WindowModal);
    // Frees the conversation sheet once it finishes, which also clears m_sessionSheet.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    sheet->open();
}

} // namespace kivo
