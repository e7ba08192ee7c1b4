/*
 * Shows and records the key combination of one shortcut. ShortcutKeyCapsule only paints the text
 * and state that the row gives it. ShortcutChipRow keeps the combination and the recording state,
 * and while it records it filters key events for the whole application. A key that can be stored
 * is handed to take() on the next event loop turn. take() emits changed() and ends recording;
 * endRecording() removes the filter and clears the hotkey centre's recording flag.
 */
#include "views/settings/panes/shortcut_chip_row.h"

#include "services/shortcuts/key_code_table.h"
#include "services/shortcuts/shortcut_hotkey_center.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"
#include "views/settings/settings_controls.h"
#include "views/settings/settings_style.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace kivo {

using namespace SettingsStyle;

namespace {

// Sizes in pixels. A capsule is never narrower than kCapsuleMinWidth, and the clear button is a
// kClearSize square.
constexpr int kCapsuleMinWidth = 52;
constexpr int kCapsulePadH = 10;
constexpr int kCapsulePadV = 5;
constexpr int kCapsuleTextSize = 12;
constexpr int kClearSize = 18;

// Keys that only modify another key. While recording, such a press is let through and the row
// keeps waiting for a real key.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

ShortcutKeyCapsule::ShortcutKeyCapsule(QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ShortcutKeyCapsule::display(const QString& text, bool recording, bool empty) {
    setText(text);
    m_recording = recording;
    m_empty = empty;
    // The text width may have changed, so the layout is asked for a new size hint before the
    // repaint.
    updateGeometry();
    update();
}

// Width is the text advance plus padding on both sides, at least kCapsuleMinWidth. Example: text
// 30 px wide gives 30 + 2*10 = 50, so the width is raised to 52. Height is the font height plus
// 2*5.
QSize ShortcutKeyCapsule::sizeHint() const {
    QFont f = font();
    f.setPixelSize(kCapsuleTextSize);
    const QFontMetrics metrics(f);
    return {std::max(kCapsuleMinWidth, metrics.horizontalAdvance(text()) + 2 * kCapsulePadH),
            metrics.height() + 2 * kCapsulePadV};
}

void ShortcutKeyCapsule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half-pixel inset so a 1-px border falls on pixel centres and isn't clipped at the edges.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Theme::settingsButton());
    QColor border = Theme::primary();
    border.setAlphaF(0.7f);
    // Only a recording capsule gets an outline, drawn in the primary colour at 70% opacity.
    painter.setPen(m_recording ? QPen(border, 1) : Qt::NoPen);
    painter.drawRoundedRect(r, kButtonRadius, kButtonRadius);
    QFont f = font();
    f.setPixelSize(kCapsuleTextSize);
    // A set combination is drawn medium weight. The recording prompt and "无" stay normal weight,
    // in the primary and secondary colours.
    if (!m_recording && !m_empty) f.setWeight(QFont::Medium);
    painter.setFont(f);
    painter.setPen(m_recording ? Theme::primary()
                               : (m_empty ? Theme::settingsSecondary() : Theme::settingsText()));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// An unset combination gives an empty string. If the stored key code has no Qt key, the combo's
// own display symbols are joined with no separator. Otherwise Qt names the key and modifiers in
// the platform's native style.
QString ShortcutChipRow::desktopText(const KeyCombo& combo) {
    if (combo.isNone()) return {};
    const auto key = KeyCodeTable::qtKey(combo.keyCode);
    if (!key) return combo.displaySymbols().join(QString());
    const QKeySequence sequence(
        QKeyCombination(KeyCodeTable::qtModifiers(combo.carbonModifiers), *key));
    return sequence.toString(QKeySequence::NativeText);
}

ShortcutChipRow::ShortcutChipRow(const QString& title, const KeyCombo& combo,
                                 ShortcutHotkeyCenter& centre, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_combo(combo)
    , m_centre(centre) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadH, kToggleRowPadV, kRowPadH, kToggleRowPadV);
    row->addWidget(settingsLabel(title, kRowTitleSize, false, this));
    row->addStretch(1);
    m_capsule = new ShortcutKeyCapsule(this);
    row->addWidget(m_capsule);
    row->addSpacing(6);
    m_clear = new QToolButton(this);
    m_clear->setToolTip(QStringLiteral("清除快捷键"));
    m_clear->setAccessibleName(QStringLiteral("清除快捷键 ") + title);
    m_clear->setFixedSize(kClearSize, kClearSize);
    m_clear->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("xmark"), 9,
                                              Theme::settingsSecondary(), devicePixelRatioF())));
    m_clear->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none;"
                                          " border-radius: %2px; }")
                               .arg(Theme::settingsButton().name())
                               .arg(kClearSize / 2));
    m_clear->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_clear);
    connect(m_capsule, &QAbstractButton::clicked, this, &ShortcutChipRow::beginRecording);
    connect(m_clear, &QToolButton::clicked, this, &ShortcutChipRow::clear);
    // Fills the capsule and sets the clear button's visibility from the starting combination.
    refresh();
}

