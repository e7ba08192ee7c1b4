/*
 * The detail page of the open-red-packet flow. A gradient header holds back and close buttons, the
 * sender's avatar, a title and the blessing. Below come an error line, a stacked middle area and a
 * footer with a second close button. refresh reads everything from an OpenRedPacketFlow and picks
 * the middle page: the claims content once a detail exists, a spinner while it loads, otherwise an
 * empty page. Back and both close buttons only emit signals for the owner to act on. The *Shown
 * accessors read back what is on screen.
 */
#include "views/chat/sheets/red_packet_detail_pane.h"

#include "config/app_config.h"
#include "models/money/yuan_amount.h"
#include "views/chat/sheets/open_red_packet_flow.h"
#include "views/chat/sheets/payment_style.h"
#include "views/chat/sheets/payment_widgets.h"
#include "views/chat/sheets/red_packet_claims.h"
#include "views/common/avatar_view.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Returns a copy of the colour with its alpha set; the argument is taken by value, so the caller's
// colour is untouched.
QColor alpha(QColor colour, qreal opacity) {
    colour.setAlphaF(float(opacity));
    return colour;
}

// An empty label at a pixel font size; refresh fills in the text.
QLabel* label(int size, QFont::Weight weight, const QColor& colour, QWidget* parent) {
    return makePlainLabel(QString(), size, FontSizeUnit::pixel, weight, colour, parent);
}

} // namespace

RedPacketDetailPane::RedPacketDetailPane(QWidget* parent)
    : QWidget(parent) {
    // Filling the Window role paints the sheet colour behind every child that has no background of
    // its own.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PaymentStyle::sheetBackground());
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    // The error line stays hidden until refresh finds a detail error.
    m_error = label(OpenRedPacketStyle::kDetailErrorSize, QFont::Normal, PaymentStyle::red(), this);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(OpenRedPacketStyle::kDetailPadding, 8,
                                OpenRedPacketStyle::kDetailPadding, 0);
    m_error->hide();
    column->addWidget(m_error);

    // Page order is spinner, content, nothing. middle() compares page pointers, not indexes.
    m_middle = new QStackedWidget(this);
    m_spinnerPage = new QWidget(m_middle);
    auto* spinner = new QVBoxLayout(m_spinnerPage);
    spinner->addWidget(
        new BusySpinner(OpenRedPacketStyle::kSpinnerSize, Theme::textSecondary(), m_spinnerPage), 0,
        Qt::AlignCenter);
    m_middle->addWidget(m_spinnerPage);
    // buildContent parents its page on m_middle, so it must run after m_middle is created.
    m_middle->addWidget(buildContent());
    m_nothingPage = new QWidget(m_middle);
    m_middle->addWidget(m_nothingPage);
    // Stretch 1 gives the middle area all the height left over by the header, error line and
    // footer.
    column->addWidget(m_middle, 1);

    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("detailBottom"));
    // The object-name selector keeps this background and border off the frame's children. HexArgb
    // keeps the alpha in the colour names.
    bottom->setStyleSheet(
        QStringLiteral("QFrame#detailBottom { background: %1; border-top: 1px solid %2; }")
            .arg(alpha(Qt::white, PaymentStyle::kFooterOpacity).name(QColor::HexArgb),
                 alpha(Theme::separator(), PaymentStyle::kSeparatorOpacity).name(QColor::HexArgb)));
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(OpenRedPacketStyle::kDetailPadding, 10,
                                  OpenRedPacketStyle::kDetailPadding, 10);
    m_bottomClose = new QPushButton(QStringLiteral("关闭"), bottom);
    m_bottomClose->setFlat(true);
    m_bottomClose->setAccessibleName(QStringLiteral("关闭"));
    // Not auto-default, so focusing it does not make it the button Enter presses.
    m_bottomClose->setAutoDefault(false);
    QFont bottomFont = m_bottomClose->font();
    bottomFont.setPixelSize(OpenRedPacketStyle::kBottomButtonSize);
    bottomFont.setWeight(QFont::Medium);
    m_bottomClose->setFont(bottomFont);
    m_bottomClose->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }")
            .arg(Theme::textSecondary().name()));
    bottomRow->addWidget(m_bottomClose);
    bottomRow->addStretch(1);
    column->addWidget(bottom);
    // The click is forwarded as closeRequested, the same signal the header's close button emits.
    connect(m_bottomClose, &QPushButton::clicked, this, &RedPacketDetailPane::closeRequested);
}

