#pragma once

#include <QPainter>
#include <QWidget>

#include <functional>

namespace kivo {

// A plain container whose background is painted by its owner: the chat
// tab's bars, separators and backgrounds change with the glass look, which a
// style sheet cannot paint.
class PaintedPanel : public QWidget {
public:
    using Painter = std::function<void(QPainter&, const QRect&)>;

    explicit PaintedPanel(Painter painter, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_painter(std::move(painter)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (m_painter) m_painter(painter, rect());
    }

private:
    Painter m_painter;
};

} // namespace kivo
