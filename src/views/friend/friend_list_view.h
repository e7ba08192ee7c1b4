#pragma once

// The friends tab: the store's friends, ordered and searchable, beside the
// detail of the chosen one. The detail keeps the record copied when its row
// was chosen; the row stays highlighted only while an equal record is
// listed (a refresh that changes the friend, or a search that hides them,
// takes the highlight away but not the detail). The profile sheet opens
// from the detail; "发消息" opens the chat through the store.

#include "models/contacts/friend.h"
#include "models/contacts/user_detail_target.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace kivo {

class AppState;
class ContactsSplitView;
class ContactRowDelegate;
class FriendDetailPane;
class FriendFilterModel;

class FriendListView : public QWidget {
    Q_OBJECT
public:
    explicit FriendListView(AppState& state, QWidget* parent = nullptr);

    ContactsSplitView* split() const { return m_split; }
    FriendFilterModel* rows() const { return m_rows; }
    const std::optional<Friend>& selected() const { return m_selected; }
    // The detail pane of the selection; null while nothing is chosen.
    FriendDetailPane* detailPane() const;
    // Chooses a row of the shown list, as a click does.
    void selectRow(int row);
    // The row shown highlighted, -1 when none is.
    int highlightedRow() const;

    // The profile sheet, presented while a target is set.
    const std::optional<UserDetailTarget>& openDetail() const { return m_openDetail; }
    QDialog* detailSheet() const { return m_sheet; }
    void setOpenDetail(std::optional<UserDetailTarget> target);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose(const Friend& friendRow);
    void syncHighlight();
    void updateBody();

    AppState& m_state;
    ContactsSplitView* m_split = nullptr;
    FriendFilterModel* m_rows = nullptr;
    ContactRowDelegate* m_delegate = nullptr;
    std::optional<Friend> m_selected;
    std::optional<UserDetailTarget> m_openDetail;
    QPointer<QDialog> m_sheet;
};

} // namespace kivo
