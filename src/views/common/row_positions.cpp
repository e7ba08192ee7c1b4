/*
 * Keeps parallel vectors of row heights and measured flags, which every edit changes in step, and
 * a vector of tops that only layOut() rebuilds. Tops and content height therefore lag behind edits
 * until the next layout. rowAt() binary-searches the tops, and measureBetween() uses it to measure
 * only the rows in or next to a band.
 */
#include "views/common/row_positions.h"

#include <algorithm>

namespace kivo {

void RowPositions::resetTo(int rows, int estimate) {
    // resize keeps the existing heights and gives only the new rows the estimate; a negative count
    // is taken as zero.
    m_heights.resize(size_t(std::max(rows, 0)), estimate);
    m_measured.assign(m_heights.size(), false);
}

void RowPositions::insert(int at, int rows, int estimate) {
    m_heights.insert(m_heights.begin() + at, size_t(rows), estimate);
    m_measured.insert(m_measured.begin() + at, size_t(rows), false);
}

void RowPositions::erase(int first, int last) {
    m_heights.erase(m_heights.begin() + first, m_heights.begin() + last + 1);
    m_measured.erase(m_measured.begin() + first, m_measured.begin() + last + 1);
}

void RowPositions::clear() {
    m_heights.clear();
    m_measured.clear();
}

void RowPositions::setMeasured(int row, int height) {
    m_heights[size_t(row)] = height;
    m_measured[size_t(row)] = true;
}

void RowPositions::markStale(int row) {
    m_measured[size_t(row)] = false;
}

void RowPositions::markAllStale() {
    m_measured.assign(m_heights.size(), false);
}

int RowPositions::measuredCount() const {
    return int(std::count(m_measured.begin(), m_measured.end(), true));
}

void RowPositions::layOut(int top, int spacing, int bottomPad) {
    const size_t n = m_heights.size();
    m_tops.resize(n);
    int y = top;
    for (size_t i = 0; i < n; ++i) {
        m_tops[i] = y;
        y += m_heights[i] + spacing;
    }
    // The spacing added after the last row is taken back off. With heights 40 and 60, top 8,
    // spacing 4 and pad 10: the tops are 8 and 52, y ends at 116, and the content height is 112 +
    // 10 = 122.
    m_contentHeight = (n > 0 ? y - spacing : y) + bottomPad;
}

int RowPositions::rowAt(int y) const {
    int lo = 0;
    int hi = int(m_tops.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // A row that ends exactly at y does not contain it, hence <=.
        if (m_tops[size_t(mid)] + m_heights[size_t(mid)] <= y)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool RowPositions::measureBetween(int top, int bottom, const std::function<int(int row)>& measure) {
    bool changed = false;
    for (int row = std::max(0, rowAt(top) - 1);
         row < int(m_tops.size()) && m_tops[size_t(row)] <= bottom; ++row) {
        if (m_measured[size_t(row)]) continue;
        const int before = m_heights[size_t(row)];
        setMeasured(row, measure(row));
        changed = changed || m_heights[size_t(row)] != before;
    }
    return changed;
}

} // namespace kivo
