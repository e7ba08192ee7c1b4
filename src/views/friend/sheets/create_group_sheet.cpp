/*
 * A dialog for ticking friends and creating a group. The list is a FriendFilterModel in store
 * order, narrowed by the filter field and drawn by PickFriendDelegate, which is given m_selected.
 * Clicks toggle uids in that set, and updateFooter shows the count and busy state. Each show runs
 * prepare(), which loads contacts when the store has none and applies the preselection. create()
 * chooses a name, awaits the store's createGroup and then either shows the failure or accepts.
 */
#include "views/friend/sheets/create_group_sheet.h"

#include "services/store/app_state.h"
#include "services/store/contacts_store.h"
#include "views/common/plain_label.h"
#include "views/common/theme.h"
#include "views/friend/contact_detail_parts.h"
#include "views/friend/friend_filter_model.h"
#include "views/friend/friend_style.h"
#include "views/friend/sheets/pick_friend_delegate.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

using namespace FriendStyle;

CreateGroupSheet::CreateGroupSheet(AppState& state, QList<qint64> preselectedUids, QWidget* parent)
    : QDialog(parent)
    , m_state(state)
    , m_preselected(std::move(preselectedUids)) {
    setWindowTitle(QStringLiteral("发起群聊"));
    setFixedSize(kCreateGroupWidth, kCreateGroupHeight);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_close = ContactParts::addSheetHeader(root, QStringLiteral("发起群聊"), this);

    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(QStringLiteral("群名称（可选）"));
    m_name->setAccessibleName(QStringLiteral("群名称（可选）"));
    m_name->setStyleSheet(ContactParts::fieldStyleSheet());
    auto* nameRow = new QHBoxLayout;
    nameRow->setContentsMargins(kHeaderPad, kHeaderPad, kHeaderPad, kHeaderPad);
    nameRow->addWidget(m_name);
    root->addLayout(nameRow);

    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(QStringLiteral("搜索好友"));
    m_filter->setAccessibleName(QStringLiteral("搜索好友"));
    m_filter->setStyleSheet(ContactParts::fieldStyleSheet());
    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(kHeaderPad, 0, kHeaderPad, 0);
    filterRow->addWidget(m_filter);
    root->addLayout(filterRow);

    m_rows =
        new FriendFilterModel(state.contacts()->friends(), FriendFilterModel::Order::store, this);
    m_list = new QListView(this);
    m_list->setAccessibleName(QStringLiteral("选择好友"));
    m_list->setFrameShape(QFrame::NoFrame);
    // Ticks live in m_selected instead of the view's selection, so filtering or refreshing the
    // list does not drop them.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setUniformItemSizes(true);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new PickFriendDelegate(m_selected, *m_list));
    root->addWidget(m_list, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(kHeaderPad, kHeaderPad, kHeaderPad, kHeaderPad);
    m_tipLabel = makePlainLabel(QString(), kTipSize, FontSizeUnit::pixel, QFont::Normal,
                                Theme::textSecondary(), this);
    m_tipLabel->setWordWrap(true);
    m_tipLabel->hide();
    footer->addWidget(m_tipLabel, 1);
    footer->addStretch(0);
    m_create = new QPushButton(this);
    m_create->setAutoDefault(false);
    m_create->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: "
                                           "none; border-radius: 6px; padding: 6px 14px; } "
                                           "QPushButton:disabled { background: %2; }")
                                .arg(Theme::primary().name(), Theme::textTertiary().name()));
    footer->addWidget(m_create);
    root->addLayout(footer);

    // Filtering only hides rows, so ticked friends that are hidden still count in "创建(n)".
    connect(m_filter, &QLineEdit::textChanged, m_rows, &FriendFilterModel::setSearchText);
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex& index) { toggleRow(index.row()); });
    connect(m_create, &QPushButton::clicked, this, [this] { create(); });
    updateFooter();
}

void CreateGroupSheet::toggleRow(int row) {
    const QModelIndex index = m_rows->index(row, 0);
    if (!index.isValid()) return;
    // Ticks are kept by uid, so they survive re-sorting and filtering.
    const qint64 uid = index.data(FriendListModel::IdRole).toLongLong();
    // remove() returns false when the uid was not ticked, and it is then added, so two clicks on a
    // row untick it.
    if (!m_selected.remove(uid)) m_selected.insert(uid);
    // The delegate draws ticks from m_selected and the model reports no change, so the viewport is
    // repainted by hand.
    m_list->viewport()->update();
    updateFooter();
}

void CreateGroupSheet::setTip(std::optional<QString> tip) {
    m_tip = std::move(tip);
    m_tipLabel->setText(m_tip.value_or(QString()));
    m_tipLabel->setVisible(m_tip.has_value());
}

void CreateGroupSheet::updateFooter() {
    const QString title = m_busy ? QStringLiteral("创建中…")
                                 : QStringLiteral("创建(%1)").arg(qint64(m_selected.size()));
    m_create->setText(title);
    m_create->setAccessibleName(title);
    // The button is disabled with nothing ticked and while a creation is running.
    m_create->setEnabled(!m_busy && !m_selected.isEmpty());
}

void CreateGroupSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // prepare() runs on every show, so a preselection is applied again each time the sheet
    // appears.
    prepare();
}

QCoro::Task<> CreateGroupSheet::prepare() {
    QPointer<CreateGroupSheet> self(this);
    // Contacts are force-loaded only when the store's friend list is empty.
    if (m_state.contacts()->friends()->isEmpty()) {
        co_await m_state.contacts()->refreshContacts(true);
        // The dialog may be deleted while the load runs.
        if (!self) co_return;
    }
    // A preselection replaces the ticks; none leaves them as they are.
    if (!m_preselected.isEmpty())
        m_selected = QSet<qint64>(m_preselected.begin(), m_preselected.end());
    m_prepared = true;
    m_list->viewport()->update();
    updateFooter();
}

QCoro::Task<> CreateGroupSheet::create() {
    QPointer<CreateGroupSheet> self(this);
    m_busy = true;
    updateFooter();
    ContactsStore* contacts = m_state.contacts();
    const QString typed = m_name->text().trimmed();
    // An empty or blank name lets the store derive a default name from the ticked uids.
    const QString name = typed.isEmpty() ? contacts->defaultGroupName(m_selected) : typed;
    // The set of ticks has no order, so the store supplies the order of uids sent.
    const QList<qint64> uids = contacts->orderedUids(m_selected);
    // The store carries the creation to its end even when this sheet is gone.
    const GroupCreation outcome = co_await contacts->createGroup(name, uids);
    // If the sheet was deleted while the creation ran, nothing here is touched.
    if (!self) co_return;
    m_busy = false;
    // On failure the sheet stays open with its ticks, and the button is enabled again for another
    // try.
    if (outcome.failure) {
        setTip(outcome.failure);
        updateFooter();
        co_return;
    }
    // A creation without an id still counts as success; the tip is set and the sheet is then
    // accepted.
    if (outcome.withoutId) setTip(QStringLiteral("创建成功，请在群聊列表中查看"));
    updateFooter();
    accept();
}

} // namespace kivo
