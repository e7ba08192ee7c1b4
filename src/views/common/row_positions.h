#pragma once

#include <functional>
#include <vector>

namespace kivo {

// Where each row of a list with rows of their own heights stands: its height
// (measured, or an estimate until it is), its top in content coordinates,
// and the height of the whole content. Lists measure only the rows near
// what is shown, so that a long list opens and scrolls at a cost that does
// not grow with its length.
class RowPositions {
public:
    int count() const { return int(m_heights.size()); }
    bool isEmpty() const { return m_heights.empty(); }
    // Whether the tops follow the heights: false from a change of the row
    // count until the next layOut().
    bool isLaidOut() const { return m_tops.size() == m_heights.size(); }
    // The rows the last layOut() placed.
    int laidOutCount() const { return int(m_tops.size()); }

    int height(int row) const { return m_heights[size_t(row)]; }
    int top(int row) const { return m_tops[size_t(row)]; }
    bool isMeasured(int row) const { return m_measured[size_t(row)]; }
    int contentHeight() const { return m_contentHeight; }

    // `rows` rows, none measured: a height measured before stands for its
    // row until the row is measured again, new rows get `estimate`.
    void resetTo(int rows, int estimate);
    void insert(int at, int rows, int estimate);
    // Rows first to last, both included.
    void erase(int first, int last);
    void clear();
    void setMeasured(int row, int height);
    // The row changed: measured again when it is next near what is shown.
    void markStale(int row);
    // Every row, for a new width; the heights stand until then.
    void markAllStale();
    int measuredCount() const;

    // Tops from `top` down, rows `spacing` apart, `bottomPad` below the last.
    void layOut(int top, int spacing, int bottomPad);
    // The first row whose bottom lies below y; count() when none.
    int rowAt(int y) const;
    // Measures each row not measured yet from the row before the one at
    // `top` through the last row starting at or above `bottom`; whether a
    // height changed. Needs isLaidOut().
    bool measureBetween(int top, int bottom, const std::function<int(int row)>& measure);

private:
    std::vector<int> m_heights;
    std::vector<bool> m_measured; // false: the height is an estimate
    std::vector<int> m_tops;      // content y of each row
    int m_contentHeight = 0;
};

} // namespace kivo
