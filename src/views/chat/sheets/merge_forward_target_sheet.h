#pragma once

#include "models/contacts/friend.h"
#include "models/contacts/group_item.h"

#include <QDialog>
#include <QList>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kivo {

// Where a merged forward goes: one friend or one group, picked from the
// lists it is given. A pick reports the id through its action and then
// closes the sheet; "取消" closes it without calling either.
class MergeForwardTargetSheet : public QDialog {
    Q_OBJECT
public:
    using PickAction = std::function<void(qint64)>;

    MergeForwardTargetSheet(QList<Friend> friends, QList<GroupItem> groups, PickAction onPickFriend,
                            PickAction onPickGroup, QWidget* parent = nullptr);

    // The title a group row shows: its name, or "群聊" without one.
    static QString groupTitle(const GroupItem& group);

    QListWidget* list() const { return m_list; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    enum Role { KindRole = Qt::UserRole + 1, IdRole };
    enum class RowKind { header, friendRow, groupRow };

    void addHeader(const QString& title);
    void pick(QListWidgetItem* item);

    PickAction m_onPickFriend;
    PickAction m_onPickGroup;
    QListWidget* m_list = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_picked = false;
};

} // namespace kivo
