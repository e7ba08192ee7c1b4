#pragma once

#include "models/relay/group_relay_detail.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kivo {

class AppState;

// One relay's entries and the user's own line. The detail loads each time the
// sheet appears; a failed load shows no entries and joining still works.
// Joining closes the sheet whatever the outcome; a failure goes to the
// store's alert.
class JoinRelaySheet : public QDialog {
    Q_OBJECT
public:
    JoinRelaySheet(AppState& store, QString relayid, QString title, QWidget* parent = nullptr);

    // "<position>. <nick>：<content>", position from 1.
    static QString entryLine(int position, const GroupRelayItem& item);

    const std::optional<GroupRelayDetail>& detail() const { return m_detail; }
    QLineEdit* contentField() const { return m_content; }
    QPushButton* joinButton() const { return m_join; }
    QPushButton* closeButton() const { return m_close; }
    // The entry lines on show, in order.
    QStringList entryTexts() const;
    QString exampleText() const;

Q_SIGNALS:
    // The detail request ended (detail() tells how).
    void detailLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> loadDetail(quint64 generation);
    QCoro::Task<> join();
    void setDetail(std::optional<GroupRelayDetail> detail);

    AppState& m_store;
    QString m_relayid;
    std::optional<GroupRelayDetail> m_detail;
    quint64 m_generation = 0;
    QLabel* m_example = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_entries = nullptr;
    QVBoxLayout* m_entriesLayout = nullptr;
    QLineEdit* m_content = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_join = nullptr;
};

} // namespace kivo
