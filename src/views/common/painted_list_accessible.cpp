/*
 * Gives accessibility clients a view of lists whose rows are painted rather than built from
 * widgets. A factory hands a PaintedListInterface to each item view that is also a PaintedRows,
 * and a focus-neutral interface to its viewport. The list reports its own child widgets first,
 * then one PaintedRowInterface per model row, made on demand and kept by id. Each row makes
 * PaintedControlInterface objects for the controls PaintedRows reports, looked up again by key on
 * every query. reportCurrentRow() sends the focus event for the current row or its keyboard
 * control.
 */
#include "views/common/painted_list_accessible.h"

#include "util/meta_cast.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>

#include <optional>

namespace kivo {

namespace {

// Declared ahead because each control holds a reference to its row.
class PaintedRowInterface;

// A button painted in a row, known by its row and its key there.
class PaintedControlInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The row's destructor deletes each control it registered, so a control never outlives the row
    // it refers to.
    PaintedControlInterface(PaintedRowInterface& row, int key)
        : m_row(row)
        , m_key(key) {}

    // A control stays valid only while its key is among the row's controls now, so one that is no
    // longer painted turns invalid without being deleted.
    bool isValid() const override { return current().has_value(); }
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override;
    QRect rect() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // Only the action interface is offered; every other type gets null.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Looks the key up in the row's controls afresh, so rectangle and names follow what is painted
    // now.
    std::optional<PaintedRows::Control> current() const;

