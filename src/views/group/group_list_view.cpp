/*
 * Wires up the groups tab. A GroupFilterModel over the store's groups feeds the split view's list,
 * search edits narrow it, and choosing a row builds a fresh GroupDetailPane from a copy of that
 * group. m_selected holds the chosen copy. syncHighlight runs after each choice and through the
 * split view's callback, and it highlights the copy's row only while the store lists an equal
 * record. updateBody switches between the list and an empty-state text.
 */
#include "views/group/group_list_view.h"

#include "services/store/app_state.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "views/common/list_search_field.h"
#include "views/friend/contacts_split_view.h"
#include "views/friend/delegates/contact_row_delegate.h"
#include "views/group/group_detail_pane.h"
#include "views/group/group_filter_model.h"

#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace kivo {

GroupListView::GroupListView(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new ContactsSplitView(QStringLiteral("搜索群聊"), QStringLiteral("person.3"),
                                    QStringLiteral("选择一个群聊"),
                                    ContactsSplitView::EmptyTextPlace::centred, this);
    layout->addWidget(m_split);

    GroupListModel* groups = state.contacts()->groups();
    m_rows = new GroupFilterModel(groups, this);
    ContactListView* list = m_split->listView();
    list->setItemDelegate(new ContactRowDelegate(GroupListModel::AvatarRole, -1, *list));

    connect(m_split->searchField(), &ListSearchField::textEdited, this,
            [this](const QString& text) { m_rows->setSearchText(text); });
    connect(list, &ContactListView::rowChosen, this, [this](const QModelIndex& index) {
        choose(index.data(GroupListModel::GroupRole).value<GroupItem>());
    });
    // setRows receives the callbacks that refresh the body and the highlight; the split view
    // decides when to call them.
    m_split->setRows(
        m_rows, [this] { updateBody(); }, [this] { syncHighlight(); });
}

GroupDetailPane* GroupListView::detailPane() const {
    return qobject_cast<GroupDetailPane*>(m_split->detail());
}

void GroupListView::selectRow(int row) {
    const QModelIndex index = m_rows->index(row, 0);
    // A row outside the filtered list is ignored.
    if (!index.isValid()) return;
    m_split->listView()->setCurrentIndex(index);
    choose(index.data(GroupListModel::GroupRole).value<GroupItem>());
}

int GroupListView::highlightedRow() const {
    return m_split->highlightedRow();
}

void GroupListView::choose(const GroupItem& group) {
    // Choosing an equal group again while a pane is shown keeps that pane; when no pane is shown,
    // one is built anyway.
    if (m_selected && *m_selected == group && detailPane()) return;
    m_selected = group;
    auto* pane = new GroupDetailPane(group);
    connect(pane, &GroupDetailPane::enterRequested, this,
            [this, group] { m_state.conversation()->openGroupChat(group); });
    m_split->setDetail(pane);
    syncHighlight();
}

void GroupListView::syncHighlight() {
    QModelIndex match;
    if (m_selected) {
        GroupListModel* groups = m_state.contacts()->groups();
        const int source = groups->rowOf(m_selected->groupid);
        // Both the id lookup and the equality check must pass. A group whose record has changed in
        // the store since it was chosen gets no highlight, and a row hidden by the search maps to
        // an invalid index, which also clears the highlight.
        if (source >= 0 && groups->at(source) == *m_selected)
            match = m_rows->mapFromSource(groups->index(source));
    }
    m_split->highlight(match);
}

void GroupListView::updateBody() {
    if (m_rows->rowCount() > 0) {
        m_split->showList();
        return;
    }
    // "暂无群聊" appears when the store has no groups at all, and "无匹配结果" when only the search hides
    // them.
    m_split->showEmptyText(m_state.contacts()->groups()->isEmpty() ? QStringLiteral("暂无群聊")
                                                                   : QStringLiteral("无匹配结果"));
}

void GroupListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The store decides whether a reload is due.
    m_state.contacts()->refreshContacts(false);
}

} // namespace kivo