// Ending here removes the application-wide filter and clears the centre's flag if the row is
// destroyed mid-recording.
ShortcutChipRow::~ShortcutChipRow() {
    endRecording();
}

QString ShortcutChipRow::capsuleText() const {
    return m_capsule->text();
}

void ShortcutChipRow::setCombo(const KeyCombo& combo) {
    m_combo = combo;
    refresh();
}

// The capsule's empty flag follows the stored combination even while the recording prompt is
// shown. The clear button appears only for a set combination when not recording.
void ShortcutChipRow::refresh() {
    QString text;
    if (m_recording)
        text = QStringLiteral("按下快捷键…");
    else if (m_combo.isNone())
        text = QStringLiteral("无");
    else
        text = desktopText(m_combo);
    m_capsule->display(text, m_recording, m_combo.isNone());
    m_capsule->setAccessibleName(m_title + QStringLiteral(" ") + text);
    m_clear->setVisible(!m_combo.isNone() && !m_recording);
}

void ShortcutChipRow::beginRecording() {
    // A second click while already recording starts over. The earlier filter and flag are cleared
    // first, then set again.
    endRecording();
    m_recording = true;
    m_centre.setRecording(true);
    qApp->installEventFilter(this);
    refresh();
    // Emitted after the filter is installed, so a listener may end other rows' recordings.
    Q_EMIT recordingStarted();
}

void ShortcutChipRow::endRecording() {
    if (!m_recording) return;
    qApp->removeEventFilter(this);
    m_recording = false;
    // Only the row that set the centre's flag clears it.
    m_centre.setRecording(false);
    refresh();
}

void ShortcutChipRow::clear() {
    // A default KeyCombo is taken as none. It is reported through changed(), unlike setCombo().
    m_combo = KeyCombo{};
    refresh();
    Q_EMIT changed(m_combo);
}

void ShortcutChipRow::take(const KeyCombo& combo) {
    // A queued take() can arrive after recording ended, for example after a hide, Escape or
    // another row starting. Such a late combination is dropped.
    if (!m_recording) return;
    m_combo = combo;
    // Emitted before recording ends, so listeners still see isRecording() true.
    Q_EMIT changed(combo);
    endRecording();
}

bool ShortcutChipRow::eventFilter(QObject* watched, QEvent* event) {
    // When not recording, the row filters nothing; events go through the base class unchanged.
    if (!m_recording) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep application shortcuts from taking the key being recorded.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* press = static_cast<QKeyEvent*>(event);
    const int key = press->key();
    if (key == Qt::Key_Escape) {
        // Deferred to the event loop, so the filter is removed after this key press has been
        // dispatched, not from inside it.
        QTimer::singleShot(0, this, &ShortcutChipRow::endRecording);
        return true;
    }
    if (isModifierKey(key)) return false;
    const auto code = KeyCodeTable::keyCode(Qt::Key(key));
    // A key that a binding cannot hold is ignored; recording goes on.
    if (!code) return true;
    const auto combo =
        KeyCombo::fromKeyPress(*code, KeyCodeTable::modifierFlags(press->modifiers()));
    // A press that fromKeyPress rejects is passed on, and recording continues.
    if (!combo) return false;
    // The combination is copied into the lambda. The deferred take() then ends recording outside
    // this filter call.
    QTimer::singleShot(0, this, [this, value = *combo] { take(value); });
    return true;
}

void ShortcutChipRow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hiding the row, for example on switching panes, stops a recording so the application filter
    // doesn't stay active.
    endRecording();
}

} // namespace kivo
