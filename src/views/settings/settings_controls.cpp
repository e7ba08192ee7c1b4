/*
 * Painted building blocks used by the settings panes: labels with a fixed colour, a titled section
 * whose rows sit on a rounded card, dividers, an on/off switch and its toggle row, buttons, and
 * navigation, info and text-field rows. There is also a "NEW" badge. Colours come from Theme and
 * sizes from SettingsStyle, so every control follows the same dark settings look. SettingsSection
 * reparents the rows added to it onto its card and can later remove them all. Most controls paint
 * themselves in paintEvent; the rest use style sheets built from Theme colours.
 */
#include "views/settings/settings_controls.h"

#include "views/common/plain_label.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/settings/settings_style.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kivo {

using namespace SettingsStyle;

namespace {

// The card behind a section's rows.
class SectionCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the whole widget with a rounded rectangle of kCardRadius and no outline. The rows on
    // top draw no background of their own.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::settingsCard());
        painter.drawRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    }
};

} // namespace

QLabel* settingsLabel(const QString& text, int pixelSize, bool secondary, QWidget* parent,
                      bool medium) {
    // Secondary labels use the settings' secondary colour; all others use its text colour.
    const QColor& colour = secondary ? Theme::settingsSecondary() : Theme::settingsText();
    QLabel* label = makePlainLabel(text, pixelSize, FontSizeUnit::pixel,
                                   medium ? QFont::Medium : QFont::Normal, colour, parent);
    // The application's style sheet would otherwise give labels inside
    // buttons the light look's text colour.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    return label;
}

// The first arg() fills %1 and %2 with the text and button colours. The later calls fill the
// radius (%3) and the font size (%4).
void styleSettingsPicker(QComboBox* picker) {
    picker->setStyleSheet(
        QStringLiteral("QComboBox { color: %1; background: %2; border: none;"
                       " border-radius: %3px; padding: 3px 8px; font-size: %4px; }")
            .arg(Theme::settingsText().name(QColor::HexArgb),
                 Theme::settingsButton().name(QColor::HexArgb))
            .arg(int(kButtonRadius))
            .arg(kRowValueSize));
}

// Paints a flat area in one colour, filling its whole rectangle.
SettingsFill::SettingsFill(const QColor& colour, QWidget* parent)
    : QWidget(parent)
    , m_colour(colour) {
}

void SettingsFill::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), m_colour);
}

// --- Section and divider ------------------------------------------------------------------

SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The title label and the card are spaced by kSectionSpacing. The rows inside the card have no
    // spacing, so dividers touch the rows.
    layout->setSpacing(kSectionSpacing);
    m_title = settingsLabel(title, kSectionTitleSize, true, this);
    m_title->setContentsMargins(kSectionTitleIndent, 0, 0, 0);
    layout->addWidget(m_title);
    m_card = new SectionCard(this);
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    layout->addWidget(m_card);
}

QString SettingsSection::title() const {
    return m_title->text();
}

void SettingsSection::addRow(QWidget* row) {
    // Rows are reparented onto the card so it paints behind them, whatever parent they were made
    // with.
    row->setParent(m_card);
    m_rows->addWidget(row);
}

void SettingsSection::addDivider() {
    addRow(new SettingsRowDivider);
}

void SettingsSection::clearRows() {
    // Later: a row's own button may be what asked for the clearing.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        // The layout item is freed in every case. An item without a widget is only freed.
        delete item;
    }
}

SettingsRowDivider::SettingsRowDivider(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(1);
}

void SettingsRowDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The line starts kDividerIndent pixels in from the left and runs to the right edge.
    painter.fillRect(QRect(kDividerIndent, 0, width() - kDividerIndent, 1),
                     Theme::settingsDivider());
}

// --- Switch and toggle row ------------------------------------------------------------------

SettingsSwitch::SettingsSwitch(const QString& accessibleName, QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
}

