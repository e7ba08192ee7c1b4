#pragma once

// The claim detail of a red packet: the sender, the packet's kind, total
// and claim state, and who received how much. It shows the open-packet
// flow's detail state and offers back and close; it loads nothing itself.

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

namespace kivo {

class AvatarView;
class OpenRedPacketFlow;
class RedPacketClaimModel;

class RedPacketDetailPane : public QWidget {
    Q_OBJECT
public:
    explicit RedPacketDetailPane(QWidget* parent = nullptr);

    void refresh(const OpenRedPacketFlow& flow);

    // What the middle shows: the spinner, the claims, or nothing.
    enum class Middle { spinner, content, nothing };
    Middle middle() const;
    QPushButton* backButton() const { return m_back; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* bottomCloseButton() const { return m_bottomClose; }
    QListView* claimsView() const { return m_claims; }
    RedPacketClaimModel* claimsModel() const { return m_model; }
    QString errorShown() const;
    QString summaryShown() const;
    QString kindShown() const;
    QString totalShown() const;
    bool emptyStateShown() const;
    QString titleShown() const;

Q_SIGNALS:
    void backRequested();
    void closeRequested();

private:
    QWidget* buildHeader();
    QWidget* buildContent();

    QPushButton* m_back = nullptr;
    QPushButton* m_close = nullptr;
    AvatarView* m_avatar = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_blessing = nullptr;
    QLabel* m_error = nullptr;
    QStackedWidget* m_middle = nullptr;
    QWidget* m_spinnerPage = nullptr;
    QWidget* m_contentPage = nullptr;
    QWidget* m_nothingPage = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_caption = nullptr;
    QListView* m_claims = nullptr;
    RedPacketClaimModel* m_model = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptySummary = nullptr;
    QPushButton* m_bottomClose = nullptr;
};

} // namespace kivo