    PaintedRowInterface& m_row;
    int m_key;
};

// One painted row. It follows its row through the model's moves and is
// invalid once the row is gone.
class PaintedRowInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // A persistent index lets the interface follow its row as the model inserts, removes or moves
    // rows around it.
    PaintedRowInterface(QAbstractItemView* view, PaintedRows* rows, const QModelIndex& index)
        : m_view(view)
        , m_rows(rows)
        , m_index(index) {}
    ~PaintedRowInterface() override {
        for (QAccessible::Id id : std::as_const(m_controls))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Reads -1 once the view is destroyed or the row removed; every other method treats that as
    // gone.
    int row() const { return m_view && m_index.isValid() ? m_index.row() : -1; }
    QAbstractItemView* view() const { return m_view; }
    PaintedRows* rows() const { return m_rows; }
    // The row's rectangle in the viewport; empty when it is gone.
    QRect viewportRect() const {
        return row() < 0 ? QRect() : m_view->visualRect(QModelIndex(m_index));
    }
    // Keeps the size and maps only the top-left corner to the screen; an empty rectangle stays
    // empty, which is how a gone row or control reports no place.
    QRect toScreen(const QRect& viewportRect) const {
        if (viewportRect.isEmpty()) return {};
        return QRect(m_view->viewport()->mapToGlobal(viewportRect.topLeft()), viewportRect.size());
    }
    QList<PaintedRows::Control> controls() const {
        // Asked of PaintedRows on each call, so the controls are whatever the row paints at that
        // moment.
        return row() < 0 ? QList<PaintedRows::Control>() : m_rows->rowControls(row());
    }

    bool isValid() const override { return row() >= 0; }
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const QRect shown = viewportRect();
        if (!isValid() || !m_view->viewport()->rect().intersects(shown)) state.offscreen = true;
        // The keyboard's row: the view's current one, while the view has
        // the focus.
        state.focusable = true;
        state.focused = isCurrent() && m_view->hasFocus();
        return state;
    }
    bool isCurrent() const { return isValid() && m_view->currentIndex() == QModelIndex(m_index); }
    QRect rect() const override { return toScreen(viewportRect()); }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        const QModelIndex index(m_index);
        // The accessible text role wins; an empty one falls back to the display text.
        const QString spoken = index.data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? index.data(Qt::DisplayRole).toString() : spoken;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessibleInterface* parent() const override {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    int childCount() const override { return int(controls().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<PaintedRows::Control> shown = controls();
        if (index < 0 || index >= shown.size()) return nullptr;
        // Children follow the order in which PaintedRows lists the controls; the interface is made
        // or reused by key.
        return controlInterface(shown.at(index).key);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Known by address only: the child may be anyone's interface.
        const QList<PaintedRows::Control> shown = controls();
        for (int i = 0; i < shown.size(); ++i) {
            // Only interfaces this row registered are compared, and only for keys still painted,
            // so a control whose key has gone is not found.
            const auto made = m_controls.constFind(shown.at(i).key);
            if (made != m_controls.cend() && QAccessible::accessibleInterface(*made) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!isValid()) return nullptr;
        // Screen coordinates are mapped into the viewport, where control rectangles live; the
        // first control containing the point wins.
        const QPoint point = m_view->viewport()->mapFromGlobal(QPoint(x, y));
        for (const PaintedRows::Control& control : controls())
            if (control.rect.contains(point)) return controlInterface(control.key);
        return nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        return isValid() ? m_rows->rowActions(row()) : QStringList();
    }
    void doAction(const QString& name) override {
        // Names not offered for the row now are ignored.
        if (actionNames().contains(name)) m_rows->triggerRowAction(row(), name);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // One interface per key for the row's life: the first request registers it and stores its id,
    // later ones find it, so a client sees the same object each time. The const_cast gives the
    // control a non-const row from const accessors.
    QAccessibleInterface* controlInterface(int key) const {
        const auto found = m_controls.constFind(key);
        if (found != m_controls.cend()) return QAccessible::accessibleInterface(*found);
        auto* control = new PaintedControlInterface(const_cast<PaintedRowInterface&>(*this), key);
        m_controls.insert(key, QAccessible::registerAccessibleInterface(control));
        return control;
    }

private:
    QPointer<QAbstractItemView> m_view;
    PaintedRows* m_rows;
    QPersistentModelIndex m_index;
    // Ids by key, mutable because const queries create them.
    mutable QHash<int, QAccessible::Id> m_controls;
};

std::optional<PaintedRows::Control> PaintedControlInterface::current() const {
    for (const PaintedRows::Control& control : m_row.controls())
        if (control.key == m_key) return control;
    return std::nullopt;
}

QAccessible::State PaintedControlInterface::state() const {
    QAccessible::State state;
    const std::optional<PaintedRows::Control> control = current();
    // Offscreen when the key is no longer painted or its rectangle lies outside the viewport.
    if (!control || !m_row.view()->viewport()->rect().intersects(control->rect))
        state.offscreen = true;
    state.focusable = true;
    // Focused only when the row is the focused view's current row and PaintedRows names this key
    // as the keyboard's control.
    state.focused = control && m_row.isCurrent() && m_row.view()->hasFocus() &&
                    m_row.rows()->keyboardRowControl() == m_key;
    return state;
}

QRect PaintedControlInterface::rect() const {
    const std::optional<PaintedRows::Control> control = current();
    return control ? m_row.toScreen(control->rect) : QRect();
}

QString PaintedControlInterface::text(QAccessible::Text t) const {
    const std::optional<PaintedRows::Control> control = current();
    if (!control) return {};
    if (t == QAccessible::Name) return control->name;
    if (t == QAccessible::Description) return control->description;
    return {};
}

QAccessibleInterface* PaintedControlInterface::parent() const {
    return &m_row;
}

void PaintedControlInterface::doAction(const QString& name) {
    // Presses with the row's position now, which may differ from where it was when this interface
    // was made.
    if (name == pressAction() && isValid()) m_row.rows()->pressRowControl(m_row.row(), m_key);
}

// The list: its own widgets (the viewport with what is laid over the rows,
// the scroll bars), then one item per row.
class PaintedListInterface : public QAccessibleWidget {
public:
    // Registers in lists() so reportCurrentRow can recognise it, and re-files its rows on each
    // model change that can move or drop them. The view is the connections' context, and the
    // destructor also cuts them, as this interface can go first.
    PaintedListInterface(QAbstractItemView* view, PaintedRows* rows)
        : QAccessibleWidget(view, QAccessible::List)
        , m_rows(rows) {
        lists().insert(this);
        if (QAbstractItemModel* model = view->model()) {
            const auto reindex = [this] { dropGoneRows(); };
            m_watch << QObject::connect(model, &QAbstractItemModel::rowsInserted, view, reindex)
                    << QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, reindex)
                    << QObject::connect(model, &QAbstractItemModel::rowsMoved, view, reindex)
                    << QObject::connect(model, &QAbstractItemModel::modelReset, view, reindex)
                    << QObject::connect(model, &QAbstractItemModel::layoutChanged, view, reindex);
        }
    }
    // Leaves lists(), cuts its connections and deletes each row interface it made; each row then
    // deletes its own controls.
    ~PaintedListInterface() override {
        lists().remove(this);
        for (const QMetaObject::Connection& connection : std::as_const(m_watch))
            QObject::disconnect(connection);
        for (QAccessible::Id id : std::as_const(m_made))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Example: with 2 own children and 5 rows the list reports 7, and index 3 is row 1.
    int childCount() const override { return QAccessibleWidget::childCount() + rowCount(); }
    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleWidget::childCount();
        if (index < own) return QAccessibleWidget::child(index);
        return rowInterface(index - own);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // A row of this list is known by its id among those it made; any
        // other interface is left to the base, uncast.
        const QAccessible::Id id =
            child ? QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child)) : 0;
        if (id != 0 && m_made.contains(id)) {
            const auto* row = static_cast<const PaintedRowInterface*>(child);
            // The index counts past the list's own children; a row that has gone answers -1.
            return row->isValid() ? QAccessibleWidget::childCount() + row->row() : -1;
        }
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = view()->currentIndex();
        // While the view has the focus its current row is the focus child, as that row's state
        // says; otherwise the base decides.
        if (view()->hasFocus() && current.isValid()) return rowInterface(current.row());
        return QAccessibleWidget::focusChild();
    }

    // The list interfaces alive, by address: what reportCurrentRow may cast.
    static QSet<const QAccessibleInterface*>& lists() {
        static QSet<const QAccessibleInterface*> alive;
        return alive;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
        if (view()->viewport()->rect().contains(point)) {
            // A widget laid over the rows comes first, then the row under it.
            QWidget* over = view()->viewport()->childAt(point);
            if (!over) {
                const QModelIndex index = view()->indexAt(point);
                if (index.isValid()) return rowInterface(index.row());
            }
        }
        // A point outside the viewport, over a laid widget or below the last row falls to the
        // base.
        return QAccessibleWidget::childAt(x, y);
    }

    // Reuses the interface filed under the row while it still sits on that row; otherwise makes
    // and registers a new one, overwriting the stale entry, whose interface stays in m_made. Rows
    // outside the model's range get null.
    PaintedRowInterface* rowInterface(int row) const {
        if (row < 0 || row >= rowCount()) return nullptr;
        const auto found = m_byRow.constFind(row);
        if (found != m_byRow.cend()) {
            auto* known =
                static_cast<PaintedRowInterface*>(QAccessible::accessibleInterface(*found));
            if (known && known->row() == row) return known;
        }
        auto* made = new PaintedRowInterface(view(), m_rows, view()->model()->index(row, 0));
        const QAccessible::Id id = QAccessible::registerAccessibleInterface(made);
        m_made.insert(id);
        m_byRow.insert(row, id);
        return made;
    }

private:
    // The cast holds because the factory makes this interface only for item views.
    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
    int rowCount() const { return view()->model() ? view()->model()->rowCount() : 0; }

    // Rows that moved keep their interface under their new place; rows that
    // went lose theirs.
    void dropGoneRows() {
        // Rebuilt from scratch: each interface still valid is filed under the row its persistent
        // index reports now, the rest are deleted and forgotten. Example: after a row is inserted
        // at 0, the interface made for row 2 is filed under 3.
        m_byRow.clear();
        for (auto it = m_made.begin(); it != m_made.end();) {
            auto* row = static_cast<PaintedRowInterface*>(QAccessible::accessibleInterface(*it));
            if (row && row->isValid()) {
                m_byRow.insert(row->row(), *it);
                ++it;
            } else {
                QAccessible::deleteAccessibleInterface(*it);
                it = m_made.erase(it);
            }
        }
    }

    PaintedRows* m_rows;
    QList<QMetaObject::Connection> m_watch;
    // Every row interface this list registered; the destructor deletes them.
    mutable QSet<QAccessible::Id> m_made;
    // Row to id, rebuilt on model changes and checked against the row on each use.
    mutable QHash<int, QAccessible::Id> m_byRow;
};

// The list's viewport, which holds the widgets laid over the rows. It
// shares the list's focus (the list is its focus proxy), which the list and
// its current row report; as a plain widget it would claim it as well.
class PaintedViewportInterface : public QAccessibleWidget {
public:
    explicit PaintedViewportInterface(QWidget* viewport)
        : QAccessibleWidget(viewport, QAccessible::Client) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focused = false;
        state.focusable = false;
        return state;
    }
};