QWidget* RedPacketDetailPane::buildHeader() {
    // Radius 0 gives the header square corners.
    auto* header =
        new GradientBox({PaymentStyle::headerTop(), PaymentStyle::headerBottom()}, 0, this);
    header->setFixedHeight(OpenRedPacketStyle::kDetailHeaderHeight);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(OpenRedPacketStyle::kDetailPadding, 12,
                               OpenRedPacketStyle::kDetailPadding, 12);
    column->setSpacing(6);
    auto* bar = new QHBoxLayout;
    m_back = new QPushButton(QStringLiteral("返回"), header);
    m_back->setAccessibleName(QStringLiteral("返回"));
    m_back->setAutoDefault(false);
    // The icon is rendered at the pane's pixel ratio at construction time.
    m_back->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("chevron.left"),
                                             OpenRedPacketStyle::kDetailBackSize,
                                             alpha(Qt::white, 0.92), devicePixelRatioF())));
    QFont backFont = m_back->font();
    backFont.setPixelSize(OpenRedPacketStyle::kDetailBackSize);
    backFont.setWeight(QFont::Medium);
    m_back->setFont(backFont);
    m_back->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 11px; "
                                         "background: %1; color: %2; padding: 4px 10px; }")
                              .arg(alpha(Qt::white, 0.16).name(QColor::HexArgb),
                                   alpha(Qt::white, 0.92).name(QColor::HexArgb)));
    bar->addWidget(m_back);
    bar->addStretch(1);
    m_close = makeRoundSymbolButton(QStringLiteral("xmark"), QStringLiteral("关闭"),
                                    OpenRedPacketStyle::kDetailCloseFrame,
                                    OpenRedPacketStyle::kDetailCloseSymbolSize,
                                    alpha(Qt::white, 0.90), alpha(Qt::white, 0.18), header);
    bar->addWidget(m_close);
    column->addLayout(bar);
    column->addStretch(1);
    // A corner radius of half the size makes the avatar round.
    m_avatar = new AvatarView(QUrl(), OpenRedPacketStyle::kDetailAvatar,
                              OpenRedPacketStyle::kDetailAvatar / 2.0, QString(), header);
    m_avatar->setAccessibleName(QStringLiteral("发红包的人"));
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    m_title = label(OpenRedPacketStyle::kDetailTitleSize, QFont::DemiBold, Qt::white, header);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_blessing = label(OpenRedPacketStyle::kDetailBlessingSize, QFont::Normal,
                       alpha(PaymentStyle::gold(), 0.95), header);
    m_blessing->setAlignment(Qt::AlignCenter);
    column->addWidget(m_blessing);
    connect(m_back, &QPushButton::clicked, this, &RedPacketDetailPane::backRequested);
    connect(m_close, &QPushButton::clicked, this, &RedPacketDetailPane::closeRequested);
    return header;
}

QWidget* RedPacketDetailPane::buildContent() {
    // Parented on m_middle, which the constructor creates before calling this.
    m_contentPage = new QWidget(m_middle);
    auto* column = new QVBoxLayout(m_contentPage);
    column->setContentsMargins(OpenRedPacketStyle::kDetailPadding, 12,
                               OpenRedPacketStyle::kDetailPadding, 12);
    column->setSpacing(10);

    QFrame* summary = makePaymentCard(m_contentPage);
    auto* row = new QHBoxLayout(summary);
    row->setContentsMargins(PaymentStyle::kCardPadding, 12, PaymentStyle::kCardPadding, 12);
    auto* left = new QVBoxLayout;
    m_kind = label(OpenRedPacketStyle::kSummaryKindSize, QFont::DemiBold, Theme::text(), summary);
    left->addWidget(m_kind);
    m_summary =
        label(OpenRedPacketStyle::kSummaryTextSize, QFont::Normal, Theme::textSecondary(), summary);
    m_summary->setWordWrap(true);
    left->addWidget(m_summary);
    row->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    m_total =
        label(OpenRedPacketStyle::kSummaryTotalSize, QFont::Bold, PaymentStyle::red(), summary);
    m_total->setAlignment(Qt::AlignRight);
    right->addWidget(m_total);
    QLabel* caption = label(OpenRedPacketStyle::kSummaryCaptionSize, QFont::Normal,
                            Theme::textTertiary(), summary);
    caption->setText(QStringLiteral("总金额"));
    caption->setAlignment(Qt::AlignRight);
    right->addWidget(caption);
    row->addLayout(right);
    column->addWidget(summary);

    m_caption = label(OpenRedPacketStyle::kSummaryTextSize, QFont::Normal, Theme::textTertiary(),
                      m_contentPage);
    m_caption->setWordWrap(true);
    column->addWidget(m_caption);
    // Uniform painted rows: only those that scroll into view are drawn.
    m_model = new RedPacketClaimModel(this);
    m_claims = new QListView(m_contentPage);
    m_claims->setModel(m_model);
    m_claims->setItemDelegate(new RedPacketClaimDelegate(m_claims));
    m_claims->setUniformItemSizes(true);
    m_claims->setSelectionMode(QAbstractItemView::NoSelection);
    m_claims->setFrameShape(QFrame::NoFrame);
    m_claims->setAccessibleName(QStringLiteral("领取记录"));
    m_claims->setStyleSheet(QStringLiteral("QListView { background: white; border-radius: %1px; }")
                                .arg(OpenRedPacketStyle::kClaimsRadius));
    column->addWidget(m_claims, 1);

    // m_empty and m_claims share the column's stretch; refresh shows exactly one of them.
    m_empty = new QWidget(m_contentPage);
    auto* empty = new QVBoxLayout(m_empty);
    empty->setSpacing(8);
    empty->addStretch(1);
    auto* tray = new QLabel(m_empty);
    tray->setPixmap(SymbolIcon::pixmap(QStringLiteral("tray"), OpenRedPacketStyle::kEmptySymbolSize,
                                       Theme::textTertiary(), devicePixelRatioF()));
    tray->setAlignment(Qt::AlignCenter);
    empty->addWidget(tray);
    QLabel* nobody =
        label(OpenRedPacketStyle::kEmptyTextSize, QFont::Normal, Theme::textSecondary(), m_empty);
    nobody->setText(QStringLiteral("暂无人领取"));
    nobody->setAlignment(Qt::AlignCenter);
    empty->addWidget(nobody);
    m_emptySummary =
        label(OpenRedPacketStyle::kSummaryTextSize, QFont::Normal, Theme::textTertiary(), m_empty);
    m_emptySummary->setAlignment(Qt::AlignCenter);
    m_emptySummary->setWordWrap(true);
    empty->addWidget(m_emptySummary);
    empty->addStretch(1);
    column->addWidget(m_empty, 1);
    return m_contentPage;
}

