#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

namespace kivo {

// A round call button: a white symbol on a filled circle. It shows no text,
// so `name` (what it does) is its tooltip and what a screen reader reads.
// Tab reaches it; Space, Return and Enter press it.
class CallCircleButton : public QAbstractButton {
    Q_OBJECT
public:
    CallCircleButton(const QString& symbol, const QColor& fill, const QString& name,
                     QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QColor fill() const { return m_fill; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_symbol;
    QColor m_fill;
};

} // namespace kivo
