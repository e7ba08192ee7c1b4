#pragma once

// A grid of equal painted cards in as many columns as fit (each at least a
// minimum width, no maximum), whose layout is arithmetic: showing, painting
// and appending cost what the screen shows, whatever the list holds.

#include <QListView>

namespace kivo {

class CardGridView : public QListView {
    Q_OBJECT
public:
    CardGridView(int minColumn, int columnSpacing, int rowSpacing, int padding,
                 QWidget* parent = nullptr);

    // The height of every card.
    void setCardHeight(int height);
    int columns() const;
    QSize cardSize() const;
    // The rows whose cards the viewport shows now, at least in part, as
    // [first, last]; first > last when it shows none.
    std::pair<int, int> visibleRows() const;

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    void updateGeometries() override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return {}; }
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int rowCount() const;
    int contentHeight() const;
    QRect cellRect(int row) const; // in content coordinates

    int m_minColumn;
    int m_columnSpacing;
    int m_rowSpacing;
    int m_padding;
    int m_cardHeight = 100;
};

} // namespace kivo
