#pragma once

#include <QCoroTask>
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kivo {

class AppState;

// Starts a group relay in the open group chat: a topic and an example line.
// Publishing goes through the store, which reports its own failures; the
// sheet closes when the store answers, whatever the outcome.
class CreateRelaySheet : public QDialog {
    Q_OBJECT
public:
    explicit CreateRelaySheet(AppState& store, QWidget* parent = nullptr);

    QLineEdit* titleField() const { return m_title; }
    QLineEdit* exampleField() const { return m_example; }
    QPushButton* publishButton() const { return m_publish; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void updatePublish();
    QCoro::Task<> publish();

    AppState& m_store;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_example = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_publish = nullptr;
};

} // namespace kivo
