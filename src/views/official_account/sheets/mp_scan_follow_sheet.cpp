/*
 * A dialog that lets the user paste the text of a QR code and press parse; the MpScanFollowState
 * made by the store does the work, and the sheet mirrors its state. busyChanged and statusChanged
 * call updateControls, which gates the parse and card buttons and shows the spinner and status.
 * cardsChanged calls renderCards, which replaces the single card: a preview account gets a follow
 * button, scan info gets a confirm button, and with neither there is no card. renderCards ends by
 * calling updateControls, because the new card button's enabled state depends on busy and
 * followed.
 */
#include "views/official_account/sheets/mp_scan_follow_sheet.h"

#include "config/app_config.h"
#include "services/store/official_accounts/mp_scan_follow_state.h"
#include "services/store/official_accounts_store.h"
#include "views/common/avatar_view.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"
#include "views/official_account/official_account_style.h"
#include "views/official_account/official_account_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {
namespace StyleScan = OfficialAccountStyle::Scan;
namespace W = OfficialAccountWidgets;
} // namespace

// Builds the header, hint, editor, parse row, card area and status label, then shows the state's
// current card and control state.
MpScanFollowSheet::MpScanFollowSheet(OfficialAccountsStore& store, QWidget* parent)
    : QDialog(parent)
    , m_state(store.makeScanFollow(this)) {
    setWindowTitle(QStringLiteral("扫码关注公众号"));
    setMinimumSize(OfficialAccountStyle::Hub::kScanMinW, OfficialAccountStyle::Hub::kScanMinH);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(StyleScan::kPad, StyleScan::kPad, StyleScan::kPad, StyleScan::kPad);
    root->setSpacing(StyleScan::kSpacing);

    auto* top = new QHBoxLayout;
    top->addWidget(makePlainLabel(QStringLiteral("扫码关注公众号"),
                                  OfficialAccountStyle::Text::kHeadline, FontSizeUnit::pixel,
                                  QFont::DemiBold, Theme::text(), this));
    top->addStretch(1);
    m_close = W::textButton(QStringLiteral("关闭"), OfficialAccountStyle::Text::kBody,
                            QFont::Normal, Theme::primary(), this);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(m_close);
    root->addLayout(top);

    QLabel* hint = makePlainLabel(
        QStringLiteral("粘贴二维码内容（zorqim://mp/detail?mpid=… 或含 ticket 的扫码链接）"),
        StyleScan::kHintSize, FontSizeUnit::pixel, QFont::Normal, Theme::textSecondary(), this);
    hint->setWordWrap(true);
    root->addWidget(hint);

    m_editor = new QPlainTextEdit(this);
    m_editor->setAccessibleName(QStringLiteral("二维码内容"));
    m_editor->setToolTip(QStringLiteral("二维码内容"));
    m_editor->setMinimumHeight(StyleScan::kEditorMinH);
    // The editor's height is clamped between kEditorMinH and kEditorMaxH; longer pasted text
    // scrolls inside it.
    m_editor->setMaximumHeight(StyleScan::kEditorMaxH);
    m_editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; border: none; border-radius: %2px; "
                       "padding: %3px; }")
            .arg(OfficialAccountStyle::greyAt(StyleScan::kEditorFill).name(QColor::HexArgb))
            .arg(int(StyleScan::kEditorRadius))
            .arg(StyleScan::kEditorPad));
    root->addWidget(m_editor);

    auto* actions = new QHBoxLayout;
    m_parse = W::prominentButton(QStringLiteral("解析"), this);
    m_spinner =
        new BusySpinner(OfficialAccountStyle::Hub::kSmallSpinner, Theme::textSecondary(), this);
    actions->addWidget(m_parse);
    actions->addWidget(m_spinner);
    actions->addStretch(1);
    root->addLayout(actions);

    m_cardArea = new QVBoxLayout;
    m_cardArea->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_cardArea);
    m_status = makePlainLabel(QString(), StyleScan::kStatusSize, FontSizeUnit::pixel, QFont::Normal,
                              Theme::textSecondary(), this);
    m_status->setWordWrap(true);
    root->addWidget(m_status);
    root->addStretch(1);

    // Re-evaluates the parse button on every edit, so it enables as soon as there is non-blank
    // text.
    connect(m_editor, &QPlainTextEdit::textChanged, this, &MpScanFollowSheet::updateControls);
    connect(m_parse, &QPushButton::clicked, this,
            [this] { [[maybe_unused]] auto task = m_state->parse(m_editor->toPlainText()); });
    connect(m_state, &MpScanFollowState::busyChanged, this, &MpScanFollowSheet::updateControls);
    connect(m_state, &MpScanFollowState::statusChanged, this, &MpScanFollowSheet::updateControls);
    connect(m_state, &MpScanFollowState::cardsChanged, this, &MpScanFollowSheet::renderCards);
    renderCards();
    updateControls();
}

