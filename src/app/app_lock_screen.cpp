/*
 * AppLockScreen builds a dark, vertically centred column: lock symbol, title, status line, a
 * hidden spinner with its own gap, the unlock button and a hint. setUnlockRequestPending switches
 * the status text, the spinner and the button label between the locked and waiting states.
 * setUnlockRequestBusy only enables or disables the button. A click re-emits as unlockRequested,
 * and statusText and spinnerShown read the state back.
 */
#include "app/app_lock_screen.h"

#include "app/app_style.h"
#include "views/common/busy_spinner.h"
#include "views/common/symbol_icon.h"
#include "views/common/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

using namespace AppStyle;

namespace {
QColor whiteAt(qreal opacity) {
    // Opaque white scaled to an alpha, so whiteAt(0.55) is white at 55% opacity.
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QLabel* makeText(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour,
                 QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text, so a string is never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    // HexArgb keeps the alpha in the style sheet; the default name() would drop it.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    return label;
}
} // namespace

AppLockScreen::AppLockScreen(QWidget* parent)
    : QWidget(parent) {
    // Auto-fill with the Window role makes the widget paint its dark background instead of showing
    // what lies beneath.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, lockBackground());
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // This stretch is matched by the one at the end, which centres the column vertically.
    layout->addStretch(1);
    const auto addGap = [layout] { layout->addSpacing(kLockSpacing); };

    auto* symbol = new QLabel(this);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("lock.fill"), kLockSymbolSize,
                                         whiteAt(kLockSymbolOpacity), devicePixelRatioF()));
    layout->addWidget(symbol);
    addGap();
    QLabel* title = makeText(kTitle, kLockTitleSize, QFont::DemiBold, Qt::white, this);
    layout->addWidget(title);
    addGap();
    m_status =
        makeText(kStatusLocked, kLockStatusSize, QFont::Normal, whiteAt(kLockStatusOpacity), this);
    layout->addWidget(m_status);

    // The spinner and the gap before it come and go together.
    m_spinnerGap = new QWidget(this);
    // One fixed height, 20 + 4 = 24 px, so hiding this widget removes the spinner's whole gap.
    m_spinnerGap->setFixedHeight(kLockSpacing + kLockSpinnerTop);
    layout->addWidget(m_spinnerGap);
    m_spinner = new BusySpinner(kLockSpinnerSize, whiteAt(kLockSpinnerOpacity), this);
    layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_spinnerGap->hide();
    m_spinner->hide();

    layout->addSpacing(kLockSpacing + kLockButtonTop);
    m_button = new QPushButton(kButtonUnlock, this);
    m_button->setAccessibleName(kButtonUnlock);
    m_button->setCursor(Qt::PointingHandCursor);
    // The minimum width adds both side paddings: 160 + 2 × 14 = 188 px.
    m_button->setMinimumWidth(kLockButtonMinWidth + 2 * kLockButtonPadH);
    QFont font = m_button->font();
    font.setPixelSize(kLockButtonTextSize);
    font.setWeight(QFont::DemiBold);
    m_button->setFont(font);
    // Each arg call fills the lowest remaining placeholders: the colours fill %1 and %2, then %3,
    // %4 and %5 take the radius and paddings, and the two translucent whites fill %6 and %7.
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                       " border-radius: %3px; padding: %4px %5px; }"
                       "QPushButton:pressed { background: %2; }"
                       "QPushButton:disabled { background: %6; color: %7; }")
            .arg(Theme::primary().name(), Theme::primaryDark().name())
            .arg(kLockButtonRadius)
            .arg(kLockButtonPadV)
            .arg(kLockButtonPadH)
            .arg(whiteAt(0.12).name(QColor::HexArgb), whiteAt(0.45).name(QColor::HexArgb)));
    // The click is forwarded signal to signal. The screen itself does not act on it.
    connect(m_button, &QPushButton::clicked, this, &AppLockScreen::unlockRequested);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    addGap();
    layout->addWidget(
        makeText(kHint, kLockHintSize, QFont::Normal, whiteAt(kLockHintOpacity), this));
    layout->addStretch(1);
}

// true shows the waiting text, the spinner and the "again" label; false restores the locked state.
// The accessible name always tracks the label.
void AppLockScreen::setUnlockRequestPending(bool pending) {
    m_status->setText(pending ? kStatusWaiting : kStatusLocked);
    m_spinnerGap->setVisible(pending);
    m_spinner->setVisible(pending);
    const QString label = pending ? kButtonAgain : kButtonUnlock;
    m_button->setText(label);
    m_button->setAccessibleName(label);
}

void AppLockScreen::setUnlockRequestBusy(bool busy) {
    // Independent of the pending state: only the button's enabled flag changes.
    m_button->setEnabled(!busy);
}

QString AppLockScreen::statusText() const {
    return m_status->text();
}

bool AppLockScreen::spinnerShown() const {
    // isHidden reports the spinner's own flag, so the answer holds even while the lock screen
    // itself is not shown.
    return !m_spinner->isHidden();
}

} // namespace kivo
