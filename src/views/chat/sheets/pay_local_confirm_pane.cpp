/*
 * Builds the waiting pane as one column: a top bar with the back button and a centred title, a
 * block held in the middle by stretches (spinner, payment lines, status, a fixed hint and an error
 * line), then the cancel button if the pane was built with one. setState copies a session and the
 * flow's state into those labels and enables the buttons only while nothing is busy. showFlow
 * reads a PayConfirmFlow, writes its error into the form's own label, and then puts either the
 * form or this pane on the sheet's stacked layout. The text getters read the labels back, with
 * hidden lines read as empty.
 */
#include "views/chat/sheets/pay_local_confirm_pane.h"

#include "views/chat/sheets/pay_confirm_flow.h"
#include "views/chat/sheets/payment_style.h"
#include "views/chat/sheets/payment_widgets.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Makes a flat button that shows only its text, at `size` pixels and medium weight. The style
// sheet sets a colour for both states, so a disabled button turns to the tertiary text colour.
// With auto-default off, pressing Enter in the dialog does not click it.
QPushButton* plainTextButton(const QString& text, int size, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(size);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Theme::textSecondary());
    button->setPalette(palette);
    // The first colour is the enabled text colour and the second the disabled one; the background
    // stays transparent in both states.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; "
                                         "color: %1; } QPushButton:disabled { color: %2; }")
                              .arg(Theme::textSecondary().name(), Theme::textTertiary().name()));
    return button;
}

// Returns the same label it was given, so it can wrap a makePlainLabel call inline. Word wrap
// keeps long targets or remarks inside the pane's width.
QLabel* centred(QLabel* label) {
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

} // namespace

// `accent` colours only the error line. Without `withCancel`, m_cancel stays null, and setState
// and cancelButton() see that null.
PayLocalConfirmPane::PayLocalConfirmPane(const QColor& accent, bool withCancel, QWidget* parent)
    : QWidget(parent)
    , m_accent(accent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar: "返回", the title centred, and a box as wide as the back
    // button on the right so that the title stays in the middle.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(PaymentStyle::kPaneBarPadH, PaymentStyle::kPaneBarPadV,
                            PaymentStyle::kPaneBarPadH, PaymentStyle::kPaneBarPadV);
    // The back button's fixed width matches the spacing added after the second stretch. With equal
    // stretches on both sides, 52 px on the left and 52 px on the right keep the title at the
    // bar's true centre.
    m_back = plainTextButton(QStringLiteral("返回"), PaymentStyle::kPaneBackSize, this);
    m_back->setIcon(
        QIcon(SymbolIcon::pixmap(QStringLiteral("chevron.left"), PaymentStyle::kPaneBackSymbolSize,
                                 Theme::textSecondary(), devicePixelRatioF())));
    m_back->setIconSize(
        QSize(PaymentStyle::kPaneBackSymbolSize, PaymentStyle::kPaneBackSymbolSize));
    m_back->setFixedWidth(PaymentStyle::kPaneBalanceWidth);
    bar->addWidget(m_back);
    bar->addStretch(1);
    bar->addWidget(makePlainLabel(QStringLiteral("等待手机确认"), PaymentStyle::kPaneTitleSize,
                                  FontSizeUnit::pixel, QFont::DemiBold, Theme::text(), this));
    bar->addStretch(1);
    bar->addSpacing(PaymentStyle::kPaneBalanceWidth);
    column->addLayout(bar);

    // The equal stretches above and below, together with stretch factor 1 when this block joins
    // the column, give the block all the spare height and hold its contents in the vertical
    // middle.
    auto* centre = new QVBoxLayout;
    centre->setContentsMargins(PaymentStyle::kPanePadding, PaymentStyle::kPanePadding,
                               PaymentStyle::kPanePadding, PaymentStyle::kPanePadding);
    centre->setSpacing(PaymentStyle::kPaneSpacing);
    centre->addStretch(1);
    centre->addSpacing(PaymentStyle::kPaneTopSpace);
    // The spinner is part of the pane's layout and is shown whenever the pane is shown; no code
    // here hides it.
    m_spinner = new BusySpinner(PaymentStyle::kPaneSpinnerSize, Theme::textSecondary(), this);
    centre->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_kind = centred(makePlainLabel(QString(), PaymentStyle::kPaneKindSize, FontSizeUnit::pixel,
                                    QFont::Normal, Theme::textSecondary(), this));
    centre->addWidget(m_kind);
    m_amount = centred(makePlainLabel(QString(), PaymentStyle::kPaneAmountSize, FontSizeUnit::pixel,
                                      QFont::DemiBold, Theme::text(), this));
    centre->addWidget(m_amount);
    m_target = centred(makePlainLabel(QString(), PaymentStyle::kPaneTargetSize, FontSizeUnit::pixel,
                                      QFont::Normal, Theme::textSecondary(), this));
    centre->addWidget(m_target);
    m_remark = centred(makePlainLabel(QString(), PaymentStyle::kPaneRemarkSize, FontSizeUnit::pixel,
                                      QFont::Normal, Theme::textTertiary(), this));
    centre->addWidget(m_remark);
    centre->addSpacing(PaymentStyle::kPaneStatusExtraTop);
    m_status = centred(makePlainLabel(QString(), PaymentStyle::kPaneStatusSize, FontSizeUnit::pixel,
                                      QFont::Medium, Theme::text(), this));
    centre->addWidget(m_status);
    // The hint is fixed text that is never stored or changed, so it needs no member.
    centre->addWidget(centred(makePlainLabel(
        QStringLiteral("打开已登录的手机 App，按提示输入支付密码"), PaymentStyle::kPaneHintSize,
        FontSizeUnit::pixel, QFont::Normal, Theme::textTertiary(), this)));
    // Error text uses the accent colour and stays hidden until setState receives an error.
    m_error = centred(makePlainLabel(QString(), PaymentStyle::kPaneErrorSize, FontSizeUnit::pixel,
                                     QFont::Normal, m_accent, this));
    m_error->hide();
    centre->addWidget(m_error);
    centre->addStretch(1);
    column->addLayout(centre, 1);

    // Only a pane built with cancel gets this button, along with the space below it; otherwise the
    // column ends with the centre block.
    if (withCancel) {
        m_cancel = plainTextButton(QStringLiteral("取消支付"), PaymentStyle::kPaneCancelSize, this);
        column->addWidget(m_cancel, 0, Qt::AlignHCenter);
        column->addSpacing(PaymentStyle::kPaneCancelBottom);
        // Both clicks are passed on only as signals, and the pane changes nothing itself. The
        // sheet that owns the flow decides what back and cancel do.
        connect(m_cancel, &QPushButton::clicked, this, &PayLocalConfirmPane::cancelRequested);
    }
    connect(m_back, &QPushButton::clicked, this, &PayLocalConfirmPane::backRequested);
}