void RedPacketDetailPane::refresh(const OpenRedPacketFlow& flow) {
    // A sender avatar that cannot be resolved becomes an empty URL.
    m_avatar->setUrl(AppConfig::resolveResourceURL(flow.senderAvatar()).value_or(QUrl()));
    // The width comes from the sheet's fixed width minus the padding on both sides, not from the
    // live layout, so the text is cut the same way before the pane is shown.
    const int width = OpenRedPacketStyle::kDetailWidth - 2 * OpenRedPacketStyle::kDetailPadding;
    m_title->setText(
        QFontMetrics(m_title->font())
            .elidedText(flow.senderName() + QStringLiteral("发出的红包"), Qt::ElideRight, width));
    // The blessing is kept to two lines, and the error below to three lines of at most 240
    // characters.
    m_blessing->setText(elidedToLines(flow.blessing(), m_blessing->font(), width, 2));
    const std::optional<QString>& error = flow.detailError();
    m_error->setText(error ? clippedLines(*error, 3) : QString());
    m_error->setVisible(error.has_value());

    const std::optional<RedPacketDetailInfo>& detail = flow.detail();
    if (detail) {
        // Mode 2 is labelled as the luck-based packet; any other mode counts as a normal one.
        m_kind->setText(detail->mode == 2 ? QStringLiteral("拼手气红包")
                                          : QStringLiteral("普通红包"));
        const QString summary = detail->summaryText();
        m_summary->setText(summary);
        m_total->setText(QStringLiteral("¥") + YuanAmount::fenText(detail->amountFen));
        // With no claims, the empty state is shown instead of the list and its caption, and it
        // repeats the summary.
        const bool claimed = !detail->grabList.isEmpty();
        m_caption->setText(summary);
        m_caption->setVisible(claimed);
        m_claims->setVisible(claimed);
        m_empty->setVisible(!claimed);
        m_emptySummary->setText(summary);
        // Resetting only when the list differs spares the view a reset and relayout when refresh
        // repeats with the same claims.
        if (m_model->claims() != detail->grabList) m_model->setClaims(detail->grabList);
        m_middle->setCurrentWidget(m_contentPage);
    } else if (flow.detailLoading()) {
        m_middle->setCurrentWidget(m_spinnerPage);
    } else {
        m_middle->setCurrentWidget(m_nothingPage);
    }
}

RedPacketDetailPane::Middle RedPacketDetailPane::middle() const {
    QWidget* shown = m_middle->currentWidget();
    if (shown == m_spinnerPage) return Middle::spinner;
    if (shown == m_contentPage) return Middle::content;
    return Middle::nothing;
}

// A hidden error line reads as an empty string.
QString RedPacketDetailPane::errorShown() const {
    return m_error->isHidden() ? QString() : m_error->text();
}
QString RedPacketDetailPane::summaryShown() const {
    return m_summary->text();
}
QString RedPacketDetailPane::kindShown() const {
    return m_kind->text();
}
QString RedPacketDetailPane::totalShown() const {
    return m_total->text();
}
// isHidden is used, not isVisible, so the check also works while the pane itself is not shown.
bool RedPacketDetailPane::emptyStateShown() const {
    return middle() == Middle::content && !m_empty->isHidden();
}
QString RedPacketDetailPane::titleShown() const {
    return m_title->text();
}

} // namespace kivo
