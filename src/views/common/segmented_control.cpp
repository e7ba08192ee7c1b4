#include "views/common/segmented_control.h"

#include "views/common/common_style.h"
#include "views/common/theme.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kivo {

using namespace CommonStyle;

namespace {

// One segment: a checkable button that leaves its drawing to the control,
// which paints the track, the tile and every title in one pass.
class SegmentButton : public QAbstractButton {
public:
    SegmentButton(const QString& title, QWidget* parent)
        : QAbstractButton(parent) {
        setText(title);
        setCheckable(true);
        // One chosen at a time: shown to assistive technology as a group of
        // radio buttons, each of which a toggle chooses.
        setAutoExclusive(true);
        // The control takes the focus and the arrow keys for the row.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
};

} // namespace

SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent)
    : QWidget(parent)
    , m_titles(titles) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont font = this->font();
    font.setPixelSize(kSegmentTextSize);
    setFont(font);
    setAccessibleName(titles.join(QLatin1Char('/')));
    setCursor(Qt::PointingHandCursor);
    for (int i = 0; i < m_titles.size(); ++i) {
        auto* button = new SegmentButton(m_titles.at(i), this);
        button->setChecked(i == m_current);
        connect(button, &QAbstractButton::toggled, this, [this, i](bool checked) {
            if (checked) setCurrentIndex(i);
        });
        m_segments.append(button);
    }
    placeSegments();
}

void SegmentedControl::setCurrentIndex(int index) {
    if (index < 0 || index >= m_titles.size() || index == m_current) return;
    m_current = index;
    // Checking one segment unchecks the others.
    m_segments.at(index)->setChecked(true);
    update();
    Q_EMIT currentIndexChanged(index);
}

QAbstractButton* SegmentedControl::segment(int index) const {
    return index >= 0 && index < m_segments.size() ? m_segments.at(index) : nullptr;
}

QSize SegmentedControl::sizeHint() const {
    int width = 0;
    for (const QString& title : m_titles)
        width = std::max(width, fontMetrics().horizontalAdvance(title) + 2 * kSegmentPadH);
    return {width * int(m_titles.size()) + 2 * kSegmentInset, kSegmentHeight};
}

QRect SegmentedControl::segmentRect(int index) const {
    if (m_titles.isEmpty()) return {};
    const QRect inner =
        rect().adjusted(kSegmentInset, kSegmentInset, -kSegmentInset, -kSegmentInset);
    const int count = int(m_titles.size());
    const int left = inner.left() + inner.width() * index / count;
    const int right = inner.left() + inner.width() * (index + 1) / count;
    return QRect(left, inner.top(), right - left, inner.height());
}

void SegmentedControl::placeSegments() {
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments.at(i)->setGeometry(segmentRect(i));
}

void SegmentedControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSegments();
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), kSegmentRadius, kSegmentRadius);
    painter.fillPath(track, blackAt(kSegmentTrackOpacity));
    const QRectF chosen = segmentRect(m_current);
    if (!chosen.isEmpty()) {
        const qreal radius = kSegmentRadius - kSegmentInset;
        QPainterPath shadow;
        shadow.addRoundedRect(chosen.translated(0, 0.5), radius, radius);
        painter.fillPath(shadow, blackAt(kSegmentShadowOpacity));
        QPainterPath tile;
        tile.addRoundedRect(chosen, radius, radius);
        painter.fillPath(tile, Qt::white);
    }
    for (int i = 0; i < m_titles.size(); ++i) {
        painter.setPen(i == m_current ? Theme::text() : Theme::textSecondary());
        painter.drawText(segmentRect(i), Qt::AlignCenter | Qt::TextSingleLine, m_titles.at(i));
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    // Presses reach the segments' buttons; one that lands on the control
    // itself (on the inset, or sent to it directly) chooses by position.
    for (int i = 0; i < m_titles.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            setCurrentIndex(i);
            break;
        }
    }
    event->accept();
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) {
        setCurrentIndex(m_current - 1);
    } else if (event->key() == Qt::Key_Right) {
        setCurrentIndex(m_current + 1);
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace kivo