// Each call replaces every line, so the pane shows exactly the latest state. For example,
// amountYuan "12.50" becomes "¥12.50". An empty remark hides its line so that no blank gap is left
// in the column.
void PayLocalConfirmPane::setState(const PayLocalConfirm::Session& session, bool busy,
                                   const std::optional<QString>& errorText,
                                   const QString& statusText) {
    m_kind->setText(session.kindTitle);
    m_amount->setText(QStringLiteral("¥") + session.amountYuan);
    m_target->setText(session.targetText);
    m_remark->setText(session.remark);
    m_remark->setVisible(!session.remark.isEmpty());
    m_status->setText(statusText);
    // The server's failure text may be long: a few lines of it.
    m_error->setText(errorText ? clippedLines(*errorText, PaymentStyle::kPaneErrorMaxLines)
                               : QString());
    m_error->setVisible(errorText.has_value());
    // While busy, both back and cancel are disabled, so neither can be pressed while a request is
    // in flight. With no cancel button only back changes.
    m_back->setEnabled(!busy);
    if (m_cancel) m_cancel->setEnabled(!busy);
}

QString PayLocalConfirmPane::kindText() const {
    return m_kind->text();
}
QString PayLocalConfirmPane::amountText() const {
    return m_amount->text();
}
QString PayLocalConfirmPane::targetText() const {
    return m_target->text();
}
QString PayLocalConfirmPane::remarkText() const {
    // A hidden remark reads as empty whatever text the label still holds.
    return m_remark->isHidden() ? QString() : m_remark->text();
}
QString PayLocalConfirmPane::statusText() const {
    return m_status->text();
}
QString PayLocalConfirmPane::errorText() const {
    // Likewise, a hidden error line reads as empty.
    return m_error->isHidden() ? QString() : m_error->text();
}

// Runs on every flow change. The form's error line is updated first, on both faces, and only then
// is the face chosen. The pane face needs the confirm step and a session (showsPane); otherwise
// the form is shown with its inputs as they were.
void PayLocalConfirmPane::showFlow(const PayConfirmFlow& flow, QLabel* formError,
                                   QStackedLayout* faces, QWidget* form) {
    const std::optional<QString>& error = flow.localError();
    formError->setText(error ? clippedLines(*error, PaymentStyle::kPaneErrorMaxLines) : QString());
    formError->setVisible(error.has_value());
    if (!flow.showsPane()) {
        faces->setCurrentWidget(form);
        return;
    }
    // showsPane held, so confirmSession has a value here. The same local error appears on the pane
    // as well as under the hidden form, and the flow's sending state becomes the pane's busy flag.
    setState(*flow.confirmSession(), flow.sending(), flow.localError(), flow.waitStatus());
    faces->setCurrentWidget(this);
}

} // namespace kivo
