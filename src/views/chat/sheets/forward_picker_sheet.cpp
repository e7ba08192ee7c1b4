/*
 * Builds a checklist dialog of friends and groups, each under a bold header row, and tags every
 * checkable row with its id and section in custom roles. Ticks write straight into two id sets
 * that the caller owns and passes by reference. syncFromSelection pushes those sets back into the
 * check states, under a flag that keeps the writes from echoing back. Send is enabled only while
 * either set holds an id. Cancel, send and reject call the caller's callbacks, and reject checks
 * afterwards that the dialog still exists.
 */
#include "views/chat/sheets/forward_picker_sheet.h"

#include "views/chat/sheets/forward_picker_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {
namespace S = ForwardPickerStyle;
} // namespace

ForwardPickerSheet::ForwardPickerSheet(QList<Friend> friends, QList<GroupItem> groups,
                                       QSet<qint64>& selectedFriends, QSet<qint64>& selectedGroups,
                                       std::function<void()> onCancel,
                                       std::function<void()> onConfirm, QWidget* parent)
    : QDialog(parent)
    , m_selectedFriends(selectedFriends)
    , m_selectedGroups(selectedGroups)
    , m_onCancel(std::move(onCancel))
    , m_onConfirm(std::move(onConfirm)) {
    setWindowTitle(QStringLiteral("转发到"));
    setFixedSize(S::kWidth, S::kHeight);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(S::kHeaderPad, S::kHeaderPad, S::kHeaderPad, S::kHeaderPad);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setAutoDefault(false);
    auto* title = new QLabel(QStringLiteral("转发到"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(S::kTitleSize);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    m_send = new QPushButton(QStringLiteral("发送"), this);
    // Send is the default button, so Return presses it; cancel has autoDefault off and never takes
    // Return.
    m_send->setDefault(true);
    header->addWidget(m_cancel);
    header->addStretch(1);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_send);
    root->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    root->addWidget(divider);

    m_list = new QListWidget(this);
    m_list->setAccessibleName(QStringLiteral("转发目标"));
    // Nothing is ever highlighted as selected; rows change only through their check boxes.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Header rows use a different font from item rows, so rows can differ in height.
    m_list->setUniformItemSizes(false);
    root->addWidget(m_list, 1);

    addHeader(QStringLiteral("好友"));
    for (const Friend& f : friends) {
        auto* item = new QListWidgetItem(f.displayName(), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A friend and a group can share an id, so every lookup compares SectionRole as well as
        // IdRole.
        item->setData(IdRole, f.uid);
        item->setData(SectionRole, int(Section::Friends));
        item->setCheckState(Qt::Unchecked);
    }
    addHeader(QStringLiteral("群聊"));
    for (const GroupItem& g : groups) {
        // A group with no name, or an empty one, is listed as "群聊".
        const QString name = g.name && !g.name->isEmpty() ? *g.name : QStringLiteral("群聊");
        auto* item = new QListWidgetItem(name, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(IdRole, g.groupid);
        item->setData(SectionRole, int(Section::Groups));
        item->setCheckState(Qt::Unchecked);
    }
    // Runs before itemChanged is connected, so the check states set above and here write nothing
    // back into the sets.
    syncFromSelection();

    connect(m_list, &QListWidget::itemChanged, this, &ForwardPickerSheet::onItemChanged);
    // The presenter may close (and delete) the sheet from inside a callback:
    // nothing touches the sheet after one returns.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // The callback is copied first, so it stays alive even if it deletes the sheet and
        // m_onCancel with it.
        const auto callback = m_onCancel;
        if (callback) callback();
    });
    connect(m_send, &QPushButton::clicked, this, [this] {
        // Does nothing while both sets are empty, even if the button is enabled.
        if (m_selectedFriends.isEmpty() && m_selectedGroups.isEmpty()) return;
        const auto callback = m_onConfirm;
        if (callback) callback();
    });
}

void ForwardPickerSheet::reject() {
    QPointer<ForwardPickerSheet> self(this);
    const auto callback = m_onCancel;
    if (callback) callback();
    // When the callback has already deleted or hidden the dialog, this step is skipped; otherwise
    // the dialog is closed here.
    if (self && isVisible()) QDialog::reject();
}

void ForwardPickerSheet::addHeader(const QString& title) {
    auto* item = new QListWidgetItem(title, m_list);
    // Enabled but not checkable, and it has no SectionRole, so its section reads as 0.
    item->setFlags(Qt::ItemIsEnabled);
    QFont font = m_list->font();
    font.setPixelSize(S::kSectionSize);
    font.setWeight(QFont::DemiBold);
    item->setFont(font);
}

QListWidgetItem* ForwardPickerSheet::friendItem(qint64 uid) const {
    // A linear scan over all rows that returns the first match.
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (item->data(SectionRole).toInt() == int(Section::Friends) &&
            item->data(IdRole).toLongLong() == uid)
            return item;
    }
    return nullptr;
}

QListWidgetItem* ForwardPickerSheet::groupItem(qint64 groupid) const {
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (item->data(SectionRole).toInt() == int(Section::Groups) &&
            item->data(IdRole).toLongLong() == groupid)
            return item;
    }
    return nullptr;
}

void ForwardPickerSheet::syncFromSelection() {
    // Each setCheckState below emits itemChanged; the flag makes onItemChanged ignore those
    // signals.
    m_syncing = true;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const int section = item->data(SectionRole).toInt();
        // Header rows have no SectionRole, so toInt gives 0 and they are skipped.
        if (section == 0) continue;
        const qint64 id = item->data(IdRole).toLongLong();
        const bool ticked = section == int(Section::Friends) ? m_selectedFriends.contains(id)
                                                             : m_selectedGroups.contains(id);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_syncing = false;
    updateSendEnabled();
}

void ForwardPickerSheet::onItemChanged(QListWidgetItem* item) {
    if (m_syncing) return;
    const int section = item->data(SectionRole).toInt();
    if (section == 0) return;
    QSet<qint64>& set = section == int(Section::Friends) ? m_selectedFriends : m_selectedGroups;
    const qint64 id = item->data(IdRole).toLongLong();
    // Checked adds the id, and adding it twice leaves the set unchanged; any other state removes
    // it.
    if (item->checkState() == Qt::Checked)
        set.insert(id);
    else
        set.remove(id);
    updateSendEnabled();
}

void ForwardPickerSheet::updateSendEnabled() {
    // With no ids in either set, such as after every row is unticked, send is disabled.
    m_send->setEnabled(!m_selectedFriends.isEmpty() || !m_selectedGroups.isEmpty());
}

} // namespace kivo
