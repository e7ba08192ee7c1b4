/*
 * Builds and drives the red packet's envelope screen: a painted backdrop and card, a stack of
 * loading, sealed, opened and status pages inside the card, a footer line, and a close button
 * under the card. refresh reads an OpenRedPacketFlow by const reference, picks the page for its
 * phase and fills that page's labels, so the view never changes the flow. The coin, the three
 * entry buttons and the close button only forward their clicks as openRequested, detailRequested
 * and closeRequested. Two opacity effects, one on the card and one on the opened page, stay
 * disabled except while their fade runs, and runFade switches the other one off whenever a fade
 * starts.
 */
#include "views/chat/sheets/red_packet_envelope_view.h"

#include "config/app_config.h"
#include "models/money/yuan_amount.h"
#include "views/chat/sheets/payment_style.h"
#include "views/chat/sheets/payment_widgets.h"
#include "views/common/avatar_view.h"
#include "views/common/busy_spinner.h"
#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kivo {

using Phase = OpenRedPacketFlow::Phase;

namespace {

// Replaces the style colour's alpha instead of scaling it, so gold(0.55) is the shared gold at 55%
// opacity whatever alpha the style colour carries.
QColor gold(qreal opacity) {
    QColor colour = PaymentStyle::gold();
    colour.setAlphaF(float(opacity));
    return colour;
}

// Every gold text label starts empty and is sized in pixels, centred horizontally and pinned to
// the top; callers fill in the text later.
QLabel* goldLabel(int size, QFont::Weight weight, qreal opacity, QWidget* parent) {
    QLabel* label =
        makePlainLabel(QString(), size, FontSizeUnit::pixel, weight, gold(opacity), parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// The text a label shows, cut to the lines the card leaves it.
void setLines(QLabel* label, const QString& text, int lines) {
    // The width is the card's width less the content inset on both sides, the same margins
    // buildCard gives the stacked content area, so the cut text fits the pages.
    const int width = OpenRedPacketStyle::kCardWidth - 2 * OpenRedPacketStyle::kContentInset;
    label->setText(elidedToLines(text, label->font(), width, lines));
}

} // namespace

// --- The coin --------------------------------------------------------------------------

RedPacketCoin::RedPacketCoin(QWidget* parent)
    : QAbstractButton(parent) {
    // The glyph is used as the button text, accessible name and tooltip, but paintEvent draws its
    // own copy and never paints the button text.
    setText(QStringLiteral("開"));
    setAccessibleName(QStringLiteral("開"));
    setToolTip(QStringLiteral("開"));
    setCursor(Qt::PointingHandCursor);
    // The extra 24 pixels leave room around the disc for the shadow, which is drawn 6 pixels lower
    // than the disc.
    setFixedSize(OpenRedPacketStyle::kCoinSize + 24, OpenRedPacketStyle::kCoinSize + 24);
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(OpenRedPacketStyle::kCoinSpinMs);
    // A loop count of -1 repeats the 0 to 360 sweep until setSpinning(false) stops it.
    m_spin->setLoopCount(-1);
    // Each animation step only stores the angle and schedules a repaint; paintEvent turns the disc
    // by m_angle.
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

// Matches the fixed size set in the constructor, so layouts ask for exactly what the coin takes.
QSize RedPacketCoin::sizeHint() const {
    return {OpenRedPacketStyle::kCoinSize + 24, OpenRedPacketStyle::kCoinSize + 24};
}

void RedPacketCoin::setSpinning(bool on) {
    // A call that repeats the current state does nothing, so a refresh asking for spinning again
    // does not restart the sweep from 0.
    if (on == spinning()) return;
    if (on) {
        m_spin->start();
        return;
    }
    // Stopping puts the angle back to 0 so the coin rests face-on rather than at the angle of the
    // last step.
    m_spin->stop();
    m_angle = 0;
    update();
}

bool RedPacketCoin::spinning() const {
    // Spinning is read from the animation's state, not kept in a separate flag, so the two cannot
    // disagree.
    return m_spin->state() == QAbstractAnimation::Running;
}

void RedPacketCoin::setPressedLook(bool on) {
    m_pressedLook = on;
    update();
}

void RedPacketCoin::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the widget's centre before the scale and the turn, so the pressed scale
    // and the flip both pivot on the coin's middle and the disc below is laid out around the
    // origin.
    painter.translate(rect().center());
    const qreal scale = m_pressedLook ? OpenRedPacketStyle::kCoinPressedScale : 1.0;
    painter.scale(scale, scale);
    // A turn about the vertical axis reads as a coin flipping.
    QTransform turn;
    turn.rotate(m_angle, Qt::YAxis);
    // Passing true combines the turn with the translate and scale already set instead of replacing
    // them.
    painter.setTransform(turn, true);
    const QRectF disc(-OpenRedPacketStyle::kCoinSize / 2.0, -OpenRedPacketStyle::kCoinSize / 2.0,
                      OpenRedPacketStyle::kCoinSize, OpenRedPacketStyle::kCoinSize);
    QColor shadow = OpenRedPacketStyle::coinMiddle();
    shadow.setAlphaF(0.55f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    // The shadow is the disc moved 6 pixels down and shrunk by 2 pixels on each side, drawn first
    // so the face covers all but its lower edge.
    painter.drawEllipse(disc.translated(0, 6).adjusted(2, 2, -2, -2));
    QLinearGradient fill(disc.topLeft(), disc.bottomRight());
    fill.setColorAt(0, OpenRedPacketStyle::coinLight());
    fill.setColorAt(0.5, OpenRedPacketStyle::coinMiddle());
    fill.setColorAt(1, OpenRedPacketStyle::coinDark());
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.35f), 1));
    // The half-pixel inset keeps the 1-pixel white ring inside the disc's edge rather than
    // straddling it.
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    QFont glyph = font();
    glyph.setPixelSize(OpenRedPacketStyle::kCoinGlyphSize);
    glyph.setBold(true);
    painter.setFont(glyph);
    painter.setPen(OpenRedPacketStyle::coinGlyph());
    // The glyph is drawn after the turn is set, so it flips along with the disc.
    painter.drawText(disc, Qt::AlignCenter, QStringLiteral("開"));
}

