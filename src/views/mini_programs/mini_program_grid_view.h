#pragma once

#include <QElapsedTimer>
#include <QListView>
#include <QSet>
#include <QTimer>

namespace kivo {

class MiniProgramCellDelegate;
class RemotePictureLoader;

// An icon grid of mini programs over a list model: adaptive columns of at
// least 88 points filling the width, rows 18 points apart. The grid does not
// scroll itself: it is as tall as its rows (heightForWidth) and sits in the
// tab's scroll area, painting only the cells in the exposed part. Cells are
// painted by MiniProgramCellDelegate; a click, Return or Space on a cell
// emits cellTriggered while cells are enabled. It is a list view only so that
// assistive technology reads its cells as a list; the list view's own layout
// is not used.
class MiniProgramGridView : public QListView {
    Q_OBJECT
public:
    explicit MiniProgramGridView(RemotePictureLoader* pictures, QWidget* parent = nullptr);

    // The app id being opened: its cell spins, every cell ignores input.
    void setOpeningId(const QString& appId);
    int columnCount() const;
    int contentHeight(int width) const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;

Q_SIGNALS:
    void cellTriggered(const QModelIndex& index);
    // A cell reached by the keyboard should be shown: the area holding the
    // grid scrolls to it.
    void wantsVisible(const QRect& rect);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = {}) override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    struct Metrics {
        int columns = 1;
        qreal columnWidth = 0;
        int cellHeight = 0;
    };
    Metrics metricsFor(int width) const;
    int count() const;
    void relayout();
    void repaintRows(const QSet<qint64>& rowKeys);

    MiniProgramCellDelegate* m_delegate = nullptr;
    RemotePictureLoader* m_pictures = nullptr;
    QString m_openingId;
    QTimer m_spinTimer;
    QElapsedTimer m_spinClock;
};

} // namespace kivo
