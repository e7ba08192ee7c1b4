#pragma once

// A list of painted rows of varying height that costs what the screen
// shows, not what the list holds: a row is measured only once it comes into
// view (until then it counts at the delegate's estimate), an appended row
// measures only itself, and painting walks only the rows on screen. Used for
// the conversation's bubbles, the comments and the article lists.

#include "views/common/row_positions.h"

#include <QListView>
#include <QStyledItemDelegate>

#include <vector>

namespace kivo {

// Paints rows for MpRowListView and measures them for a width.
class MpRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height of the row drawn `width` wide.
    virtual int rowHeight(const QModelIndex& index, int width) const = 0;
    // What a row not measured yet counts as.
    virtual int estimatedRowHeight() const { return 48; }
};

class MpRowListView : public QListView {
    Q_OBJECT
public:
    explicit MpRowListView(QWidget* parent = nullptr);

    void setRowDelegate(MpRowDelegate* delegate);
    MpRowDelegate* rowDelegate() const { return m_delegate; }
    // Space around the rows and between them.
    void setPadding(int top, int bottom, int horizontal);
    void setRowSpacing(int spacing);
    // Whether the view shows the last row each time the number of rows
    // changes (a conversation).
    void setFollowsEnd(bool on) { m_followsEnd = on; }
    // The width rows are laid out at.
    int rowWidth() const;
    // Rows measured so far, for tests and benchmarks.
    int measuredRows() const;
    bool isAtEnd() const;
    void scrollToEnd();

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;
    void reset() override;

protected:
    void updateGeometries() override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return {}; }
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int rowCount() const;
    void forgetAll();
    void recomputeTops();
    int rowAtContentY(int y) const;
    // Measures the rows on screen, keeping the first of them (or the end)
    // where it was.
    void measureVisible();
    void measureFromEnd();
    void afterCountChange();

    MpRowDelegate* m_delegate = nullptr;
    int m_padTop = 0;
    int m_padBottom = 0;
    int m_padH = 0;
    int m_spacing = 0;
    bool m_followsEnd = false;
    bool m_measuring = false;
    int m_measuredWidth = -1;
    RowPositions m_positions;
};

} // namespace kivo