// --- The envelope ------------------------------------------------------------------------

namespace {

// The card itself: body, gloss and rim are painted; the children sit on it.
class EnvelopeCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Paints in three layers: the diagonal body gradient, a white gloss kGlossHeight tall at the
    // top, then a gold rim stroked along the same rounded path.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Insetting by a pixel leaves room around the path for the outer part of the rim stroke.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        QPainterPath shape;
        shape.addRoundedRect(box, OpenRedPacketStyle::kCardRadius, OpenRedPacketStyle::kCardRadius);
        QLinearGradient body(box.topLeft(), box.bottomRight());
        body.setColorAt(0, OpenRedPacketStyle::cardLight());
        body.setColorAt(0.5, OpenRedPacketStyle::cardMiddle());
        body.setColorAt(1, OpenRedPacketStyle::cardDark());
        painter.fillPath(shape, body);
        // The clip keeps the gloss inside the rounded corners; save and restore end it before the
        // rim, so the rim is not clipped.
        painter.save();
        painter.setClipPath(shape);
        QLinearGradient gloss(box.topLeft(),
                              QPointF(box.left(), box.top() + OpenRedPacketStyle::kGlossHeight));
        gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.18f));
        gloss.setColorAt(0.5, QColor::fromRgbF(1, 1, 1, 0.02f));
        gloss.setColorAt(1, Qt::transparent);
        painter.fillRect(
            QRectF(box.left(), box.top(), box.width(), OpenRedPacketStyle::kGlossHeight), gloss);
        painter.restore();
        QLinearGradient rim(box.topLeft(), box.bottomRight());
        // The rim's alpha varies along the diagonal: 0.55 at the top left, 0.15 in the middle and
        // 0.40 at the bottom right.
        rim.setColorAt(0, gold(0.55));
        rim.setColorAt(0.5, gold(0.15));
        rim.setColorAt(1, gold(0.40));
        painter.setPen(QPen(QBrush(rim), OpenRedPacketStyle::kRimWidth));
        painter.drawPath(shape);
    }
};

} // namespace

