#pragma once

// The groups tab: the store's groups in the server's order, searchable,
// beside the detail of the chosen one, from which "进入群聊" opens the chat
// through the store. The detail keeps the record copied when its row was
// chosen; the row stays highlighted only while an equal record is listed.

#include "models/contacts/group_item.h"

#include <QWidget>

#include <optional>

namespace kivo {

class AppState;
class ContactsSplitView;
class GroupDetailPane;
class GroupFilterModel;

class GroupListView : public QWidget {
    Q_OBJECT
public:
    explicit GroupListView(AppState& state, QWidget* parent = nullptr);

    ContactsSplitView* split() const { return m_split; }
    GroupFilterModel* rows() const { return m_rows; }
    const std::optional<GroupItem>& selected() const { return m_selected; }
    GroupDetailPane* detailPane() const;
    // Chooses a row of the shown list, as a click does.
    void selectRow(int row);
    int highlightedRow() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose(const GroupItem& group);
    void syncHighlight();
    void updateBody();

    AppState& m_state;
    ContactsSplitView* m_split = nullptr;
    GroupFilterModel* m_rows = nullptr;
    std::optional<GroupItem> m_selected;
};

} // namespace kivo
