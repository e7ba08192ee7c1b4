#pragma once

// Sends money to the other person of the open one-to-one chat. Submitting
// creates a pending transfer that the phone confirms; the sheet then waits
// on the confirmation pane and closes once the phone has paid.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace kivo {

class PayConfirmFlow;
class PayLocalConfirmPane;
class PaymentStore;
class PaymentSubmitButton;

class SendTransferSheet : public QDialog {
    Q_OBJECT
public:
    explicit SendTransferSheet(PaymentStore& store, QWidget* parent = nullptr);

    PayConfirmFlow* flow() const { return m_flow; }
    PayLocalConfirmPane* pane() const { return m_pane; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* remarkField() const { return m_remark; }
    QPushButton* confirmButton() const;
    QPushButton* closeButton() const { return m_close; }

    bool canNext() const;
    QString hintText() const;
    // Empty while no error shows in the form.
    QString errorText() const;
    bool showsPane() const;

    // The confirm button's action.
    void goConfirm();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildForm();
    void refresh();

    PaymentStore& m_store;
    PayConfirmFlow* m_flow = nullptr;
    QStackedLayout* m_faces = nullptr;
    QWidget* m_form = nullptr;
    PayLocalConfirmPane* m_pane = nullptr;
    QPushButton* m_close = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_remark = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_error = nullptr;
    PaymentSubmitButton* m_confirm = nullptr;
};

} // namespace kivo