// Equal stretches above and below centre the card and the close button vertically as one group,
// kCardStackSpacing apart.
RedPacketEnvelopeView::RedPacketEnvelopeView(QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, OpenRedPacketStyle::kCardStackPadV, 0,
                               OpenRedPacketStyle::kCardStackPadV);
    column->setSpacing(OpenRedPacketStyle::kCardStackSpacing);
    column->addStretch(1);
    column->addWidget(buildCard(), 0, Qt::AlignHCenter);
    m_close = makeRoundSymbolButton(
        QStringLiteral("xmark"), QStringLiteral("关闭"), OpenRedPacketStyle::kCloseFrame,
        OpenRedPacketStyle::kCloseSymbolSize,
        QColor::fromRgbF(1, 1, 1, float(OpenRedPacketStyle::kCloseSymbolOpacity)),
        QColor::fromRgbF(1, 1, 1, float(OpenRedPacketStyle::kCloseFillOpacity)), this);
    column->addWidget(m_close, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_close, &QPushButton::clicked, this, &RedPacketEnvelopeView::closeRequested);
}

QWidget* RedPacketEnvelopeView::buildCard() {
    // The card's width is fixed, which the title elision in refresh and the width in setLines both
    // rely on.
    m_card = new EnvelopeCard(this);
    m_card->setFixedSize(OpenRedPacketStyle::kCardWidth, OpenRedPacketStyle::kCardHeight);
    // The card's and the amount's fades are on only while they run: a widget
    // inside another one's effect paints nothing while its own is on too.
    m_cardFade = new QGraphicsOpacityEffect(m_card);
    m_cardFade->setOpacity(1.0);
    m_cardFade->setEnabled(false);
    m_card->setGraphicsEffect(m_cardFade);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, OpenRedPacketStyle::kBadgeInsetTop, 0,
                               OpenRedPacketStyle::kFooterBottom);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(OpenRedPacketStyle::kBadgeInsetH, 0,
                               OpenRedPacketStyle::kBadgeInsetH, 0);
    header->addStretch(1);
    m_badge = goldLabel(OpenRedPacketStyle::kBadgeSize, QFont::Medium, 0.85, m_card);
    // The radius is half of the badge's font size plus its top and bottom padding, which rounds
    // the ends into a pill; a size of 12 with padding 3 gives a radius of 9.
    m_badge->setStyleSheet(
        QStringLiteral("background: rgba(0, 0, 0, 46); border-radius: %1px; padding: %2px %3px;")
            .arg((OpenRedPacketStyle::kBadgeSize + 2 * OpenRedPacketStyle::kBadgePadV) / 2)
            .arg(OpenRedPacketStyle::kBadgePadV)
            .arg(OpenRedPacketStyle::kBadgePadH));
    header->addWidget(m_badge);
    column->addLayout(header);

    column->addSpacing(OpenRedPacketStyle::kSenderAvatarTop);
    // The avatar starts with no URL until refresh sets one; a radius of half its size makes it
    // round.
    m_avatar = new AvatarView(QUrl(), OpenRedPacketStyle::kSenderAvatar,
                              OpenRedPacketStyle::kSenderAvatar / 2.0, QString(), m_card);
    m_avatar->setAccessibleName(QStringLiteral("发红包的人"));
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(OpenRedPacketStyle::kTitleTop);
    m_title = goldLabel(OpenRedPacketStyle::kTitleSize, QFont::Medium, 0.95, m_card);
    column->addWidget(m_title);
    column->addSpacing(OpenRedPacketStyle::kContentTop);

    // The pages are added as loading, sealed, opened and status; refresh picks them with
    // setCurrentWidget, so their order in the stack does not matter to it.
    m_content = new QStackedWidget(m_card);
    m_content->setContentsMargins(OpenRedPacketStyle::kContentInset, 0,
                                  OpenRedPacketStyle::kContentInset, 0);
    m_loading = new QWidget(m_content);
    auto* loading = new QVBoxLayout(m_loading);
    loading->setContentsMargins(0, OpenRedPacketStyle::kLoadingTop, 0, 0);
    loading->addWidget(
        new BusySpinner(OpenRedPacketStyle::kSpinnerSize, PaymentStyle::gold(), m_loading), 0,
        Qt::AlignHCenter);
    loading->addStretch(1);
    m_content->addWidget(m_loading);
    m_content->addWidget(buildSealed(m_content));
    m_content->addWidget(buildOpened(m_content));
    m_content->addWidget(buildStatus(m_content));
    // A stretch factor of 1 hands the content all the spare height, which keeps the footer at the
    // bottom of the card.
    column->addWidget(m_content, 1);
    column->addSpacing(8);
    m_footer = goldLabel(OpenRedPacketStyle::kFooterSize, QFont::Normal, 0.55, m_card);
    column->addWidget(m_footer);
    return m_card;
}