QSize SettingsSwitch::sizeHint() const {
    return {kSwitchWidth, kSwitchHeight};
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is inset half a pixel and its radius is half its height, so both ends are
    // semicircles.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? Theme::primary() : Theme::settingsButton();
    // A disabled switch is drawn at half opacity in either state.
    if (!isEnabled()) fill.setAlphaF(0.5f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    // The knob is 2 px inside the track on each side. Example: a track 19 px high gives a 15 px
    // knob, at left + 2 when off or right - 17 when on.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

DarkToggleRow::DarkToggleRow(const QString& title, bool on, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadH, kToggleRowPadV, kRowPadH, kToggleRowPadV);
    row->addWidget(settingsLabel(title, kRowTitleSize, false, this));
    row->addStretch(1);
    m_switch = new SettingsSwitch(title, this);
    // The starting value is set before the clicked connection exists, so it emits no changed().
    m_switch->setChecked(on);
    row->addWidget(m_switch);
    // clicked comes only from the user (or click()), after the value changed.
    connect(m_switch, &QAbstractButton::clicked, this,
            [this](bool checked) { Q_EMIT changed(checked); });
}

bool DarkToggleRow::isOn() const {
    return m_switch->isChecked();
}

// Signals from the switch are blocked, so showing a stored value never emits changed(). The
// explicit update() repaints the knob.
void DarkToggleRow::setOn(bool on) {
    const QSignalBlocker quiet(m_switch);
    m_switch->setChecked(on);
    m_switch->update();
}

// --- Buttons and rows ------------------------------------------------------------------------

DarkButton::DarkButton(const QString& title, bool compact, QWidget* parent)
    : QPushButton(title, parent) {
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    // No auto-default: pressing Enter in a dialog doesn't trigger this button.
    setAutoDefault(false);
    const int size = compact ? kCompactTextSize : kButtonTextSize;
    const int padH = compact ? kCompactPadH : kButtonPadH;
    const int padV = compact ? kCompactPadV : kButtonPadV;
    // Placeholders: %1/%2 are text and background, %3 the radius, %4/%5 the vertical and
    // horizontal padding, and %6 the font size. %7 colours the disabled text and %8 is the pressed
    // background, 30% lighter.
    setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                                 " border-radius: %3px; padding: %4px %5px; font-size: %6px; }"
                                 "QPushButton:disabled { color: %7; }"
                                 "QPushButton:pressed { background: %8; }")
                      .arg(Theme::settingsText().name(QColor::HexArgb),
                           Theme::settingsButton().name(QColor::HexArgb))
                      .arg(int(kButtonRadius))
                      .arg(padV)
                      .arg(padH)
                      .arg(size)
                      .arg(Theme::settingsSecondary().name(QColor::HexArgb),
                           Theme::settingsButton().lighter(130).name(QColor::HexArgb)));
}

void DarkButton::setTitle(const QString& title) {
    setText(title);
    setAccessibleName(title);
}

DarkNavRow::DarkNavRow(const QString& title, const QString& value, QWidget* parent)
    : QAbstractButton(parent)
    , m_value(value) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DarkNavRow::sizeHint() const {
    const QFontMetrics metrics(pixelFont(font(), kRowTitleSize));
    // Width is the title plus row padding, with 40 px more for the value and chevron. Height is
    // the font height plus kNavRowPadV on each side.
    return {2 * kRowPadH + metrics.horizontalAdvance(text()) + 40,
            metrics.height() + 2 * kNavRowPadV};
}

void DarkNavRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // While pressed, the whole row is tinted with the divider colour.
    if (isDown()) painter.fillRect(rect(), Theme::settingsDivider());
    const QRect inner = rect().adjusted(kRowPadH, 0, -kRowPadH, 0);
    const qreal ratio = devicePixelRatioF();
    const QPixmap chevron = SymbolIcon::pixmap(QStringLiteral("chevron.right"), kChevronSize,
                                               Theme::settingsSecondary(), ratio);
    int right = inner.right();
    // The chevron is drawn only if its pixmap could be made. The value's right edge is then moved
    // left by the chevron and an 8 px gap. Example: inner right 299 with a 12 px chevron puts the
    // value's edge at 279.
    if (!chevron.isNull()) {
        right -= kChevronSize;
        painter.drawPixmap(QPoint(right + 1, inner.center().y() - kChevronSize / 2), chevron);
        right -= 8;
    }
    painter.setFont(pixelFont(font(), kRowTitleSize));
    painter.setPen(Theme::settingsText());
    painter.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, text());
    if (!m_value.isEmpty()) {
        painter.setFont(pixelFont(font(), kRowValueSize));
        painter.setPen(Theme::settingsSecondary());
        // The value is right-aligned and ends before the chevron. It is elided to half the width
        // of this area.
        const QRect valueRect(inner.left(), inner.top(), right - inner.left(), inner.height());
        painter.drawText(
            valueRect, Qt::AlignVCenter | Qt::AlignRight,
            painter.fontMetrics().elidedText(m_value, Qt::ElideRight, valueRect.width() / 2));
    }
}

