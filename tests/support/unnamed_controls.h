#pragma once

// A check for the view tests: the controls of a widget that a screen reader
// could not name (no accessible name, no text, no tooltip, no placeholder),
// could not reach (a shown button or input that the accessibility tree
// under the widget leaves out), or reaches without a name (a node that acts
// as a button or a menu item: painted controls and menu items included).

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kivo::test {

// Whether `node` stands for a web view: what lies below it is the page's,
// made by the web engine from classes that carry no run-time type records,
// so the walk ends there (the page's own content is not ours to name).
inline bool isWebView(QAccessibleInterface* node) {
    const QObject* object = node->object();
    return object && object->inherits("QWebEngineView");
}

// Every node of the accessibility tree from `root` down, depth first, web
// views as leaves; at most `limit` nodes, so a runaway tree ends the walk.
inline QList<QAccessibleInterface*> accessibleNodes(QAccessibleInterface* root, int limit = 20000) {
    QList<QAccessibleInterface*> out;
    QList<QAccessibleInterface*> pending{root};
    while (!pending.isEmpty() && out.size() < limit) {
        QAccessibleInterface* node = pending.takeLast();
        if (!node || !node->isValid()) continue;
        out << node;
        if (isWebView(node)) continue;
        for (int i = node->childCount() - 1; i >= 0; --i)
            pending << node->child(i);
    }
    return out;
}

// Whether a label names `widget` for a screen reader: on Linux a combo box
// is read by its current text, and by the label that has it as its buddy.
inline bool hasNamingLabel(const QWidget* widget) {
    QAccessibleInterface* access =
        QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
    if (!access) return false;
    for (const auto& [label, relation] : access->relations(QAccessible::Label))
        if (label && !label->text(QAccessible::Name).trimmed().isEmpty()) return true;
    return false;
}

// The roles of things a user presses or picks.
inline bool isAccessibleControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::Link:
    case QAccessible::PageTab:
    case QAccessible::ComboBox:
        return true;
    default:
        return false;
    }
}

// What the check says about a node or a widget.
inline QString describeControl(const QObject* object, const QString& fallback) {
    if (!object) return fallback;
    const QString name = object->objectName();
    return QString::fromLatin1(object->metaObject()->className()) +
           (name.isEmpty() ? QString() : u' ' + name);
}

// The controls of `root` that a screen reader could not name or reach:
// buttons, inputs, lists and combo boxes.
inline QStringList unnamedControls(const QWidget* root) {
    QStringList out;
    const QList<QAbstractButton*> buttons = root->findChildren<QAbstractButton*>();
    const QList<QLineEdit*> edits = root->findChildren<QLineEdit*>();
    for (const QAbstractButton* b : buttons)
        if (b->accessibleName().isEmpty() && b->text().isEmpty() && b->toolTip().isEmpty())
            out << QString::fromLatin1(b->metaObject()->className());
    for (const QLineEdit* e : edits)
        if (e->accessibleName().isEmpty() && e->placeholderText().isEmpty())
            out << QStringLiteral("QLineEdit");
    // A list is read by its name; the lists of a combo box's or a
    // completer's popup belong to those.
    for (QAbstractItemView* list : root->findChildren<QAbstractItemView*>()) {
        if (!list->isVisibleTo(root) || list->window() != root->window()) continue;
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(list);
        if (!access || access->text(QAccessible::Name).trimmed().isEmpty())
            out << QStringLiteral("list without a name: ") + describeControl(list, QString());
    }
    for (const QComboBox* combo : root->findChildren<QComboBox*>())
        if (combo->isVisibleTo(root) && !hasNamingLabel(combo))
            out << QStringLiteral("combo box without a label: ") + combo->currentText();

    QSet<const QObject*> reached;
    auto* top = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(root));
    for (QAccessibleInterface* node : accessibleNodes(top)) {
        if (node->object()) reached.insert(node->object());
        if (isAccessibleControl(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
            out << QStringLiteral("no name: ") +
                       describeControl(node->object(), QStringLiteral("painted control"));
    }
    for (const QAbstractButton* b : buttons)
        if (b->isVisibleTo(root) && !reached.contains(b))
            out << QStringLiteral("not in the tree: ") + b->accessibleName() + u'/' + b->text();
    for (const QLineEdit* e : edits) {
        // A spin box or a combo box speaks for its own input.
        const QObject* owner = e->parent();
        if (qobject_cast<const QAbstractSpinBox*>(owner) || qobject_cast<const QComboBox*>(owner))
            continue;
        if (e->isVisibleTo(root) && !reached.contains(e))
            out << QStringLiteral("not in the tree: ") + e->accessibleName() + u'/' +
                       e->placeholderText();
    }
    return out;
}

} // namespace kivo::test
