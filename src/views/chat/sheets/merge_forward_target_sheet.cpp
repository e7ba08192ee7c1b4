/*
 * Builds a modal list of forward targets: a "好友" header followed by one row per friend, then a
 * "群聊" header followed by one row per group. Each row stores its kind and numeric id in custom
 * item roles, and pick reads them back to choose which action receives the id before accepting the
 * dialog. Header rows carry only the header kind, so clicking them leaves the sheet open. "取消"
 * rejects without calling either action.
 */
#include "views/chat/sheets/merge_forward_target_sheet.h"

#include "views/chat/composer/composer_style.h"
#include "views/common/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace S = ComposerStyle;

// The two actions are moved in and kept; the friend and group lists are only read here to make
// rows and are not kept.
MergeForwardTargetSheet::MergeForwardTargetSheet(QList<Friend> friends, QList<GroupItem> groups,
                                                 PickAction onPickFriend, PickAction onPickGroup,
                                                 QWidget* parent)
    : QDialog(parent)
    , m_onPickFriend(std::move(onPickFriend))
    , m_onPickGroup(std::move(onPickGroup)) {
    setWindowTitle(QStringLiteral("合并转发到"));
    setFixedSize(S::kMergeSheetWidth, S::kMergeSheetHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(S::kMergeTitleMargin, S::kMergeTitleMargin, S::kMergeTitleMargin,
                                 S::kMergeTitleMargin);
    auto* title = new QLabel(QStringLiteral("合并转发到"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(S::kMergeTitleSize);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setAccessibleName(m_cancel->text());
    // Keeps "取消" from becoming the dialog's default button, so pressing Enter on a row activates
    // that row instead of rejecting the sheet.
    m_cancel->setAutoDefault(false);
    titleRow->addWidget(m_cancel);
    column->addLayout(titleRow);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("合并转发到"));
    m_list->setFrameShape(QFrame::NoFrame);
    // Rows behave as buttons: a click is handled at once by pick, so no selection state is kept.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    column->addWidget(m_list, 1);

    // Both sections always show, with or without rows.
    addHeader(QStringLiteral("好友"));
    for (const Friend& row : friends) {
        auto* item = new QListWidgetItem(row.displayName(), m_list);
        // The kind and id ride on the item itself; pick needs nothing else to find the target.
        item->setData(KindRole, int(RowKind::friendRow));
        item->setData(IdRole, row.uid);
    }
    addHeader(QStringLiteral("群聊"));
    for (const GroupItem& row : groups) {
        auto* item = new QListWidgetItem(groupTitle(row), m_list);
        item->setData(KindRole, int(RowKind::groupRow));
        item->setData(IdRole, row.groupid);
    }

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemClicked, this, &MergeForwardTargetSheet::pick);
    connect(m_list, &QListWidget::itemActivated, this, &MergeForwardTargetSheet::pick);
}

// Falls back to "群聊" both when the name is absent and when it is present but empty, e.g. a name of
// "" shows "群聊".
QString MergeForwardTargetSheet::groupTitle(const GroupItem& group) {
    return group.name && !group.name->isEmpty() ? *group.name : QStringLiteral("群聊");
}

void MergeForwardTargetSheet::addHeader(const QString& title) {
    auto* item = new QListWidgetItem(title, m_list);
    // Enabled but not selectable: a header still emits itemClicked, and pick ignores it because
    // its kind matches neither action.
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(KindRole, int(RowKind::header));
    QFont f = m_list->font();
    f.setPixelSize(S::kMergeSectionSize);
    f.setWeight(QFont::DemiBold);
    item->setFont(f);
    item->setForeground(Theme::textSecondary());
}

void MergeForwardTargetSheet::pick(QListWidgetItem* item) {
    // One pick per sheet: a double click must not forward twice.
    if (!item || m_picked) return;
    // Header rows have no IdRole, so their id reads as 0; this is harmless because they end in the
    // final return.
    const auto kind = RowKind(item->data(KindRole).toInt());
    const qint64 id = item->data(IdRole).toLongLong();
    if (kind == RowKind::friendRow && m_onPickFriend)
        m_onPickFriend(id);
    else if (kind == RowKind::groupRow && m_onPickGroup)
        m_onPickGroup(id);
    else
        return;
    // Set only after an action ran, so a click on a header, or on a row whose action is empty,
    // leaves the sheet open for another pick.
    m_picked = true;
    accept();
}

} // namespace kivo
