/*
 * Builds and drives the transfer sheet: a dialog of fixed size whose stacked layout holds the form
 * and the orange confirmation pane. Amount edits, flow changes and open-chat changes rerun
 * refresh, which sets the payee hint and the button state and passes the flow to the pane.
 * goConfirm accepts only a one-to-one chat that has a bizid. It reads that chat once for both the
 * request and the pane and submits through PayConfirmFlow. Paid accepts the dialog, and done stops
 * the flow on every close.
 */
#include "views/chat/sheets/send_transfer_sheet.h"

#include "models/money/yuan_amount.h"
#include "services/store/payment_store.h"
#include "views/chat/sheets/pay_confirm_flow.h"
#include "views/chat/sheets/pay_local_confirm_pane.h"
#include "views/chat/sheets/payment_style.h"
#include "views/chat/sheets/payment_widgets.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"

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

// Shown as the local error when there is no open chat, when the chat is a group, or when the chat
// has no bizid.
const QString kOnlyOneToOne = QStringLiteral("仅支持私聊转账");

// A white card with its title above the content.
QFrame* fieldCard(const QString& title, QLayout* content, QWidget* parent) {
    // The given content layout is added to the card's column and so becomes part of the card. Both
    // cards use the remark spacing.
    QFrame* card = makePaymentCard(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(PaymentStyle::kCardPadding, PaymentStyle::kCardPadding,
                               PaymentStyle::kCardPadding, PaymentStyle::kCardPadding);
    column->setSpacing(PaymentStyle::kRemarkCardSpacing);
    column->addWidget(makePlainLabel(title, PaymentStyle::kCardLabelSize, FontSizeUnit::pixel,
                                     QFont::Medium, Theme::textSecondary(), card));
    column->addLayout(content);
    return card;
}

} // namespace