void MpScanFollowSheet::updateControls() {
    const bool busy = m_state->busy();
    // For example, text of only spaces and a newline trims to empty and keeps parse disabled.
    m_parse->setEnabled(!busy && !m_editor->toPlainText().trimmed().isEmpty());
    m_spinner->setVisible(busy);
    m_status->setText(m_state->status());
    m_status->setVisible(!m_state->status().isEmpty());
    // With no card there is no card button to gate.
    if (!m_cardButton) return;
    const auto& account = m_state->previewAccount();
    // Disabled while busy, or when the previewed account is already followed; a scan-info card has
    // no preview account, so only busy disables it.
    m_cardButton->setEnabled(!busy && !(account && account->followed));
}

// Lays out the avatar, the name and a two-line intro, with the given button moved into the card so
// that it is deleted along with the card.
QWidget* MpScanFollowSheet::makeCard(const std::optional<QString>& avatar, const QString& name,
                                     const QString& intro, QPushButton* button) {
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("mpScanCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(
        QStringLiteral("#mpScanCard { background: white; border-radius: %1px; "
                       "border: 1px solid %2; }")
            .arg(int(StyleScan::kCardRadius))
            .arg(OfficialAccountStyle::blackAt(StyleScan::kCardStroke).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(StyleScan::kCardPad, StyleScan::kCardPad, StyleScan::kCardPad,
                            StyleScan::kCardPad);
    row->setSpacing(StyleScan::kCardSpacing);
    // An avatar that cannot be resolved is given an empty URL.
    row->addWidget(new AvatarView(AppConfig::resolveResourceURL(avatar).value_or(QUrl()),
                                  StyleScan::kAvatar, StyleScan::kAvatarRadius, QString(), card));
    auto* column = new QVBoxLayout;
    column->setSpacing(StyleScan::kColumnSpacing);
    column->addWidget(makePlainLabel(name, StyleScan::kNameSize, FontSizeUnit::pixel,
                                     QFont::DemiBold, Theme::text(), card));
    QLabel* introLabel = makePlainLabel(intro, StyleScan::kIntroSize, FontSizeUnit::pixel,
                                        QFont::Normal, Theme::textSecondary(), card);
    introLabel->setWordWrap(true);
    // Caps the intro at two lines plus 2px: with a lineSpacing of 17 that is 36px, and longer
    // intros are clipped.
    introLabel->setMaximumHeight(2 * introLabel->fontMetrics().lineSpacing() + 2);
    column->addWidget(introLabel);
    row->addLayout(column, 1);
    button->setParent(card);
    row->addWidget(button);
    return card;
}

void MpScanFollowSheet::renderCards() {
    if (m_card) {
        // Hidden now so the old card disappears at once, not when deleteLater actually runs.
        m_card->hide();
        m_card->deleteLater();
    }
    m_card = nullptr;
    // The old button pointer is dropped before any new card is built, so updateControls never
    // touches a button that is about to be deleted.
    m_cardButton = nullptr;
    if (const auto& account = m_state->previewAccount()) {
        // A copy is taken so the follow lambda holds the account as it was when the card was
        // built.
        const MpAccount shown = *account;
        m_cardButton = W::prominentButton(
            shown.followed ? QStringLiteral("已关注") : QStringLiteral("关注"), this);
        connect(m_cardButton, &QPushButton::clicked, this,
                [this, shown] { [[maybe_unused]] auto task = m_state->followAccount(shown); });
        m_card = makeCard(shown.avatar, shown.name, shown.intro.value_or(QString()), m_cardButton);
    } else if (const auto& info = m_state->info()) {
        m_cardButton = W::prominentButton(QStringLiteral("确认关注"), this);
        connect(m_cardButton, &QPushButton::clicked, this,
                [this] { [[maybe_unused]] auto task = m_state->confirmScan(); });
        // The name falls back to "公众号" when the scan info carries none.
        m_card = makeCard(info->mpAvatar, info->mpName.value_or(QStringLiteral("公众号")),
                          info->mpIntro.value_or(QString()), m_cardButton);
    }
    if (m_card) m_cardArea->addWidget(m_card);
    // Re-gates the new card button against the current busy and followed state.
    updateControls();
}

} // namespace kivo
