#pragma once

// The groups tab's detail pane for one group, as the record stood when the
// row was chosen: avatar, shown name, intro, notice and "进入群聊".

#include "models/contacts/group_item.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace kivo {

class GroupDetailPane : public QWidget {
    Q_OBJECT
public:
    explicit GroupDetailPane(const GroupItem& group, QWidget* parent = nullptr);

    const GroupItem& record() const { return m_group; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* introLabel() const { return m_intro; }   // null without an intro
    QLabel* noticeLabel() const { return m_notice; } // null without a notice
    QPushButton* enterButton() const { return m_enter; }

Q_SIGNALS:
    void enterRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GroupItem m_group;
    QLabel* m_name = nullptr;
    QLabel* m_intro = nullptr;
    QLabel* m_notice = nullptr;
    QPushButton* m_enter = nullptr;
};

} // namespace kivo
