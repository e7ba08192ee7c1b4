/*
 * Builds and drives the red-packet sheet: a stacked layout whose first face is the form (gradient
 * header, scrolling cards, footer) and whose second is the red confirmation pane. Every field
 * edit, lucky toggle, flow change and open-chat change goes to refresh, which recomputes the
 * subtitle, the group card, the hints, the submit state and the fixed size from the live widgets
 * and the store rather than from saved state. Submitting reads the open chat once, builds a
 * red-packet request from the typed fields and hands it with a display session to PayConfirmFlow.
 * The flow's paid signal accepts the dialog, and every close passes through done, which stops the
 * flow first.
 */
#include "views/chat/sheets/send_red_packet_sheet.h"

#include "models/money/yuan_amount.h"
#include "services/store/payment_store.h"
#include "views/chat/sheets/pay_confirm_flow.h"
#include "views/chat/sheets/pay_local_confirm_pane.h"
#include "views/chat/sheets/payment_style.h"
#include "views/chat/sheets/payment_widgets.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Set as the greeting field's text at build time, so a greeting the user never touches goes into
// the request as this text.
const QString kDefaultRemark = QStringLiteral("恭喜发财，大吉大利");

// Replaces the field's text with its filtered form when they differ.
void filterEdits(QLineEdit* field, QString (*filter)(QStringView)) {
    // Setting the text inside the slot emits textChanged again; that nested pass finds the text
    // already filtered and stops, as long as the filter returns its own output unchanged. Because
    // refresh reads the field and not the signal argument, slots connected after this one see the
    // filtered text even when the outer emission reaches them.
    QObject::connect(field, &QLineEdit::textChanged, field, [field, filter](const QString& text) {
        const QString kept = filter(text);
        if (kept != text) field->setText(kept);
    });
}

// A rule one pixel high, tinted with the theme separator at the payment separator opacity; the
// ARGB hex form keeps the alpha in the style sheet.
QFrame* separatorLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;")
                            .arg(withOpacity(Theme::separator(), PaymentStyle::kSeparatorOpacity)
                                     .name(QColor::HexArgb)));
    return line;
}

} // namespace

