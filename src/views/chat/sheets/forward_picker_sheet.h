#pragma once

// The sheet in which the user ticks the friends and groups to forward one
// message to. It holds no selection of its own: ticks go straight into the
// presenter's two sets, and "取消" and "发送" call the presenter, which
// closes the sheet.

#include "models/contacts/friend.h"
#include "models/contacts/group_item.h"

#include <QDialog>
#include <QList>
#include <QSet>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kivo {

class ForwardPickerSheet : public QDialog {
    Q_OBJECT
public:
    ForwardPickerSheet(QList<Friend> friends, QList<GroupItem> groups,
                       QSet<qint64>& selectedFriends, QSet<qint64>& selectedGroups,
                       std::function<void()> onCancel, std::function<void()> onConfirm,
                       QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* sendButton() const { return m_send; }
    QListWidget* list() const { return m_list; }
    // The check box row of a friend or group; null when not listed.
    QListWidgetItem* friendItem(qint64 uid) const;
    QListWidgetItem* groupItem(qint64 groupid) const;

    // Ticks the rows the presenter's sets hold (after it changed them).
    void syncFromSelection();

    // Escape and the window's close button cancel like "取消".
    void reject() override;

private:
    enum Role { IdRole = Qt::UserRole + 1, SectionRole };
    enum class Section { Friends = 1, Groups = 2 };

    void addHeader(const QString& title);
    void onItemChanged(QListWidgetItem* item);
    void updateSendEnabled();

    QSet<qint64>& m_selectedFriends;
    QSet<qint64>& m_selectedGroups;
    std::function<void()> m_onCancel;
    std::function<void()> m_onConfirm;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_send = nullptr;
    QListWidget* m_list = nullptr;
    bool m_syncing = false;
};

} // namespace kivo
