/*
 * Shows message banners in a single frameless, always-on-top tool window that does not take focus.
 * present() reuses the visible panel or makes a new one at the primary screen's top right. It then
 * sets the panel's identifier and text and restarts a single-shot timer. The timer's timeout, a
 * click, and a present() that finds no visible panel all go through dismiss(), which hides the
 * panel and schedules its deletion. The panel is held through a QPointer, so m_panel reads null
 * once the panel is deleted.
 */
#include "views/common/rounded_desktop_banner.h"

#include "services/notifications/desktop_notify.h"
#include "util/text_limit.h"
#include "views/common/plain_label.h"
#include "views/common/rounded_desktop_banner_style.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWidget>

#include <functional>

namespace kivo {

namespace Style = RoundedDesktopBannerStyle;

namespace {

// The application icon clipped to a rounded square; null without an icon.
QPixmap roundedAppIcon() {
    const QIcon icon = QGuiApplication::windowIcon();
    if (icon.isNull()) return {};
    // The icon is rounded at 80 pixels with radius 20, twice the 40-pixel rect and radius 10 it is
    // painted at, so the corners keep their shape once scaled down.
    const int side = Style::kIconSourceSide;
    QPixmap rounded(side, side);
    // A transparent fill comes first, so the corners outside the clip stay see-through.
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), Style::kIconSourceRadius,
                        Style::kIconSourceRadius);
    painter.setClipPath(clip);
    painter.drawPixmap(0, 0, icon.pixmap(side, side));
    return rounded;
}

// The card: painted background and icon, two plain-text labels. One card
// shows message after message while it stays on screen.
class BannerPanel : public QWidget {
public:
    explicit BannerPanel(std::function<void()> onClick)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus)
        , m_icon(roundedAppIcon())
        , m_onClick(std::move(onClick)) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        // A translucent background lets the card's rounded corners and its 0.92 alpha show what
        // lies beneath the window.
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedSize(Style::kPanelSize);
        setCursor(Qt::PointingHandCursor);

        m_title =
            makeLabel(Style::kTitleRect, Style::kTitleFontPx, QFont::DemiBold, Style::kTitleColor);
        m_title->setObjectName(QStringLiteral("bannerTitle"));
        m_body = makeLabel(Style::kBodyRect, Style::kBodyFontPx, QFont::Normal, Style::kBodyColor);
        m_body->setObjectName(QStringLiteral("bannerBody"));
    }

    void setMessage(const QString& title, const QString& body) {
        setAccessibleName(title);
        setLabelText(m_title, title);
        setLabelText(m_body, body);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), Style::kCardRadius, Style::kCardRadius);
        painter.fillPath(card, Style::kCardColor);
        if (!m_icon.isNull()) {
            QPainterPath iconClip;
            iconClip.addRoundedRect(QRectF(Style::kIconRect), Style::kIconRadius,
                                    Style::kIconRadius);
            painter.setClipPath(iconClip);
            painter.drawPixmap(Style::kIconRect, m_icon);
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press that is released outside the card does not count as a click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    QLabel* makeLabel(const QRect& frame, int pixelSize, QFont::Weight weight,
                      const QColor& colour) {
        QLabel* label =
            makePlainLabel(QString(), pixelSize, FontSizeUnit::pixel, weight, colour, this);
        label->setGeometry(frame);
        // The labels let mouse events through, so a click on the text reaches the card's
        // mouseReleaseEvent.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    }

    // One line, cut at the end.
    static void setLabelText(QLabel* label, const QString& text) {
        // Line breaks become spaces, and the text is then elided to the label's fixed 282-pixel
        // width from its rect; the accessible name keeps the full text.
        QString oneLine = textBeginning(text);
        oneLine.replace(u'\n', u' ');
        label->setText(
            QFontMetrics(label->font()).elidedText(oneLine, Qt::ElideRight, label->width()));
        label->setAccessibleName(text);
    }

    QPixmap m_icon;
    std::function<void()> m_onClick;
    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
};

} // namespace

RoundedDesktopBanner::RoundedDesktopBanner(DesktopNotify& notify, QObject* parent)
    : QObject(parent)
    , m_notify(notify) {
    m_hideWork.setSingleShot(true);
    m_hideWork.setInterval(Style::kHideAfterMs);
    connect(&m_hideWork, &QTimer::timeout, this, &RoundedDesktopBanner::dismiss);
}

RoundedDesktopBanner::~RoundedDesktopBanner() {
    // The panel has no Qt parent, so it is deleted here; once Qt has deleted it, the QPointer is
    // null and this does nothing.
    delete m_panel;
}

QRect RoundedDesktopBanner::panelGeometry(const QRect& screen) {
    const QSize size = Style::kPanelSize;
    // right() is the last pixel column, so right() + 1 is the right edge. On a 1920×1080 area at
    // 0,0: x = 1920 − 360 − 16 = 1544, and y = 16.
    return {QPoint(screen.right() + 1 - size.width() - Style::kScreenInset,
                   screen.top() + Style::kScreenInset),
            size};
}

void RoundedDesktopBanner::present(const QString& title, const QString& body,
                                   std::optional<qint64> sessionId) {
    // A banner still on screen shows the newest message instead and starts
    // its time again; a burst of messages never opens a second window.
    auto* panel = static_cast<BannerPanel*>(m_panel.data());
    // A hidden or already deleted panel is dropped through dismiss(), which also stops the timer,
    // before a new one is made.
    if (!panel || !panel->isVisible()) {
        dismiss();
        panel = new BannerPanel([this] { clicked(); });
        // Without a primary screen, the panel is placed on the 800×600 fallback area.
        const QScreen* screen = QGuiApplication::primaryScreen();
        panel->setGeometry(
            panelGeometry(screen ? screen->availableGeometry() : Style::kFallbackScreen));
        m_panel = panel;
    }
    // The identifier is set on every message, so a click acts on the newest one shown.
    m_identifier = DesktopNotify::bannerIdentifier(sessionId);
    panel->setObjectName(m_identifier);
    panel->setMessage(title, body);
    if (!panel->isVisible()) {
        panel->show();
        panel->raise();
    }
    // start() on a running timer restarts it, so each message gets the full 4.2 s.
    m_hideWork.start();
}

void RoundedDesktopBanner::dismiss() {
    m_hideWork.stop();
    if (m_panel) {
        m_panel->hide();
        // deleteLater rather than delete, because dismiss() also runs from clicked(), inside the
        // panel's own mouseReleaseEvent.
        m_panel->deleteLater();
    }
    m_panel = nullptr;
    m_identifier.clear();
}

void RoundedDesktopBanner::clicked() {
    // A copy, so the call gets a value of its own, unaffected by any write to m_identifier while
    // the call runs.
    const QString identifier = m_identifier;
    m_notify.openFromBanner(identifier);
    dismiss();
}

} // namespace kivo
