#pragma once

// The favourites sheet's state: the list as the server gives it, loaded once
// per showing, the load's failure, and deletes. A delete removes the rows of
// its id only when the server accepted it; a refused one leaves the list as
// it was. Deletes run side by side. Nothing is written once the state is
// gone. Main thread only.

#include "services/store/lists/collected_message_list_model.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivo {

class CollectListState : public QObject {
    Q_OBJECT
    Q_PROPERTY(kivo::CollectedMessageListModel* items READ items CONSTANT)

public:
    explicit CollectListState(QObject* parent = nullptr);

    CollectedMessageListModel* items() const { return m_items; }
    // The failed load's text; it stays until the sheet closes.
    const std::optional<QString>& error() const { return m_error; }

    // The list from the server; a failure keeps the list and sets error.
    QCoro::Task<> load();
    // Deletes one favourite; whether the server accepted it.
    QCoro::Task<bool> deleteItem(qint64 id);

Q_SIGNALS:
    void errorChanged();

private:
    CollectedMessageListModel* m_items = nullptr;
    std::optional<QString> m_error;
};

} // namespace kivo
