/*
 * Runs the friends tab. A sorted, filtered proxy of the store's friends feeds the split view's
 * list. Choosing a row builds a new FriendDetailPane from that row's record, and m_selected keeps
 * the record. After each list change, syncHighlight looks the record up again by uid and
 * highlights it only while the stored record is still equal. setOpenDetail keeps at most one
 * profile sheet open, and showing the tab asks the store to refresh contacts.
 */
#include "views/friend/friend_list_view.h"

#include "services/store/app_state.h"
#include "services/store/contacts_store.h"
#include "services/store/conversation_store.h"
#include "views/common/list_search_field.h"
#include "views/friend/contacts_split_view.h"
#include "views/friend/delegates/contact_row_delegate.h"
#include "views/friend/friend_detail_pane.h"
#include "views/friend/friend_filter_model.h"
#include "views/friend/sheets/user_detail_sheet.h"

#include <QDialog>
#include <QItemSelectionModel>
#include <QListView>
#include <QVBoxLayout>

namespace kivo {

FriendListView::FriendListView(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_split = new ContactsSplitView(
        QStringLiteral("搜索好友"), QStringLiteral("person.crop.circle"),
        QStringLiteral("选择一位好友"), ContactsSplitView::EmptyTextPlace::belowTop, this);
    layout->addWidget(m_split);

    FriendListModel* friends = state.contacts()->friends();
    m_rows = new FriendFilterModel(friends, FriendFilterModel::Order::byLetterAndName, this);
    ContactListView* list = m_split->listView();
    m_delegate =
        new ContactRowDelegate(FriendListModel::AvatarRole, FriendListModel::SignRole, *list);
    list->setItemDelegate(m_delegate);

    connect(m_split->searchField(), &ListSearchField::textEdited, this,
            [this](const QString& text) { m_rows->setSearchText(text); });
    // The index belongs to the proxy. FriendRole yields a Friend by value, so the pane gets its
    // own copy.
    connect(list, &ContactListView::rowChosen, this, [this](const QModelIndex& index) {
        choose(index.data(FriendListModel::FriendRole).value<Friend>());
    });
    // updateBody switches between the list and an empty text, and syncHighlight places the
    // highlight again; ContactsSplitView decides when it calls them.
    m_split->setRows(
        m_rows, [this] { updateBody(); }, [this] { syncHighlight(); });
}

FriendDetailPane* FriendListView::detailPane() const {
    return qobject_cast<FriendDetailPane*>(m_split->detail());
}

void FriendListView::selectRow(int row) {
    const QModelIndex index = m_rows->index(row, 0);
    // A row outside the shown list gives an invalid index and is ignored.
    if (!index.isValid()) return;
    m_split->listView()->setCurrentIndex(index);
    choose(index.data(FriendListModel::FriendRole).value<Friend>());
}

int FriendListView::highlightedRow() const {
    return m_split->highlightedRow();
}

void FriendListView::choose(const Friend& friendRow) {
    // Choosing an equal record again keeps the current pane. If the split holds no
    // FriendDetailPane, a new one is built anyway.
    if (m_selected && *m_selected == friendRow && detailPane()) return;
    m_selected = friendRow;
    auto* pane = new FriendDetailPane(friendRow);
    // Both lambdas capture the record by value, so the pane's buttons act on the friend it shows,
    // not on a later selection.
    connect(pane, &FriendDetailPane::profileRequested, this, [this, friendRow] {
        setOpenDetail(UserDetailTarget{friendRow.uid, friendRow.displayName(), friendRow.avatar});
    });
    connect(pane, &FriendDetailPane::chatRequested, this,
            [this, friendRow] { m_state.conversation()->openFriendChat(friendRow); });
    m_split->setDetail(pane);
    syncHighlight();
}

void FriendListView::syncHighlight() {
    QModelIndex match;
    if (m_selected) {
        FriendListModel* friends = m_rows->friends();
        const int source = friends->rowOf(m_selected->uid);
        // A uid that is no longer listed, or a record that no longer compares equal, leaves match
        // invalid, and the highlight is cleared.
        if (source >= 0 && friends->at(source) == *m_selected)
            match = m_rows->mapFromSource(friends->index(source));
    }
    m_split->highlight(match);
}

void FriendListView::updateBody() {
    if (m_rows->rowCount() > 0) {
        m_split->showList();
        return;
    }
    // Separates having no friends at all from a search that hides every friend.
    m_split->showEmptyText(m_rows->friends()->isEmpty() ? QStringLiteral("暂无好友")
                                                        : QStringLiteral("无匹配结果"));
}

void FriendListView::setOpenDetail(std::optional<UserDetailTarget> target) {
    if (m_sheet) {
        // m_sheet is cleared before reject(), so the old sheet's finished handler no longer finds
        // itself current and leaves the new target alone.
        QPointer<QDialog> old = m_sheet;
        m_sheet = nullptr;
        old->reject();
    }
    m_openDetail = std::move(target);
    if (!m_openDetail) return;
    auto* sheet = new UserDetailSheet(m_state, *m_openDetail, this);
    m_sheet = sheet;
    // The sheet deletes itself once closed, and the QPointer in m_sheet then reads null.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // The guard tells a stale sheet's finish apart from the current sheet's. Only the current
    // sheet's finish clears the target.
    connect(sheet, &QDialog::finished, this, [this, guard = QPointer<QDialog>(sheet)] {
        if (m_sheet == guard) {
            m_sheet = nullptr;
            m_openDetail.reset();
        }
    });
    sheet->open();
}

void FriendListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The store decides whether a reload is due.
    m_state.contacts()->refreshContacts(false);
}

} // namespace kivo
