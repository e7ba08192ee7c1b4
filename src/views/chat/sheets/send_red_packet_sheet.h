#pragma once

// The red-packet composer of the open chat: one packet to the peer of a
// private chat, or a number of equal or lucky shares in a group. Submitting
// creates a pending payment that the phone confirms; the sheet then waits
// on the confirmation pane and closes once the phone has paid.

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace kivo {

class PayConfirmFlow;
class PayLocalConfirmPane;
class PaymentStore;
class PaymentSubmitButton;

class SendRedPacketSheet : public QDialog {
    Q_OBJECT
public:
    explicit SendRedPacketSheet(PaymentStore& store, QWidget* parent = nullptr);

    PayConfirmFlow* flow() const { return m_flow; }
    PayLocalConfirmPane* pane() const { return m_pane; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* countField() const { return m_count; }
    QLineEdit* remarkField() const { return m_remark; }
    QCheckBox* luckySwitch() const { return m_lucky; }
    QPushButton* submitButton() const;
    QPushButton* closeButton() const { return m_close; }
    QPushButton* cancelButton() const { return m_cancel; }

    bool isGroup() const;
    bool canSubmit() const;
    QString subtitleText() const;
    QString amountHint() const;
    // Empty while no error shows in the form.
    QString errorText() const;
    bool showsPane() const;
    bool groupCardShown() const;

    // The submit button's action.
    void submitIfPossible();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildHeader();
    QWidget* buildCards();
    QWidget* buildGroupCard(QWidget* parent);
    QWidget* buildFooter();
    void refresh();
    // The height that shows the whole form, its wrapped notes included.
    int formHeight() const;

    PaymentStore& m_store;
    PayConfirmFlow* m_flow = nullptr;
    QStackedLayout* m_faces = nullptr;
    QWidget* m_form = nullptr;
    PayLocalConfirmPane* m_pane = nullptr;
    QLabel* m_subtitle = nullptr;
    QScrollArea* m_cards = nullptr;
    QWidget* m_footer = nullptr;
    QPushButton* m_close = nullptr;
    QLineEdit* m_amount = nullptr;
    QWidget* m_groupCard = nullptr;
    QLineEdit* m_count = nullptr;
    QCheckBox* m_lucky = nullptr;
    QLabel* m_luckyCaption = nullptr;
    QLineEdit* m_remark = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    PaymentSubmitButton* m_submit = nullptr;
};

} // namespace kivo