DarkInfoRow::DarkInfoRow(const QString& title, const QString& value, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadH, kNavRowPadV, kRowPadH, kNavRowPadV);
    row->addWidget(settingsLabel(title, kRowTitleSize, false, this));
    row->addStretch(1);
    m_value = settingsLabel(value, kRowValueSize, true, this);
    // The value label takes the row title as its accessible name, so it is announced by what it
    // shows.
    m_value->setAccessibleName(title);
    row->addWidget(m_value);
}

QString DarkInfoRow::value() const {
    return m_value->text();
}

void DarkInfoRow::setValue(const QString& value) {
    m_value->setText(value);
}

DarkFieldRow::DarkFieldRow(const QString& title, bool secure, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadH, kToggleRowPadV, kRowPadH, kToggleRowPadV);
    row->setSpacing(kFieldRowSpacing);
    QLabel* name = settingsLabel(title, kRowTitleSize, true, this);
    // A fixed title width keeps the fields of stacked rows aligned.
    name->setFixedWidth(kFieldTitleWidth);
    row->addWidget(name);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setAccessibleName(title);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent;"
                                          " border: none; font-size: %2px; }")
                               .arg(Theme::settingsText().name(QColor::HexArgb))
                               .arg(kRowTitleSize));
    // As the label's buddy, the field takes focus when the label's mnemonic is used.
    name->setBuddy(m_field);
    row->addWidget(m_field, 1);
    setSecure(secure);
}

QString DarkFieldRow::text() const {
    return m_field->text();
}

void DarkFieldRow::setText(const QString& text) {
    m_field->setText(text);
}

void DarkFieldRow::setSecure(bool secure) {
    m_field->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
    // A masked field offers nothing to copy or to remember.
    m_field->setAttribute(Qt::WA_InputMethodEnabled, !secure);
}

// --- Badge ---------------------------------------------------------------------------------

SettingsNewBadge::SettingsNewBadge(QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(QStringLiteral("NEW"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsNewBadge::sizeHint() const {
    // Width is the text "NEW" in the Black-weight badge font plus the leading and trailing
    // padding. Height is the font height plus kBadgePadV above and below.
    const QFontMetrics metrics(pixelFont(font(), kBadgeTextSize, QFont::Black));
    return {kBadgePadLeading + metrics.horizontalAdvance(QStringLiteral("NEW")) + kBadgePadTrailing,
            metrics.height() + 2 * kBadgePadV};
}

void SettingsNewBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath shape;
    // The left radius is capped at half the height, so the left end is at most a semicircle.
    // Example: a 16 px badge with a larger kBadgeLeftRadius gets l = 8. The right radius is used
    // as given.
    const qreal l = kBadgeLeftRadius < r.height() / 2 ? kBadgeLeftRadius : r.height() / 2;
    const qreal s = kBadgeRightRadius;
    shape.moveTo(r.left() + l, r.top());
    shape.lineTo(r.right() - s, r.top());
    // Each corner is a quadratic curve with its control point at the rectangle's corner.
    shape.quadTo(r.right(), r.top(), r.right(), r.top() + s);
    shape.lineTo(r.right(), r.bottom() - s);
    shape.quadTo(r.right(), r.bottom(), r.right() - s, r.bottom());
    shape.lineTo(r.left() + l, r.bottom());
    shape.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - l);
    shape.lineTo(r.left(), r.top() + l);
    shape.quadTo(r.left(), r.top(), r.left() + l, r.top());
    // The gradient runs diagonally from the top-left to the bottom-right corner.
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, badgeTop());
    gradient.setColorAt(1, badgeBottom());
    painter.fillPath(shape, gradient);
    painter.setFont(pixelFont(font(), kBadgeTextSize, QFont::Black));
    painter.setPen(Qt::white);
    // The text is centred inside the same padding that sizeHint() adds.
    painter.drawText(r.adjusted(kBadgePadLeading, 0, -kBadgePadTrailing, 0), Qt::AlignCenter,
                     QStringLiteral("NEW"));
}

} // namespace kivo
