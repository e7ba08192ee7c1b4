#pragma once

#include "services/store/app_state.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QMessageBox;
class QPushButton;

namespace kivo {

// The local chat history settings: whether it survives logout, how much
// the local caches take, and clearing the local history and media at once.
// Nothing on the server changes.
class ChatHistoryManageSheet : public QDialog {
    Q_OBJECT
public:
    explicit ChatHistoryManageSheet(AppState& state, QWidget* parent = nullptr);

    bool keepHistory() const;
    QString cacheLabel() const;
    // The confirmation while it is open.
    QMessageBox* confirmation() const;

    QCheckBox* keepHistoryToggle() const { return m_keep; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* doneButton() const { return m_done; }

    // Asks before clearing; "清空" clears, "取消" does nothing.
    void askToClear();
    void clearAll();

Q_SIGNALS:
    // The size text was measured again.
    void cacheLabelChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void remeasure();
    QCoro::Task<> measure(quint64 generation);
    QCoro::Task<> clearThenMeasure();

    AppState& m_state;
    QCheckBox* m_keep = nullptr;
    QLabel* m_cache = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_done = nullptr;
    QPointer<QMessageBox> m_confirm;
    quint64 m_generation = 0;
};

} // namespace kivo