bool isPaintedList(QAbstractItemView* view) {
    // A painted list is an item view whose class is also a PaintedRows, as qobject_cast finds it.
    return view && qobject_cast<PaintedRows*>(view);
}

// Asked for every object whose interface anyone wants, the web engine's
// own among them, whose classes carry no run-time type records: an object
// is recognised through the meta-object system, which asks the object
// itself, before anything is cast.
QAccessibleInterface* paintedListFactory(const QString&, QObject* object) {
    // A view that is no painted list gets null, leaving the lookup to other factories.
    if (auto* view = qobject_cast<QAbstractItemView*>(object))
        return isPaintedList(view)
                   ? new PaintedListInterface(view, qobject_cast<PaintedRows*>(view))
                   : nullptr;
    QWidget* widget = metaCast<QWidget>(object);
    if (!widget) return nullptr;
    // Any other widget gets the viewport interface only when it is the viewport of a painted list.
    auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget());
    return isPaintedList(view) && view->viewport() == widget ? new PaintedViewportInterface(widget)
                                                             : nullptr;
}

} // namespace

void PaintedListAccessible::install() {
    QAccessible::installFactory(paintedListFactory);
}

void PaintedListAccessible::reportCurrentRow(QAbstractItemView& view) {
    // Nothing is sent while accessibility is inactive, or when the view has lost the focus by the
    // time a deferred call runs.
    if (!QAccessible::isActive() || !view.hasFocus()) return;
    const QModelIndex current = view.currentIndex();
    if (!current.isValid()) return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    // The address test limits the cast below to interfaces this file made; a view whose interface
    // came from elsewhere is skipped.
    if (!PaintedListInterface::lists().contains(list)) return;
    PaintedRowInterface* row =
        static_cast<PaintedListInterface*>(list)->rowInterface(current.row());
    if (!row) return;
    QAccessibleInterface* focused = row;
    // When PaintedRows names a keyboard control that the row still paints, the focus event names
    // that control; a negative key or one no longer painted leaves the row.
    const int key = row->rows()->keyboardRowControl();
    if (key >= 0) {
        for (const PaintedRows::Control& control : row->controls())
            if (control.key == key) focused = row->controlInterface(key);
    }
    QAccessibleEvent event(focused, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

} // namespace kivo