// The flow is created in the initializer list, before any widget, because the pane wiring and the
// first refresh both dereference it.
SendRedPacketSheet::SendRedPacketSheet(PaymentStore& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_flow(new PayConfirmFlow(store, this)) {
    setWindowTitle(QStringLiteral("发红包"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PaymentStyle::sheetBackground());
    setPalette(palette);

    // Two faces share the dialog: the form at index 0 and the confirmation pane added after it.
    // showsPane reports which of them is current.
    m_faces = new QStackedLayout(this);
    m_form = new QWidget(this);
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    // buildCards always creates and returns a QScrollArea, so this cast yields it; formHeight
    // later measures that scroll area's content widget.
    m_cards = qobject_cast<QScrollArea*>(buildCards());
    column->addWidget(m_cards, 1);
    m_footer = buildFooter();
    column->addWidget(m_footer);
    m_faces->addWidget(m_form);
    m_pane = new PayLocalConfirmPane(PaymentStyle::red(), true, this);
    m_faces->addWidget(m_pane);

    // Back only routes to cancelPendingAndBack and keeps the dialog open. Cancel makes the same
    // call first and then rejects; reject ends in done, which stops the flow.
    connect(m_pane, &PayLocalConfirmPane::backRequested, m_flow,
            &PayConfirmFlow::cancelPendingAndBack);
    connect(m_pane, &PayLocalConfirmPane::cancelRequested, this, [this] {
        m_flow->cancelPendingAndBack();
        reject();
    });
    // Flow changes rerun refresh so the busy button and the pane follow the flow; a paid flow
    // accepts the dialog.
    connect(m_flow, &PayConfirmFlow::changed, this, &SendRedPacketSheet::refresh);
    connect(m_flow, &PayConfirmFlow::paid, this, &QDialog::accept);
    // The sheet follows the chat that is open now.
    connect(&m_store, &PaymentStore::openChatChanged, this, &SendRedPacketSheet::refresh);
    // The first refresh fills the still-empty subtitle, hint and lucky caption and sets the first
    // fixed size. Every widget it touches exists by this point.
    refresh();
}

QWidget* SendRedPacketSheet::buildHeader() {
    // Header row: the icon tile sits at the bottom, the titles are pushed down by a stretch, and
    // the close button sits at the top. The right margin uses the close inset and not the header
    // padding.
    auto* header =
        new GradientBox({PaymentStyle::headerTop(), PaymentStyle::headerBottom()}, 0, m_form);
    header->setFixedHeight(PaymentStyle::kRedHeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(PaymentStyle::kRedHeaderPadding, PaymentStyle::kRedHeaderPadding,
                            PaymentStyle::kRedCloseInset, PaymentStyle::kRedHeaderPadding);
    row->setSpacing(PaymentStyle::kRedHeaderSpacing);

    auto* tile = new QLabel(header);
    tile->setFixedSize(PaymentStyle::kRedIconTile, PaymentStyle::kRedIconTile);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(SymbolIcon::pixmap(QStringLiteral("envelope.open.fill"),
                                       PaymentStyle::kRedIconSize, PaymentStyle::headerIcon(),
                                       devicePixelRatioF()));
    tile->setStyleSheet(
        QStringLiteral("background: %1; border-radius: %2px;")
            .arg(withOpacity(Qt::white, PaymentStyle::kRedIconTileOpacity).name(QColor::HexArgb))
            .arg(PaymentStyle::kRedIconTileRadius));
    row->addWidget(tile, 0, Qt::AlignBottom);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(PaymentStyle::kRedTitleSpacing);
    titles->addStretch(1);
    titles->addWidget(makePlainLabel(QStringLiteral("发红包"), PaymentStyle::kRedTitleSize,
                                     FontSizeUnit::pixel, QFont::DemiBold, Qt::white, header));
    // Starts empty; refresh writes the group or private wording into it.
    m_subtitle = makePlainLabel(QString(), PaymentStyle::kRedSubtitleSize, FontSizeUnit::pixel,
                                QFont::Normal,
                                withOpacity(Qt::white, PaymentStyle::kRedSubtitleOpacity), header);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);

    m_close =
        makeRoundSymbolButton(QStringLiteral("xmark"), QStringLiteral("关闭"),
                              PaymentStyle::kRedCloseFrame, PaymentStyle::kRedCloseSymbolSize,
                              withOpacity(Qt::white, PaymentStyle::kRedCloseSymbolOpacity),
                              withOpacity(Qt::white, PaymentStyle::kRedCloseFillOpacity), header);
    row->addWidget(m_close, 0, Qt::AlignTop);
    // Closing through reject still passes through done, so the flow is stopped.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    return header;
}

QWidget* SendRedPacketSheet::buildCards() {
    // The cards scroll only vertically. With widgetResizable the content follows the viewport's
    // width. Neither the viewport nor the content fills its background, so the sheet's palette
    // colour shows between the cards.
    auto* scroll = new QScrollArea(m_form);
    scroll->verticalScrollBar()->setAccessibleName(QStringLiteral("滚动条"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(PaymentStyle::kCardsPadding, PaymentStyle::kCardsPadding,
                               PaymentStyle::kCardsPadding, PaymentStyle::kCardsPadding);
    column->setSpacing(PaymentStyle::kCardsSpacing);

    // The amount.
    QFrame* amountCard = makePaymentCard(content);
    auto* amountColumn = new QVBoxLayout(amountCard);
    amountColumn->setContentsMargins(PaymentStyle::kCardPadding, PaymentStyle::kCardPadding,
                                     PaymentStyle::kCardPadding, PaymentStyle::kCardPadding);
    amountColumn->setSpacing(PaymentStyle::kAmountCardSpacing);
    amountColumn->addWidget(makePlainLabel(QStringLiteral("总金额"), PaymentStyle::kCardLabelSize,
                                           FontSizeUnit::pixel, QFont::Medium,
                                           Theme::textSecondary(), amountCard));
    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(PaymentStyle::kAmountRowSpacing);
    amountRow->addWidget(makePlainLabel(QStringLiteral("¥"), PaymentStyle::kYuanSignSize,
                                        FontSizeUnit::pixel, QFont::DemiBold, Theme::text(),
                                        amountCard),
                         0, Qt::AlignBaseline);
    m_amount = makeBareField(QStringLiteral("0.00"), QStringLiteral("总金额"),
                             PaymentStyle::kAmountFieldSize, QFont::DemiBold, amountCard);
    amountRow->addWidget(m_amount, 1, Qt::AlignBaseline);
    amountColumn->addLayout(amountRow);
    column->addWidget(amountCard);
    // Only what sanitizeDecimal keeps stays in the field. Whether the amount can be paid is
    // decided later by payableFen.
    filterEdits(m_amount, &YuanAmount::sanitizeDecimal);

    // Must run before the connection loop at the end of this method, which reads m_count and
    // m_lucky that this call creates.
    m_groupCard = buildGroupCard(content);
    column->addWidget(m_groupCard);

    // The greeting.
    QFrame* remarkCard = makePaymentCard(content);
    auto* remarkColumn = new QVBoxLayout(remarkCard);
    remarkColumn->setContentsMargins(PaymentStyle::kCardPadding, PaymentStyle::kCardPadding,
                                     PaymentStyle::kCardPadding, PaymentStyle::kCardPadding);
    remarkColumn->setSpacing(PaymentStyle::kRemarkCardSpacing);
    remarkColumn->addWidget(makePlainLabel(QStringLiteral("祝福语"), PaymentStyle::kCardLabelSize,
                                           FontSizeUnit::pixel, QFont::Medium,
                                           Theme::textSecondary(), remarkCard));
    m_remark = makeBareField(kDefaultRemark, QStringLiteral("祝福语"),
                             PaymentStyle::kRemarkFieldSize, QFont::Normal, remarkCard);
    // The text is set here, so the greeting starts filled rather than empty.
    m_remark->setText(kDefaultRemark);
    remarkColumn->addWidget(m_remark);
    column->addWidget(remarkCard);

    // Notes wrap and are inset on both sides. The lambda returns its label so that the hint and
    // error labels can be kept as members.
    auto addNote = [&](QLabel* label) {
        label->setWordWrap(true);
        label->setContentsMargins(PaymentStyle::kNotePadH, 0, PaymentStyle::kNotePadH, 0);
        column->addWidget(label);
        return label;
    };
    addNote(makePlainLabel(QStringLiteral("支付密码将在手机端确认时输入"), PaymentStyle::kNoteSize,
                           FontSizeUnit::pixel, QFont::Normal, Theme::textTertiary(), content));
    m_hint = addNote(makePlainLabel(QString(), PaymentStyle::kNoteSize, FontSizeUnit::pixel,
                                    QFont::Normal, Theme::textTertiary(), content));
    // The error note uses the payment red and starts hidden; refresh hands this label to the
    // pane's showFlow.
    m_error = addNote(makePlainLabel(QString(), PaymentStyle::kNoteSize, FontSizeUnit::pixel,
                                     QFont::Normal, PaymentStyle::red(), content));
    m_error->hide();
    column->addStretch(1);
    scroll->setWidget(content);

    // Any edit of amount, count or greeting, and any lucky toggle, reruns refresh, which
    // recomputes the hint and whether submitting is possible.
    for (QLineEdit* field : {m_amount, m_count, m_remark})
        connect(field, &QLineEdit::textChanged, this, &SendRedPacketSheet::refresh);
    connect(m_lucky, &QCheckBox::toggled, this, &SendRedPacketSheet::refresh);
    return scroll;
}

// Count row, an indented rule and the lucky row in one card; refresh hides the whole card outside
// group chats.
QWidget* SendRedPacketSheet::buildGroupCard(QWidget* parent) {
    QFrame* card = makePaymentCard(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* countRow = new QHBoxLayout;
    countRow->setContentsMargins(PaymentStyle::kCardPadding, PaymentStyle::kGroupRowPadV,
                                 PaymentStyle::kCardPadding, PaymentStyle::kGroupRowPadV);
    countRow->setSpacing(PaymentStyle::kGroupRowSpacing);
    countRow->addWidget(makePlainLabel(QStringLiteral("红包个数"), PaymentStyle::kCountLabelSize,
                                       FontSizeUnit::pixel, QFont::Normal, Theme::text(), card));
    countRow->addStretch(1);
    m_count = makeBareField(QStringLiteral("1"), QStringLiteral("红包个数"),
                            PaymentStyle::kCountFieldSize, QFont::Medium, card);
    // Starts at 1. In a private chat the card is hidden, but countValue still reads this field
    // into the request.
    m_count->setText(QStringLiteral("1"));
    m_count->setAlignment(Qt::AlignRight);
    m_count->setFixedWidth(PaymentStyle::kCountFieldWidth);
    countRow->addWidget(m_count);
    countRow->addWidget(makePlainLabel(QStringLiteral("个"), PaymentStyle::kCountLabelSize,
                                       FontSizeUnit::pixel, QFont::Normal, Theme::textSecondary(),
                                       card));
    column->addLayout(countRow);
    // Only digits stay in the count field.
    filterEdits(m_count, &YuanAmount::sanitizeDigits);

    auto* indent = new QHBoxLayout;
    // Left inset only, so the rule starts in line with the row contents and runs to the card's
    // right edge.
    indent->setContentsMargins(PaymentStyle::kCardPadding, 0, 0, 0);
    indent->addWidget(separatorLine(card));
    column->addLayout(indent);

    auto* luckyRow = new QHBoxLayout;
    luckyRow->setContentsMargins(PaymentStyle::kCardPadding, PaymentStyle::kLuckyRowPadV,
                                 PaymentStyle::kCardPadding, PaymentStyle::kLuckyRowPadV);
    luckyRow->setSpacing(PaymentStyle::kCardsSpacing);
    auto* luckyTexts = new QVBoxLayout;
    luckyTexts->setSpacing(2);
    luckyTexts->addWidget(makePlainLabel(QStringLiteral("拼手气"), PaymentStyle::kLuckyTitleSize,
                                         FontSizeUnit::pixel, QFont::Normal, Theme::text(), card));
    m_luckyCaption = makePlainLabel(QString(), PaymentStyle::kLuckyCaptionSize, FontSizeUnit::pixel,
                                    QFont::Normal, Theme::textTertiary(), card);
    luckyTexts->addWidget(m_luckyCaption);
    luckyRow->addLayout(luckyTexts, 1);
    m_lucky = new QCheckBox(card);
    m_lucky->setAccessibleName(QStringLiteral("拼手气"));
    m_lucky->setToolTip(QStringLiteral("拼手气"));
    QPalette tint = m_lucky->palette();
    // The checkbox's Highlight role is tinted with the payment red.
    tint.setColor(QPalette::Highlight, PaymentStyle::red());
    m_lucky->setPalette(tint);
    luckyRow->addWidget(m_lucky);
    column->addLayout(luckyRow);
    return card;
}

// Footer: cancel at its natural width, with the submit button taking the remaining stretch.
QWidget* SendRedPacketSheet::buildFooter() {
    auto* footer = new QFrame(m_form);
    footer->setObjectName(QStringLiteral("redPacketFooter"));
    footer->setStyleSheet(
        QStringLiteral("QFrame#redPacketFooter { background: %1; border-top: 1px solid %2; }")
            .arg(withOpacity(Qt::white, PaymentStyle::kFooterOpacity).name(QColor::HexArgb),
                 withOpacity(Theme::separator(), PaymentStyle::kSeparatorOpacity)
                     .name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(PaymentStyle::kFooterPadH, PaymentStyle::kFooterPadV,
                            PaymentStyle::kFooterPadH, PaymentStyle::kFooterPadV);
    row->setSpacing(PaymentStyle::kFooterSpacing);
    m_cancel = new QPushButton(QStringLiteral("取消"), footer);
    m_cancel->setAccessibleName(QStringLiteral("取消"));
    // Not autoDefault, so focusing it never makes it the dialog's default button.
    m_cancel->setAutoDefault(false);
    QFont cancelFont = m_cancel->font();
    cancelFont.setPixelSize(PaymentStyle::kCancelTextSize);
    cancelFont.setWeight(QFont::Medium);
    m_cancel->setFont(cancelFont);
    m_cancel->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: %1px; "
                       "background: %2; color: %3; padding: %4px %5px; }")
            .arg(PaymentStyle::kSubmitRadius)
            .arg(withOpacity(Qt::black, PaymentStyle::kCancelFillOpacity).name(QColor::HexArgb))
            .arg(Theme::textSecondary().name())
            .arg(PaymentStyle::kCancelPadV)
            .arg(PaymentStyle::kCancelPadH));
    row->addWidget(m_cancel);
    m_submit =
        new PaymentSubmitButton(QStringLiteral("请手机确认支付"), PaymentStyle::red(), footer);
    row->addWidget(m_submit, 1);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The button runs submitIfPossible, which repeats every check canSubmit made before sending
    // anything.
    connect(m_submit, &QPushButton::clicked, this, &SendRedPacketSheet::submitIfPossible);
    return footer;
}

QPushButton* SendRedPacketSheet::submitButton() const {
    return m_submit;
}

bool SendRedPacketSheet::isGroup() const {
    // With no open chat the sheet counts as private.
    const std::optional<ChatSession> chat = m_store.openChat();
    return chat && chat->isGroup();
}

bool SendRedPacketSheet::canSubmit() const {
    // Fen below 1, past the 64-bit range or not finite are never sent.
    return !m_flow->sending() && YuanAmount::payableFen(m_amount->text()).has_value();
}

QString SendRedPacketSheet::subtitleText() const {
    return m_subtitle->text();
}

QString SendRedPacketSheet::amountHint() const {
    const std::optional<double> yuan = YuanAmount::read(m_amount->text());
    // Both checks are needed: read may parse a value that payableFen still rejects, such as one
    // below one fen, and either failure gives the prompt to fill in an amount.
    if (!yuan || !YuanAmount::payableFen(m_amount->text()))
        return QStringLiteral("填写金额后即可发包");
    if (!isGroup())
        return QStringLiteral("发给好友 · ") + YuanAmount::yuanText(*yuan) + QStringLiteral(" 元");
    // Example: typing 10 with a count of 3 and lucky off gives the quotient 3.333…, which yuanText
    // formats, followed by the count of 3.
    const qint64 count = YuanAmount::countValue(m_count->text());
    const QString shares =
        QStringLiteral(" 元 · ") + QString::number(count) + QStringLiteral(" 个");
    if (m_lucky->isChecked())
        return QStringLiteral("拼手气 · 共 ") + YuanAmount::yuanText(*yuan) + shares;
    // The plain quotient of the typed yuan, not the share that is sent.
    return QStringLiteral("普通红包 · 每人 ") + YuanAmount::yuanText(*yuan / double(count)) +
           shares;
}

QString SendRedPacketSheet::errorText() const {
    // A hidden error gives an empty result even while the label still holds older text.
    return m_error->isHidden() ? QString() : m_error->text();
}

bool SendRedPacketSheet::showsPane() const {
    return m_faces->currentWidget() == m_pane;
}

bool SendRedPacketSheet::groupCardShown() const {
    return !m_groupCard->isHidden();
}

void SendRedPacketSheet::submitIfPossible() {
    // These are the same guards as canSubmit, so a button that is still enabled from an older
    // state sends nothing. Of the failures, only a missing chat raises a visible local error.
    if (m_flow->sending()) return;
    const QString typed = m_amount->text();
    const std::optional<qint64> fen = YuanAmount::payableFen(typed);
    if (!fen) return;
    // The chat is read once: the request and the pane name the same one.
    const std::optional<ChatSession> chat = m_store.openChat();
    if (!chat) {
        m_flow->setLocalError(QStringLiteral("未选择会话"));
        return;
    }
    // The id, group flag and name all come from the single chat read above. The greeting goes
    // untrimmed into the request, while the pane shows it trimmed.
    const PayCreateRequest request = PayCreateRequest::redPacket(
        {chat->id, chat->isGroup(), chat->displayName()}, *fen,
        YuanAmount::countValue(m_count->text()), m_lucky->isChecked(), m_remark->text());
    PayLocalConfirm::Session shown;
    shown.kindTitle = request.displayTitle;
    // The typed amount, even where the shares add up to another total.
    shown.amountYuan = YuanAmount::yuanText(YuanAmount::read(typed).value_or(0));
    shown.targetText = request.displayTarget;
    shown.remark = m_remark->text().trimmed();
    // The flow reports progress through its changed and paid signals, which the constructor
    // connects, so the returned value is not kept.
    [[maybe_unused]] auto task = m_flow->submit(request, shown);
}

int SendRedPacketSheet::formHeight() const {
    // When the content supports height-for-width, it is measured at the sheet's fixed width, so
    // notes that wrap count with their wrapped height. Header and footer are added on top.
    // Example: with a usual height of 600 and a measured form of 640, refresh sizes the sheet to
    // 640.
    QWidget* cards = m_cards->widget();
    const int width = PaymentStyle::kRedPacketWidth;
    const int cardsHeight =
        cards->hasHeightForWidth() ? cards->heightForWidth(width) : cards->sizeHint().height();
    return PaymentStyle::kRedHeaderHeight + cardsHeight + m_footer->sizeHint().height();
}

void SendRedPacketSheet::refresh() {
    // Each call recomputes everything from the store and the widgets, so the order of the
    // triggering signals does not matter.
    const bool group = isGroup();
    m_subtitle->setText(group ? QStringLiteral("群红包") : QStringLiteral("个人红包"));
    m_groupCard->setVisible(group);
    m_luckyCaption->setText(m_lucky->isChecked() ? QStringLiteral("金额随机，手气最佳者得高额")
                                                 : QStringLiteral("每人金额相同"));
    m_hint->setText(amountHint());
    m_submit->setEnabled(canSubmit());
    m_submit->setBusy(m_flow->sending(), QStringLiteral("请求中…"));
    // showFlow receives the error label, the stack and the form along with the flow; showsPane and
    // errorText read back whatever state it leaves them in.
    m_pane->showFlow(*m_flow, m_error, m_faces, m_form);
    // The form's own height where the desktop's fonts need more room than
    // the sheet's usual size, so that nothing of it scrolls away.
    const int usual =
        group ? PaymentStyle::kRedPacketGroupHeight : PaymentStyle::kRedPacketPrivateHeight;
    setFixedSize(PaymentStyle::kRedPacketWidth, std::max(usual, formHeight()));
}

void SendRedPacketSheet::showEvent(QShowEvent* event) {
    // Focus goes to the amount field after the base show handling, each time the sheet appears.
    QDialog::showEvent(event);
    m_amount->setFocus();
}

void SendRedPacketSheet::done(int result) {
    // Closing ends the waiting but leaves the order pending on the server.
    m_flow->stop();
    QDialog::done(result);
}

} // namespace kivo
