#pragma once

#include <QWidget>

class QToolButton;

namespace kivo {

// The mini program's capsule over the screen's top right: more, minimise
// and close, 30 points high, drawn at the phone's scale.
class MiniCapsuleBar : public QWidget {
    Q_OBJECT
public:
    explicit MiniCapsuleBar(QWidget* parent = nullptr);

    void setScale(qreal scale);
    // The capsule's size at scale 1.
    static QSizeF naturalSize();

    QToolButton* moreButton() const { return m_more; }
    QToolButton* minimiseButton() const { return m_minimise; }
    QToolButton* closeButton() const { return m_close; }

Q_SIGNALS:
    void moreClicked();
    void minimiseClicked();
    void closeClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QToolButton* m_more = nullptr;
    QToolButton* m_minimise = nullptr;
    QToolButton* m_close = nullptr;
    qreal m_scale = 1;
};

} // namespace kivo
