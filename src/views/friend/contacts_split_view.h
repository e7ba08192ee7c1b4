#pragma once

// The two-pane layout the friends and groups tabs share: a 300-point list
// column (search field, rule, the list or its empty text), a vertical rule,
// and the detail pane, which shows an empty state until a row is chosen.

#include <QListView>

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QStackedWidget;

namespace kivo {

// The list of a contacts tab. It reports a row the user chose with the
// mouse or the keyboard, never a current row the list moved by itself (the
// chosen row was filtered out or removed).
class ContactListView : public QListView {
    Q_OBJECT
public:
    using QListView::QListView;

Q_SIGNALS:
    void rowChosen(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool m_userMoving = false;
};

class ListSearchField;
class PaneEmptyState;

class ContactsSplitView : public QWidget {
    Q_OBJECT
public:
    enum class EmptyTextPlace { belowTop, centred };

    ContactsSplitView(const QString& searchPlaceholder, const QString& emptySymbol,
                      const QString& emptyTitle, EmptyTextPlace place, QWidget* parent = nullptr);

    ListSearchField* searchField() const { return m_search; }
    ContactListView* listView() const { return m_list; }
    PaneEmptyState* emptyDetail() const { return m_emptyDetail; }

    // Shows `rows` in the list. `relist` runs when rows come or go (the
    // list or its empty text), `resync` also when rows move or change (the
    // highlight of the chosen record).
    void setRows(QAbstractItemModel* rows, std::function<void()> relist,
                 std::function<void()> resync);
    // Highlights that row of the list, or none for an invalid index.
    void highlight(const QModelIndex& row);
    int highlightedRow() const;

    // The list, or instead of it one line of text.
    void showList();
    void showEmptyText(const QString& text);
    bool showsEmptyText() const;
    QString emptyText() const;

    // The detail pane shows `detail` (owned from now on), or the empty
    // state for nullptr; the previous detail is deleted.
    void setDetail(QWidget* detail);
    QWidget* detail() const { return m_detail; }

private:
    ListSearchField* m_search = nullptr;
    QStackedWidget* m_body = nullptr;
    ContactListView* m_list = nullptr;
    QLabel* m_emptyText = nullptr;
    QStackedWidget* m_detailStack = nullptr;
    PaneEmptyState* m_emptyDetail = nullptr;
    QWidget* m_detail = nullptr;
};

} // namespace kivo
