#pragma once

// The pane that replaces a payment form while the phone is to confirm: what
// is paid, to whom, and how the wait goes, with "返回" and "取消支付".

#include "models/money/pay_local_confirm.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace kivo {

class BusySpinner;
class PayConfirmFlow;

class PayLocalConfirmPane : public QWidget {
    Q_OBJECT
public:
    // Without `withCancel` the pane has no "取消支付".
    PayLocalConfirmPane(const QColor& accent, bool withCancel, QWidget* parent = nullptr);

    void setState(const PayLocalConfirm::Session& session, bool busy,
                  const std::optional<QString>& errorText, const QString& statusText);
    // Shows a money sheet as its flow stands: the flow's error under the form,
    // and this pane in the form's place while the phone is to confirm.
    void showFlow(const PayConfirmFlow& flow, QLabel* formError, QStackedLayout* faces,
                  QWidget* form);

    QPushButton* backButton() const { return m_back; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString kindText() const;
    QString amountText() const;
    QString targetText() const;
    // Empty while the line is hidden.
    QString remarkText() const;
    QString statusText() const;
    QString errorText() const;

Q_SIGNALS:
    void backRequested();
    void cancelRequested();

private:
    QColor m_accent;
    QPushButton* m_back = nullptr;
    QPushButton* m_cancel = nullptr;
    BusySpinner* m_spinner = nullptr;
    QLabel* m_kind = nullptr;
    QLabel* m_amount = nullptr;
    QLabel* m_target = nullptr;
    QLabel* m_remark = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace kivo