// The flow exists before the form and the pane, because the wiring and the first refresh
// dereference it.
SendTransferSheet::SendTransferSheet(PaymentStore& store, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_flow(new PayConfirmFlow(store, this)) {
    setWindowTitle(QStringLiteral("转账"));
    // The size is fixed once here; refresh never resizes this sheet.
    setFixedSize(PaymentStyle::kTransferWidth, PaymentStyle::kTransferHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, PaymentStyle::sheetBackground());
    setPalette(palette);

    m_faces = new QStackedLayout(this);
    m_form = buildForm();
    m_faces->addWidget(m_form);
    m_pane = new PayLocalConfirmPane(PaymentStyle::orange(), true, this);
    m_faces->addWidget(m_pane);

    // Back keeps the dialog open. Cancel also rejects, and reject passes through done, which stops
    // the flow.
    connect(m_pane, &PayLocalConfirmPane::backRequested, m_flow,
            &PayConfirmFlow::cancelPendingAndBack);
    connect(m_pane, &PayLocalConfirmPane::cancelRequested, this, [this] {
        m_flow->cancelPendingAndBack();
        reject();
    });
    connect(m_flow, &PayConfirmFlow::changed, this, &SendTransferSheet::refresh);
    connect(m_flow, &PayConfirmFlow::paid, this, &QDialog::accept);
    connect(&m_store, &PaymentStore::openChatChanged, this, &SendTransferSheet::refresh);
    refresh();
}

QWidget* SendTransferSheet::buildForm() {
    // Header with the title and close button, then the scrolling cards, then a footer that holds
    // only the confirm button.
    auto* form = new QWidget(this);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(
        PaymentStyle::kTransferHeaderPadding, PaymentStyle::kTransferHeaderPadding,
        PaymentStyle::kTransferHeaderPadding, PaymentStyle::kTransferHeaderPadding);
    header->addWidget(makePlainLabel(QStringLiteral("转账"), PaymentStyle::kTransferTitleSize,
                                     FontSizeUnit::pixel, QFont::DemiBold, Theme::text(), form));
    header->addStretch(1);
    m_close = makeRoundSymbolButton(
        QStringLiteral("xmark"), QStringLiteral("关闭"), PaymentStyle::kTransferCloseFrame,
        PaymentStyle::kTransferCloseSymbolSize, Theme::textSecondary(),
        withOpacity(Qt::black, PaymentStyle::kTransferCloseFillOpacity), form);
    header->addWidget(m_close);
    column->addLayout(header);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    auto* scroll = new QScrollArea(form);
    scroll->verticalScrollBar()->setAccessibleName(QStringLiteral("滚动条"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroll);
    auto* cards = new QVBoxLayout(content);
    // No top margin, because the header row above already carries padding.
    cards->setContentsMargins(PaymentStyle::kCardsPadding, 0, PaymentStyle::kCardsPadding,
                              PaymentStyle::kCardsPadding);
    cards->setSpacing(PaymentStyle::kCardsSpacing);

    auto* amountRow = new QHBoxLayout;
    amountRow->setSpacing(PaymentStyle::kAmountRowSpacing);
    amountRow->addWidget(makePlainLabel(QStringLiteral("¥"), PaymentStyle::kTransferYuanSize,
                                        FontSizeUnit::pixel, QFont::DemiBold, Theme::text(),
                                        content),
                         0, Qt::AlignBaseline);
    // No input filter: any text may be typed, and only a whole C-locale
    // number counts.
    m_amount = makeBareField(QStringLiteral("0.00"), QStringLiteral("金额（元）"),
                             PaymentStyle::kTransferAmountSize, QFont::DemiBold, content);
    amountRow->addWidget(m_amount, 1, Qt::AlignBaseline);
    cards->addWidget(fieldCard(QStringLiteral("金额（元）"), amountRow, content));

    auto* remarkRow = new QHBoxLayout;
    m_remark = makeBareField(QStringLiteral("选填"), QStringLiteral("备注"),
                             PaymentStyle::kRemarkFieldSize, QFont::Normal, content);
    remarkRow->addWidget(m_remark);
    cards->addWidget(fieldCard(QStringLiteral("备注"), remarkRow, content));

    m_hint = makePlainLabel(QString(), PaymentStyle::kNoteSize, FontSizeUnit::pixel, QFont::Normal,
                            Theme::textTertiary(), content);
    // The hint and error wrap inside the cards; the error starts hidden, and errorText reports
    // empty while it is.
    m_hint->setWordWrap(true);
    cards->addWidget(m_hint);
    m_error = makePlainLabel(QString(), PaymentStyle::kNoteSize, FontSizeUnit::pixel, QFont::Normal,
                             PaymentStyle::red(), content);
    m_error->setWordWrap(true);
    m_error->hide();
    cards->addWidget(m_error);
    cards->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(
        PaymentStyle::kTransferButtonPadding, PaymentStyle::kTransferButtonPadding,
        PaymentStyle::kTransferButtonPadding, PaymentStyle::kTransferButtonPadding);
    m_confirm =
        new PaymentSubmitButton(QStringLiteral("请手机确认支付"), PaymentStyle::orange(), form);
    footer->addWidget(m_confirm);
    column->addLayout(footer);

    // Only the amount triggers refresh, since the remark changes neither the hint nor whether the
    // button is enabled.
    connect(m_amount, &QLineEdit::textChanged, this, &SendTransferSheet::refresh);
    connect(m_confirm, &QPushButton::clicked, this, &SendTransferSheet::goConfirm);
    return form;
}

QPushButton* SendTransferSheet::confirmButton() const {
    return m_confirm;
}

bool SendTransferSheet::canNext() const {
    // Fen below 1 (0.004 included), past the 64-bit range or not finite are
    // never sent.
    return !m_flow->sending() && YuanAmount::payableFen(m_amount->text()).has_value();
}

QString SendTransferSheet::hintText() const {
    return m_hint->text();
}

QString SendTransferSheet::errorText() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

bool SendTransferSheet::showsPane() const {
    return m_faces->currentWidget() == m_pane;
}

void SendTransferSheet::goConfirm() {
    // Returns silently on an amount that cannot be paid or on a request already running. canNext
    // does not check the chat, so a group or unsuitable chat is only caught below, as a visible
    // error.
    const QString typed = m_amount->text();
    const std::optional<qint64> fen = YuanAmount::payableFen(typed);
    if (!fen) return;
    if (m_flow->sending()) return;
    // One read of the open chat gives the payee, the chat id and every name
    // the phone and the pane show, so they always belong together.
    const std::optional<ChatSession> chat = m_store.openChat();
    if (!chat || chat->isGroup() || !chat->bizid) {
        m_flow->setLocalError(kOnlyOneToOne);
        return;
    }
    const QString target = chat->displayName();
    // The payee is the chat's bizid, and one displayName fills both the request target and the
    // pane's target text. The remark goes untrimmed into the request and trimmed onto the pane.
    const PayCreateRequest request =
        PayCreateRequest::transfer({chat->id, false, target}, *chat->bizid, *fen, m_remark->text());
    PayLocalConfirm::Session shown;
    shown.kindTitle = request.displayTitle;
    // The pane shows the amount formatted from the typed text, not from the fen sent.
    shown.amountYuan = YuanAmount::yuanText(YuanAmount::read(typed).value_or(0));
    shown.targetText = target;
    shown.remark = m_remark->text().trimmed();
    // Progress comes back through the changed and paid signals connected in the constructor.
    [[maybe_unused]] auto task = m_flow->submit(request, shown);
}

void SendTransferSheet::refresh() {
    const std::optional<ChatSession> chat = m_store.openChat();
    // With no open chat, the hint names 好友 in place of a display name.
    const QString target = chat ? chat->displayName() : QStringLiteral("好友");
    m_hint->setText(QStringLiteral("转给 ") + target + QStringLiteral(" · 支付密码在手机确认"));
    m_confirm->setEnabled(canNext());
    m_confirm->setBusy(m_flow->sending(), QStringLiteral("请求中…"));
    m_pane->showFlow(*m_flow, m_error, m_faces, m_form);
}

void SendTransferSheet::showEvent(QShowEvent* event) {
    // Focus goes to the amount field after the base show handling, each time the sheet appears.
    QDialog::showEvent(event);
    m_amount->setFocus();
}

void SendTransferSheet::done(int result) {
    // Closing ends the waiting but leaves the order pending on the server.
    m_flow->stop();
    QDialog::done(result);
}

} // namespace kivo
