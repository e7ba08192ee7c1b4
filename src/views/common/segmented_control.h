#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

namespace kivo {

// A row of mutually exclusive segments (a mode or filter picker): a light
// track, the chosen segment on a white raised tile. Each segment is a
// checkable button of its own, so assistive technology sees every choice
// with its title, whether it is the chosen one, and a press that chooses it.
// Clicks and the arrow keys choose; the choice is reported once per change.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(const QStringList& titles, QWidget* parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    const QStringList& titles() const { return m_titles; }
    // The segment's rectangle in this widget, for clicks in tests.
    QRect segmentRect(int index) const;
    // The segment's button.
    QAbstractButton* segment(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeSegments();

    QStringList m_titles;
    QList<QAbstractButton*> m_segments;
    int m_current = 0;
};

} // namespace kivo