// All three entry buttons emit the same detailRequested, whichever page holds them.
QPushButton* RedPacketEnvelopeView::makeEntryButton(const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setAccessibleName(title);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    // Right-to-left only flips the icon's place; the title text itself is unchanged.
    button->setLayoutDirection(Qt::RightToLeft); // the chevron after the title
    button->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("chevron.right"),
                                             OpenRedPacketStyle::kEntryChevronSize, gold(0.92),
                                             devicePixelRatioF())));
    button->setIconSize(
        QSize(OpenRedPacketStyle::kEntryChevronSize, OpenRedPacketStyle::kEntryChevronSize));
    QFont font = button->font();
    font.setPixelSize(OpenRedPacketStyle::kEntrySize);
    font.setWeight(QFont::Medium);
    button->setFont(font);
    // The disabled colour is a dimmer gold, 0.5 against 0.92, shown while refresh disables the
    // entries during a detail load.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; "
                       "color: %1; } QPushButton:disabled { color: %2; }")
            .arg(gold(0.92).name(QColor::HexArgb), gold(0.5).name(QColor::HexArgb)));
    connect(button, &QPushButton::clicked, this, &RedPacketEnvelopeView::detailRequested);
    return button;
}

QWidget* RedPacketEnvelopeView::buildSealed(QWidget* parent) {
    // The sealed page holds the blessing, the box with the note and entry for the user's own
    // packet, and the coin; refresh shows the box or the coin depending on whether the packet is
    // the user's.
    m_sealed = new QWidget(parent);
    auto* column = new QVBoxLayout(m_sealed);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(OpenRedPacketStyle::kSealedSpacing);
    m_sealedBlessing =
        goldLabel(OpenRedPacketStyle::kSealedBlessingSize, QFont::DemiBold, 1.0, m_sealed);
    column->addWidget(m_sealedBlessing);
    m_ownBox = new QWidget(m_sealed);
    auto* own = new QVBoxLayout(m_ownBox);
    own->setContentsMargins(0, 0, 0, 0);
    QLabel* note = goldLabel(OpenRedPacketStyle::kOwnNoteSize, QFont::Normal, 0.70, m_ownBox);
    note->setText(QStringLiteral("你发的红包"));
    own->addWidget(note);
    m_ownEntry = makeEntryButton(QStringLiteral("查看领取详情"), m_ownBox);
    own->addWidget(m_ownEntry, 0, Qt::AlignHCenter);
    column->addWidget(m_ownBox);
    m_coin = new RedPacketCoin(m_sealed);
    column->addWidget(m_coin, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(m_coin, &QAbstractButton::clicked, this, &RedPacketEnvelopeView::openRequested);
    return m_sealed;
}

QWidget* RedPacketEnvelopeView::buildOpened(QWidget* parent) {
    m_opened = new QWidget(parent);
    auto* column = new QVBoxLayout(m_opened);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(OpenRedPacketStyle::kOpenedSpacing);
    m_openedBlessing =
        goldLabel(OpenRedPacketStyle::kOpenedBlessingSize, QFont::Medium, 0.88, m_opened);
    column->addWidget(m_openedBlessing);
    m_amountRow = new QWidget(m_opened);
    auto* row = new QHBoxLayout(m_amountRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addStretch(1);
    // The currency sign and the amount share a baseline so the smaller sign sits on the amount's
    // line.
    QLabel* yuan = goldLabel(OpenRedPacketStyle::kYuanSize, QFont::DemiBold, 1.0, m_amountRow);
    yuan->setText(QStringLiteral("¥"));
    row->addWidget(yuan, 0, Qt::AlignBaseline);
    m_amount = makePlainLabel(QString(), OpenRedPacketStyle::kAmountSize, FontSizeUnit::pixel,
                              QFont::Bold, Qt::white, m_amountRow);
    row->addWidget(m_amount, 0, Qt::AlignBaseline);
    row->addStretch(1);
    column->addWidget(m_amountRow);
    m_stored = goldLabel(OpenRedPacketStyle::kStoredSize, QFont::Normal, 0.75, m_opened);
    column->addWidget(m_stored);
    column->addSpacing(8);
    m_openedEntry = makeEntryButton(QStringLiteral("看看大家的手气"), m_opened);
    column->addWidget(m_openedEntry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The effect sits on the whole opened page, so playOpenedMotion fades in the blessing, amount,
    // note and entry together.
    m_amountFade = new QGraphicsOpacityEffect(m_opened);
    m_amountFade->setOpacity(1.0);
    m_amountFade->setEnabled(false);
    m_opened->setGraphicsEffect(m_amountFade);
    return m_opened;
}

// The status page serves the empty, expired and failed phases; refresh supplies the symbol and the
// message.
QWidget* RedPacketEnvelopeView::buildStatus(QWidget* parent) {
    m_status = new QWidget(parent);
    auto* column = new QVBoxLayout(m_status);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(OpenRedPacketStyle::kStatusSpacing);
    m_statusSymbol = new QLabel(m_status);
    m_statusSymbol->setAlignment(Qt::AlignCenter);
    column->addWidget(m_statusSymbol);
    m_statusText = goldLabel(OpenRedPacketStyle::kStatusTextSize, QFont::DemiBold, 1.0, m_status);
    column->addWidget(m_statusText);
    m_statusBlessing =
        goldLabel(OpenRedPacketStyle::kStatusBlessingSize, QFont::Normal, 0.65, m_status);
    column->addWidget(m_statusBlessing);
    m_statusEntry = makeEntryButton(QStringLiteral("查看领取详情"), m_status);
    column->addWidget(m_statusEntry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return m_status;
}

QString RedPacketEnvelopeView::badgeText(bool lucky) {
    return lucky ? QStringLiteral("拼手气红包") : QStringLiteral("普通红包");
}

// The sealed footer depends on whether the packet is the user's, opened and alreadyGot reuse the
// badge text, and any other phase, such as loading, detail, empty or failed, gets an empty string,
// which refresh hides.
QString RedPacketEnvelopeView::footerText(Phase phase, bool mine, bool lucky) {
    switch (phase) {
    case Phase::sealed:
        return mine ? QStringLiteral("可查看领取进度") : QStringLiteral("超过 24 小时未领取将退回");
    case Phase::opening:
        return QStringLiteral("正在拆开…");
    case Phase::opened:
    case Phase::alreadyGot:
        return badgeText(lucky);
    case Phase::expired:
        return QStringLiteral("超过 24 小时未领取已退回");
    default:
        return {};
    }
}

// The opening phase's footer is drawn a little stronger than all others.
qreal RedPacketEnvelopeView::footerOpacity(Phase phase) {
    return phase == Phase::opening ? 0.70 : 0.55;
}

// Sets the whole view from the flow on every call rather than applying changes: the badge, avatar
// and title for every phase, then the phase's page, then the coin's spin and the footer. busy,
// from flow.detailLoading(), disables the entry button on whichever page is shown.
void RedPacketEnvelopeView::refresh(const OpenRedPacketFlow& flow) {
    const Phase phase = flow.phase();
    const bool mine = flow.isMine();
    m_badge->setText(badgeText(flow.lucky()));
    // An avatar that cannot be resolved leaves an empty URL.
    m_avatar->setUrl(AppConfig::resolveResourceURL(flow.senderAvatar()).value_or(QUrl()));
    // The title is cut to a single line at the content width, whereas the blessings and status
    // text are cut to several lines through setLines.
    m_title->setText(
        QFontMetrics(m_title->font())
            .elidedText(flow.senderName() + QStringLiteral(" 的红包"), Qt::ElideRight,
                        OpenRedPacketStyle::kCardWidth - 2 * OpenRedPacketStyle::kContentInset));
    const QString blessing = flow.blessing();
    const bool busy = flow.detailLoading();
    switch (phase) {
    case Phase::loading:
    // Both the loading and detail phases show the spinner page.
    case Phase::detail:
        m_content->setCurrentWidget(m_loading);
        break;
    case Phase::sealed:
    case Phase::opening:
        setLines(m_sealedBlessing, blessing, 3);
        m_ownBox->setVisible(mine);
        m_ownEntry->setEnabled(!busy);
        // The user's own packet never shows the coin.
        m_coin->setVisible(!mine);
        // The coin is clickable only while sealed; while opening it stays visible but disabled and
        // drawn pressed.
        m_coin->setEnabled(phase == Phase::sealed);
        m_coin->setPressedLook(phase == Phase::opening);
        m_content->setCurrentWidget(m_sealed);
        break;
    case Phase::opened:
    case Phase::alreadyGot:
        setLines(m_openedBlessing, blessing, 2);
        m_amount->setText(YuanAmount::fenText(flow.amountFen()));
        // A packet already taken earlier gets the shorter note; one just opened gets the note that
        // it was claimed and stored.
        m_stored->setText(phase == Phase::alreadyGot ? QStringLiteral("已存入零钱")
                                                     : QStringLiteral("领取成功，已存入零钱"));
        m_openedEntry->setEnabled(!busy);
        m_content->setCurrentWidget(m_opened);
        break;
    case Phase::empty:
    case Phase::expired:
    case Phase::failed: {
        // Each status phase has its own symbol; any phase reaching this case that is neither empty
        // nor expired gets the failed one.
        const QString symbol = phase == Phase::empty ? QStringLiteral("tray.fill")
                               : phase == Phase::expired
                                   ? QStringLiteral("clock.badge.exclamationmark")
                                   : QStringLiteral("exclamationmark.triangle.fill");
        m_statusSymbol->setPixmap(SymbolIcon::pixmap(symbol, OpenRedPacketStyle::kStatusSymbolSize,
                                                     gold(0.85), devicePixelRatioF()));
        // Only the failed phase uses the flow's error text, falling back to a fixed message when
        // the flow has none.
        const QString message = phase == Phase::empty ? QStringLiteral("手慢了，红包派完了")
                                : phase == Phase::expired
                                    ? QStringLiteral("红包已过期")
                                    : flow.errorText().value_or(QStringLiteral("领取失败"));
        // An error from the server: plain text, a few lines of it.
        setLines(m_statusText, message, 3);
        setLines(m_statusBlessing, blessing, 2);
        m_statusEntry->setEnabled(!busy);
        m_content->setCurrentWidget(m_status);
        break;
    }
    }
    // Spinning is applied after the switch for every phase, and setSpinning ignores a repeat, so
    // the coin stops once the flow no longer asks for it and is not restarted while it does.
    m_coin->setSpinning(flow.openSpinning());
    const QString footer = footerText(phase, mine, flow.lucky());
    m_footer->setText(footer);
    // Hiding an empty footer also frees its place in the layout.
    m_footer->setVisible(!footer.isEmpty());
    QPalette palette = m_footer->palette();
    // The footer's colour goes through the palette so its gold opacity can follow the phase.
    palette.setColor(QPalette::WindowText, gold(footerOpacity(phase)));
    m_footer->setPalette(palette);
}

// The finished handler is bound with the effect as its context, so it is dropped if the effect
// goes away; when the fade runs to its end it puts the opacity back to 1 before disabling, so the
// next enable does not begin at a stale value.
void RedPacketEnvelopeView::runFade(QGraphicsOpacityEffect* effect, QPropertyAnimation* fade) {
    // Only one fade at a time: the other's effect goes off at once.
    for (QGraphicsOpacityEffect* other : {m_cardFade, m_amountFade}) {
        if (other == effect) continue;
        other->setOpacity(1.0);
        other->setEnabled(false);
    }
    effect->setEnabled(true);
    connect(fade, &QAbstractAnimation::finished, effect, [effect] {
        effect->setOpacity(1.0);
        effect->setEnabled(false);
    });
}

void RedPacketEnvelopeView::playOpenedMotion() {
    // The animation is handed to runFade before its values are set and before it starts, so the
    // finished handler is in place first.
    auto* fade = new QPropertyAnimation(m_amountFade, "opacity", this);
    runFade(m_amountFade, fade);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(OpenRedPacketStyle::kAmountAppearMs);
    // OutBack overshoots the end value before settling back; kSpringOvershoot sets how far.
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(OpenRedPacketStyle::kSpringOvershoot);
    fade->setEasingCurve(spring);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void RedPacketEnvelopeView::playAppear() {
    // The same fade as playOpenedMotion, but on the whole card and over kCardAppearMs.
    auto* fade = new QPropertyAnimation(m_cardFade, "opacity", this);
    runFade(m_cardFade, fade);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(OpenRedPacketStyle::kCardAppearMs);
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(OpenRedPacketStyle::kSpringOvershoot);
    fade->setEasingCurve(spring);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// The sealed page offers its entry only when the own-packet box is not hidden, and the loading
// page has none; isHidden reads the widget's own flag, so the answer holds even while the view
// itself is not on screen.
QPushButton* RedPacketEnvelopeView::visibleEntryButton() const {
    QWidget* shown = m_content->currentWidget();
    if (shown == m_sealed) return m_ownBox->isHidden() ? nullptr : m_ownEntry;
    if (shown == m_opened) return m_openedEntry;
    if (shown == m_status) return m_statusEntry;
    return nullptr;
}

QString RedPacketEnvelopeView::footerShown() const {
    // Uses isHidden for the same reason as visibleEntryButton, so a hidden footer reads as empty
    // even while the view is off screen.
    return m_footer->isHidden() ? QString() : m_footer->text();
}
QString RedPacketEnvelopeView::badgeShown() const {
    return m_badge->text();
}
QString RedPacketEnvelopeView::titleShown() const {
    return m_title->text();
}
QString RedPacketEnvelopeView::amountShown() const {
    // The amount and the status text read as empty unless their page is current, so text left over
    // from an earlier phase is not reported.
    return m_content->currentWidget() == m_opened ? m_amount->text() : QString();
}
QString RedPacketEnvelopeView::statusShown() const {
    return m_content->currentWidget() == m_status ? m_statusText->text() : QString();
}

void RedPacketEnvelopeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A vertical three-stop gradient fills the backdrop behind the card and close button.
    QLinearGradient backdrop(rect().topLeft(), rect().bottomLeft());
    backdrop.setColorAt(0, OpenRedPacketStyle::backdropTop());
    backdrop.setColorAt(0.5, OpenRedPacketStyle::backdropMiddle());
    backdrop.setColorAt(1, OpenRedPacketStyle::backdropBottom());
    painter.fillRect(rect(), backdrop);
    // A soft glow behind the card.
    const QPointF centre(rect().center().x(), rect().center().y() - OpenRedPacketStyle::kGlowRise);
    // The glow is centred kGlowRise above the middle, with a radius of half kGlowSize plus 60,
    // fading to transparent and laid over the whole backdrop.
    QRadialGradient glowFill(centre, OpenRedPacketStyle::kGlowSize / 2.0 + 60);
    glowFill.setColorAt(0, OpenRedPacketStyle::glow());
    glowFill.setColorAt(1, Qt::transparent);
    painter.fillRect(rect(), glowFill);
}

} // namespace kivo
