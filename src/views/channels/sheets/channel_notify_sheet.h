#pragma once

// The interaction notices of the user's videos: new followers, likes and
// comments, filtered by kind, paged by "加载更多". Rows only inform.

#include <QDialog>

class QPushButton;
class QStackedWidget;

namespace kivo {

class AccountStore;
class ChannelNotifyState;
class FeedStore;
class MpRowListView;
class SegmentedControl;

class ChannelNotifySheet : public QDialog {
    Q_OBJECT
public:
    explicit ChannelNotifySheet(FeedStore& feeds, QWidget* parent = nullptr);

    ChannelNotifyState* state() const { return m_state; }
    SegmentedControl* filterControl() const { return m_filter; }
    MpRowListView* list() const { return m_list; }
    QPushButton* footerButton() const { return m_footer; }
    QPushButton* closeButton() const { return m_close; }
    QWidget* spinner() const { return m_spinner; }
    bool showsEmptyState() const;

private:
    void render();

    ChannelNotifyState* m_state = nullptr;
    SegmentedControl* m_filter = nullptr;
    QWidget* m_spinner = nullptr;
    QPushButton* m_close = nullptr;
    QStackedWidget* m_content = nullptr;
    MpRowListView* m_list = nullptr;
    QPushButton* m_footer = nullptr;
};

} // namespace kivo
